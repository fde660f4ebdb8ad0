#pragma once

// The customer card "SCHEDA CLIENTE": one customer edited through the one-row work table CLIENTE
// and copied back into CLIENTI on save. Show it with exec(): the set-up runs once per showing.

#include "db/Table.h"
#include "foundation/cards/RoutineSchede.h"

#include <QDialog>
#include <QString>

class QStackedWidget;
class QTabBar;
class QToolButton;

namespace plat {
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBLookupCombo;
class DBMemo;
} // namespace plat

class TFCliente : public QDialog {
    Q_OBJECT
  public:
    explicit TFCliente(QWidget *parent = nullptr); // FormCreate
    ~TFCliente() override;

    int Nuovo = 1; // 1 new customer, 0 the row already copied into CLIENTE

    int exec() override;
    bool FormActivate(); // false (after the error box) when there is nothing to edit
    void BSalvaClick();
    void SpeedButton4Click(); // Annulla
    void DbNomeChange();
    void dbisesivaClick();
    void dbcittaChange(int index);
    void tsChange();
    void FormClose();

    // The code shown on the card (the next free one for a new customer until it is saved).
    int codice() const { return m_codice; }

    db::Table TTable;     // CLIENTE
    db::Table TZona;      // AGENTI
    db::Table TLocalita;  // LOCALITA
    db::Table TPagamento; // PAGAMENT

    QToolButton *BSalva, *RxSpeedButton3;
    plat::DBEdit *DbNome, *dbnome1, *DBCodice;
    QTabBar *ts;
    QWidget *PA, *PF;
    QStackedWidget *pagine;
    plat::DBEdit *DBIndirizzo, *dbcitt1, *dbprov, *DBCap, *dbtelefono, *dbcell, *dbfax, *dbemail, *dbdist1,
        *dbdist2;
    plat::DBLookupCombo *dbcitta;
    plat::DBComboBox *DBZona;
    plat::DBEdit *dbpiva, *dbcodfisc, *dbbanca, *dbabi, *dbcab, *dbsconto, *dbspesei, *dbspeset, *dbesiva,
        *dbdare;
    plat::DBComboBox *dblistino;
    plat::DBCheckBox *dbisesiva;
    plat::DBLookupCombo *DBPagamento;
    plat::DBMemo *DBNote;

  protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void paintEsiva();
    QWidget *nextField(QObject *field);
    // After a save refused because another program changed the customer: the card shows it again
    // as the file holds it now (closed, with the message, when it is gone).
    void rileggi();
    bool m_setup = true;
    int m_codice = 0;
};

extern TFCliente *FCliente;
