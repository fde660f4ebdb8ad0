#pragma once

// The "Pagamento" page of the sales editors: the payment term, up to four instalments (automatic
// from the term or typed by hand, the first taking what the others leave of the total), the bank
// box, and the switch to "paid with a down payment" with its amount, note and bank box. Every
// control is bound to the open header row; the owning editor says what the total is, whether it
// is still loading, and which payment term its customer has.

#include <QWidget>

#include <functional>

namespace db {
class Table;
} // namespace db
namespace plat {
class DBCheckBox;
class DBComboBox;
class DBEdit;
} // namespace plat
class QCheckBox;
class QLineEdit;
class QToolButton;

class TPagamentoPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TPagamentoPanel(QWidget *parent = nullptr);

    // Set by the owning editor.
    std::function<double()> Totale;
    std::function<bool()> Caricamento;
    std::function<QString()> PagamentoCliente; // PAGAMENTO of the current customer row
    // "Nuovo Pagamento" confirmed with an empty or blank text adds nothing and leaves the term.
    bool SoloVociPiene = false;
    void setTestata(db::Table *testata, db::Table *pagamenti);
    void ricaricaPagamenti(); // the term list after PAGAMENT changed

    void RecalcRate();
    // Supplier orders and returns: the recomputation leaves TP as it is; only the automatic plan
    // writes it.
    void setRecalcLasciaTP(bool lascia) { m_recalcLasciaTP = lascia; }
    void AutoRate();
    void automaticoClick();
    void rClick(int k); // r2Click, r3Click, r4Click
    void i2Change();
    void DBPagamentoChange();
    void bpagamentoClick();
    void isaccontiClick();
    void DefaultPagamento();
    // The down-payment panel in place of the instalments (and the term combo) or the reverse.
    void mostraAcconto(bool acconto);

    // The down-payment panel, not bound: the save hands it to SaveAcconto.
    double importoAcconto() const;
    void setAcconto(double importo, const QString &nota, bool banca);

    plat::DBComboBox *DBPagamento;
    QToolButton *bpagamento;
    plat::DBCheckBox *automatico, *isbanca, *isacconti;
    plat::DBCheckBox *r[5] = {}; // r[2] .. r[4]
    plat::DBEdit *d[5] = {}, *i[5] = {}, *n[5] = {};
    plat::DBCheckBox *s[5] = {};
    QWidget *pacconto, *prate, *ppagamento;
    QLineEdit *eacconto, *enoteacconto;
    QCheckBox *cbancaacconto;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    bool caricando() const { return Caricamento && Caricamento(); }
    double totale() const { return Totale ? Totale() : 0; }
    void abilita();
    void primaRata();
    db::Table *m_testata = nullptr;
    db::Table *m_pagamenti = nullptr;
    bool m_recalcLasciaTP = false;
};
