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

    // The instalments of the document stored as `numReg` (a sale when `cliente`, else a
    // purchase), shown modally.
    int Apri(int numReg, bool cliente);
    // Loads that document, as each showing does.
    void FormActivate(int numReg, bool cliente);

    int Salvato = 0;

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
    void carica(); // loads the document given

    int NumReg = 0;
    bool IsCliente = true;
    PianoRate m_piano;
    bool m_caricamento = false;
};
