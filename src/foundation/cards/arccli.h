#pragma once

// The customer picker "Archivio Clienti": a modal list from which a document editor chooses the
// customer of a document. It closes on a choice, leaving the customer's code in CodiceScelto;
// the caller then refreshes its view of CLIENTI and, when the code is not empty, fills the
// customer.

#include "foundation/cards/SchedaConto.h"

#include <QDialog>
#include <QString>

#include <functional>

namespace db {
class Database;
class Table;
} // namespace db
namespace plat {
class DBGrid;
class DBMemo;
} // namespace plat
class QLineEdit;
class QPushButton;

class TFArccli : public QDialog {
    Q_OBJECT
  public:
    explicit TFArccli(db::Database *db, QWidget *parent = nullptr); // FormCreate
    ~TFArccli() override;

    QString CodiceScelto; // CODICE of the chosen customer; empty when left otherwise

    // Set by the units that hold them; unset, the buttons only refresh the list.
    // The customer card, modal: a new customer, or the stored one copied into CLIENTE.
    static std::function<void(const ContoDaAprire &conto)> ApriScheda;
    // The sales statistics of one customer, modal.
    static std::function<void(int Codice, const QString &Nome)> ApriVendite;

    int exec() override; // one activation, then modal
    void FormActivate();
    void ECercaChange(); // the filter
    void baggiungiClick();
    void RxSpeedButton2Click(); // Nuovo
    void bmodificaClick();
    void bvenditeClick();
    void BUscitaClick();

    QLineEdit *ECodice;  // code, 15
    QLineEdit *ECerca;   // name, 30
    QLineEdit *ecodedue; // VAT number, 15
    QPushButton *baggiungi, *RxSpeedButton5, *RxSpeedButton6, *bvendite, *RxSpeedButton4;
    plat::DBGrid *g1;
    plat::DBMemo *DBNote;
    db::Table *TTable;

  protected:
    void reject() override; // Esc works as Uscita

  private:
    db::Database *m_db;
    bool m_ignora = true;
};

extern TFArccli *FArccli;
