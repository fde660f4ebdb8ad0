#pragma once

// "VARIE": the five lookup lists the documents and the article card offer (goods aspects,
// categories, payment terms, transport reasons, carriers) and the two bulk changes of the
// articles: a VAT rate replaced by another, and a percentage variation of the purchase price,
// the sale discount, the commission or one list's mark-up with the sale prices recomputed.
//
// Show it with exec(): the set-up runs on each showing. Tests call the handlers directly.

#include "db/Table.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace plat {
class DBGrid;
}

class TFAltri : public QDialog {
    Q_OBJECT
  public:
    explicit TFAltri(QWidget *parent = nullptr); // FormCreate
    ~TFAltri() override;

    int exec() override;
    void FormActivate();
    void FormClose();
    void BUscitaClick();

    void SpeedButton5Click();   // new goods aspect
    void SpeedButton6Click();   // delete goods aspect
    void SpeedButton1Click();   // new category
    void SpeedButton2Click();   // delete category
    void SpeedButton3Click();   // new payment term
    void SpeedButton4Click();   // delete payment term
    void rcausaleClick();       // new transport reason
    void dcClick();             // delete transport reason
    void RxSpeedButton1Click(); // new carrier
    void RxSpeedButton2Click(); // delete carrier

    void BEseguiClick();     // VAT change
    void bvariazioniClick(); // variation
    void EIVAChange();
    void tutticClick();
    void tuttifClick();
    void ctuttecClick();
    void c1Click();

    // Articles changed by the last bulk change (-1 when it was refused).
    int Modificati = -1;

    plat::DBGrid *GMerci, *GCategorie, *GPagamenti, *GCausali, *GVettori;
    QPushButton *SpeedButton5, *SpeedButton6, *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4,
        *rcausale, *dc, *RxSpeedButton1, *RxSpeedButton2;
    QLineEdit *CIva, *EIVA, *EVar;
    QComboBox *ccateg, *CFornitore, *ccategoria;
    QCheckBox *ctuttec, *tuttif, *tuttic;
    QRadioButton *c1, *c2, *c3, *c4, *c5, *c6, *rr1, *rr2;
    QPushButton *besegui, *Bvariazioni, *BUscita;

    db::Table TArticoli; // ARTICOLI.DBF

  protected:
    void reject() override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void nuovaVoce(db::Table &tabella, const QString &titolo, const QString &richiesta);
    void eliminaVoce(db::Table &tabella, const QString &domanda);
    void caricaScelte();
    bool sceltaMancante(QCheckBox *tutti, QComboBox *scelta, const QString &messaggio);
    // The five lists share the form's width as the columns of a list do: each whole in the
    // smallest type first, then in its own, by the names it holds now.
    void dividiListe();
    QWidget *m_liste[5] = {};
    QHBoxLayout *m_rigaListe = nullptr;
};

extern TFAltri *FAltri;
