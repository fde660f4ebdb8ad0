#pragma once

// "Statistico Vendite": quantity, revenue with VAT and profit of every article sold in a period,
// for all customers (from the article archive) or for one (from the customer archive), shown in
// the main window's work panel, with the sales by category and a printed list.

#include <QWidget>

class QLabel;
class QToolButton;
class VistaStatistiche;

class TFVendite : public QWidget {
    Q_OBJECT
  public:
    explicit TFVendite(QWidget *parent = nullptr);
    ~TFVendite() override;

    int Codice = 0;                  // customer; 0 = all
    std::function<void()> Chiamante; // told when the form is hidden (the article archive refreshes)

    void FormShow();
    void RxSpeedButton1Click(); // Categorie
    void bstampaClick();
    void BUscitaClick();

    VistaStatistiche *vista;
    QWidget *PClienteBand;
    QLabel *PCliente;
    QToolButton *RxSpeedButton1, *bstampa, *BUscita;

  protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
};

extern TFVendite *FVendite;

// Opens the statistics in the main window's work panel: for a customer (codice, nome) or for all
// (codice 0), telling `chiamante` when they are left.
void ApriStatistico(int codice, const QString &nome, std::function<void()> chiamante);
