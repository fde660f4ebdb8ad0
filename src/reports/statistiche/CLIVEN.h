#pragma once

// "Statistico Vendite" of one customer, opened from the customer picker: the figures by article of
// the sales statistics for that customer, without print, supplier filter or categories.

#include <QDialog>

class QLabel;
class QToolButton;
class VistaStatistiche;

class TFCliVendite : public QDialog {
    Q_OBJECT
  public:
    explicit TFCliVendite(QWidget *parent = nullptr);
    ~TFCliVendite() override;

    int Codice = 0;

    void BUscitaClick();

    VistaStatistiche *vista;
    QLabel *PCliente;
    QToolButton *BUscita;

  protected:
    void showEvent(QShowEvent *e) override;
    void reject() override;
};

extern TFCliVendite *FCliVendite;

// Shows the statistics of the customer `codice` modally.
void ApriStatisticoCliente(int codice, const QString &nome);
