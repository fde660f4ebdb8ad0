#pragma once

// The database module: the connection on DATI, the schema upgrade at start, and the tables and
// query it lends to the other forms.

#include "db/Query.h"
#include "db/Table.h"

#include <QObject>
#include <QStringList>

class TFDB : public QObject {
    Q_OBJECT
public:
    explicit TFDB(QObject *parent = nullptr);
    ~TFDB() override;

    // Connects on `PathProgramma` + "DATI", brings the tables to the current layout and opens
    // the lookup tables. A table file that cannot be opened throws db::DbError naming it.
    void FDBCreate();
    void OpenTables();
    // Run at start before anything reads "Dati.ini": a save that a crash or a power cut left
    // unfinished is undone, the settings file with the tables it wrote, and the next FDBCreate
    // names it. db::DbError when it cannot be undone.
    static void RecuperaSalvataggio();

    // The statements the last upgrade ran (empty on a current layout).
    QStringList upgradeStatements;

    db::Database Database{QString()}; // "magazzino"
    db::Query Query{&Database};
    db::Table TTable{&Database};
    db::Table Table1{&Database};
    db::Table Table2{&Database, QStringLiteral("TABLE2.DBF"), QStringLiteral("MYDATA")};
    db::Table Table3{&Database};
    db::Table Table4{&Database};
    db::Query QVendite{&Database};
    db::Table TMerce{&Database, QStringLiteral("TIPMERCE.DBF"), QStringLiteral("DESCRIZION")};
    db::Table TOggetto{&Database, QStringLiteral("OGGETTO.DBF"), QStringLiteral("DESCRIZION")};
    db::Table Tvettori{&Database, QStringLiteral("VETTORI.DBF"), QStringLiteral("DESCRIZION")};
    db::Table TPagamento{&Database, QStringLiteral("PAGAMENT.DBF"), QStringLiteral("DESCRIZION")};
    db::Table TCategorie{&Database, QStringLiteral("CATEGOR.DBF"), QStringLiteral("NOME")};
    db::Table TFornitori{&Database, QStringLiteral("FORNITOR.DBF"), QStringLiteral("NOME")};
    db::Table TRicevuta{&Database, QStringLiteral("RICEVUTE.DBF")};
    db::Table TBanco{&Database, QStringLiteral("BANCO.DBF")};
    db::Table TPrimaNota{&Database, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA")};
};

extern TFDB *FDB;
