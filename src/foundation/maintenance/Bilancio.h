#pragma once

// The archive summary "Riepilogo Archivi": the number of customers, suppliers, agents,
// articles and categories, and for the year chosen the documents of each kind with their
// taxable amount and VAT.

#include "foundation/maintenance/Riepilogo.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QToolButton;

class TFBilancio : public QDialog {
    Q_OBJECT
  public:
    explicit TFBilancio(QWidget *parent = nullptr); // FormCreate
    ~TFBilancio() override;

    void FormActivate();
    void CAnnoChange();
    void BUscitaClick();

    // The figures last shown.
    const RiepilogoArchivi &figures() const { return m_figures; }

    QComboBox *CAnno;
    QLabel *receiptsTitle; // "RICEVUTE FISCALI" or "BUONI DI CONSEGNA"
    QLabel *l1, *l2, *l3, *l4, *l12;
    QLabel *l5, *p1, *i1, *l7, *p3, *i3, *l6, *p2, *i2, *l8, *p4, *i4, *l16, *p16, *i16, *l9, *p5, *i5, *l10,
        *p6, *i6, *l11, *p7, *i7, *l14, *p9, *i9, *l13, *p8, *i8, *Panel23, *Panel24, *Panel25;
    QToolButton *BUscita;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void LoadTotals(bool all);
    void showRow(const RiepilogoRiga &row, QLabel *count, QLabel *taxable, QLabel *vat);
    RiepilogoArchivi m_figures;
    bool m_busy = false;
    bool m_again = false;
};

extern TFBilancio *FBilancio;
