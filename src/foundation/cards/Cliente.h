#pragma once

// The customer card "SCHEDA CLIENTE": one customer edited through the one-row work table CLIENTE
// and copied back into CLIENTI on save. Show it with exec(): the set-up runs once per showing.
//
// Also the routines the supplier and agent cards share with it: the VAT-number check, the
// numeric entries that must fit their column, the next free customer/supplier code, the
// agent of a zone and the town chosen from LOCALITA.

#include "db/Table.h"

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

// The check digit of an Italian VAT number: the odd positions 1 to 9 summed, the even positions 2
// to 10 doubled (less 9 from 10 up) and added; the check is what brings the sum to a multiple of
// 10, and it must be the last character. Empty passes. A text shorter than 10 characters, or with
// anything but a digit at the positions read, does not pass.
bool CheckPartitaIva(const QString &testo);

// True when the typed text is a number the column stores exactly as typed (no rounding of
// decimals, not too wide). Empty text is a blank cell and fits.
bool NumeroAmmesso(const db::FieldDef &colonna, const QString &testo);
// "Sconto %: valore non ammesso. ..." with the range and decimals the column takes.
QString MsgNumeroNonAmmesso(const QString &campo, const db::FieldDef &colonna);

// Makes `edit` (a number column) refuse at entry a value its column cannot store as typed: when
// the field is left with such a text the message box says so and the value it had when the
// field was entered is put back.
void SorvegliaNumero(plat::DBEdit *edit, const QString &campo);
// The same check for an entry that may not have been left (Salva pressed while typing): false
// after the message, with the old value back and the focus on the field.
bool NumeroValido(plat::DBEdit *edit);

// The next customer/supplier code from the counter "CLIENTI", committed, skipping any code that
// CLIENTI or FORNITOR already holds (a code taken meanwhile is never given twice).
int CodiceLibero(db::Database &db);

// The agent of a zone: the AGENTI row in stored order whose ZONA1 to ZONA5 holds the zone (a later
// row wins). Name and number as texts, both empty when the zone is empty or has no agent.
void AgenteDellaZona(db::Table &agenti, const QString &zona, QString &agente, QString &numero);

// The town chosen at `index` of a list of LOCALITA's rows in stored order: its province (SGL) and
// CAP go into the card's PROV and CAP, the card put into edit first. A read error is shown.
void ScegliLocalita(db::Table &localita, db::Table &scheda, int index);
// The town list fills town, province and postcode unless "Disattiva l'elenco dei comuni" is set.
bool UsaElencoComuni();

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
    bool m_setup = true;
    int m_codice = 0;
};

extern TFCliente *FCliente;
