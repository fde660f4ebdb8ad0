#pragma once

// The supplier card "SCHEDA FORNITORE": one row of FORNITOR edited in place. The caller sets
// Nuovo (and Codice to modify), shows it with exec() and, when Nome is not empty afterwards,
// uses Codice and Nome.

#include "db/Table.h"

#include <QDialog>
#include <QString>

class QToolButton;

namespace plat {
class DBEdit;
class DBLookupCombo;
class DBMemo;
} // namespace plat

class TFFornitore : public QDialog {
    Q_OBJECT
  public:
    explicit TFFornitore(QWidget *parent = nullptr); // FormCreate
    ~TFFornitore() override;

    bool Nuovo = true;
    int Codice = 0; // in: the supplier to modify; out: the code of a new supplier saved
    QString Nome;   // the saved supplier's name; empty after Annulla

    int exec() override;
    bool FormActivate(); // false (after the error box) when the supplier to modify is missing
    void BSalvaClick();
    void SpeedButton4Click(); // Annulla
    void DbNomeChange();
    void dbcitt1Change(int index);
    void FormClose();

    db::Table TTable;    // FORNITOR, tag CODICE
    db::Table TLocalita; // LOCALITA

    QToolButton *bsalva, *RxSpeedButton3;
    plat::DBEdit *DbNome, *DBCodice, *DBIndirizzo, *DBCitta, *dbprov, *DBCap, *dbtelefono, *dbcell, *dbfax,
        *dbemail, *dbpiva, *dbcodfisc, *dbbanca, *dbabi, *dbcab, *dbavere;
    plat::DBLookupCombo *dbcitt1, *DBPagamento;
    plat::DBMemo *DBNote;

  protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QWidget *nextField(QObject *field) const;
    bool m_setup = true;
    db::RowsAsRead m_letta; // the supplier as the card read it
};

extern TFFornitore *FFornitore;
