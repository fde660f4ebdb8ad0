#pragma once

// "Gestione delle Date/Rate del Pagamento": the instalments of one invoice, their dates,
// amounts, notes and paid flags. Modal, opened from the instalment list.

#include "salesarchives/rate/Rate.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QGroupBox;

class TFGestPag1 : public QDialog {
    Q_OBJECT
  public:
    explicit TFGestPag1(QWidget *parent = nullptr);

    int NumReg = 0;
    int IsCliente = 1;
    int Salvato = 0;

    void FormActivate(); // loads the document
    void i2Change();     // an amount typed: the first takes what the others leave
    void BSalvaClick();
    void BtnCloseClick();

    QLabel *ldoc, *lnome, *lnumero, *ldata, *lpagamento, *ltotale;
    QCheckBox *automatico;
    std::array<QGroupBox *, 4> pannelli;
    std::array<QLineEdit *, 4> d, i, n;
    std::array<QCheckBox *, 4> s;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    PianoRate m_piano;
    bool m_caricamento = false;
};
