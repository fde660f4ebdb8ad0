#pragma once

// "Archivio Acconti": the down payments of one customer (TFArcRidi) or supplier (TFArcRidiF), the
// documents settled against them, the customer's receipts, the balance, and the movement list.
// Modal. With Codice 0 a searchable list of every counterpart stands on the left and the figures
// follow the one selected in it.

#include "db/Table.h"
#include "salesarchives/acconti/ContoAcconti.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
namespace plat {
class DBGrid;
}

class TFArcRidi : public QDialog {
    Q_OBJECT
  public:
    explicit TFArcRidi(bool IsCliente, QWidget *parent = nullptr); // FormCreate
    ~TFArcRidi() override;

    int Codice = 0;      // set by the caller; 0 = every counterpart
    QString NomeCliente; // single mode: the name shown in the top bar

    void FormActivate();
    void ECercaChange();
    void RecalcTable();          // documents, receipts, down payments and the balance
    void SpeedButton2Click();    // Nuovo
    void SpeedButton6Click();    // Modifica
    void SpeedButton7Click();    // Elimina
    void RxSpeedButton12Click(); // Stampa
    int codiceScelto() const;    // the counterpart the figures are of; -1 none
    QString nomeScelto() const;

    const bool IsCliente;
    db::Table TClienti, TArcFat, TArcRice, TAcconti;
    ContoAcconti Conto;
    QWidget *PClienti, *PCliente;
    QLineEdit *ECerca;
    plat::DBGrid *DBGrid1, *g1, *g2, *g3;
    QLabel *LTotale, *LTotRic, *LATotale, *LCredito, *Psaldo, *PNomeCliente;
    QToolButton *BNuovo, *BModifica, *BElimina, *BStampa, *BUscita;

  protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

  private:
    void dettagli(); // the three detail tables on the selected counterpart
    void totali();   // the figures of what the three show
    bool m_occupato = false;
};

extern TFArcRidi *FArcRidi;  // customers
extern TFArcRidi *FArcRidiF; // suppliers

// Shows the customers' (or suppliers') down payments modally: all (Codice 0) or one counterpart's.
void MostraAcconti(bool IsCliente, int Codice, const QString &nome = {});
