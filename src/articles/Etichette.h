#pragma once

// The article labels screen "Stampa Etichette Articoli", shown inside the main window's work
// panel: the label count of each article (ETICHETTE) typed in the grid, the list narrowed and
// sorted, and the labels printed on sheets or on a label printer.

#include "EtichetteStampa.h"
#include "db/Table.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace plat {
class DBGrid;
class IniBatch;
} // namespace plat

class TFBarcode : public QWidget {
    Q_OBJECT
  public:
    explicit TFBarcode(db::Database *db, QWidget *parent = nullptr); // FormCreate
    ~TFBarcode() override;

    // What a launcher does: "Visualizza tutti" checked (article archive) or not (a purchase
    // invoice that has just set the counts), the screen put in the work panel and shown.
    void Apri(bool visualizzaTutti);

    void FormShow();
    void ECercaChange();
    void cordineChange();
    void cfornitoreChange();
    void ccategorieChange();
    void bclearFClick();
    void bclearCClick();
    void BtnCancelClick(); // Azzera
    void clabelClick();
    void bstampaClick();
    void BUscitaClick();

    db::Table TArticoli; // ARTICOLI, tag DESCRIZION

    plat::DBGrid *g1;
    QLineEdit *ecodice, *ecodedue, *ecerca;
    QCheckBox *chow, *clabel, *cfoto;
    QComboBox *cfornitore, *ccategorie, *cordine, *CPrezzo;
    QToolButton *bclearF, *bclearC, *BtnCancel, *bstampa, *BUscita;
    QSpinBox *nrig, *ncol, *IRiga;
    QWidget *pfoglio; // the sheet settings, hidden with the label printer
    QWidget *pcerca;  // the search and filter panel
    QWidget *toolbar;

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void colonne();
    void caricaLookup();
    void postaGriglia(); // a pending grid edit written
    bool stampaFoglio(const std::vector<Etichetta> &etichette);
    bool stampaEtichettatrice(const std::vector<Etichetta> &etichette);
    // The label settings stored in one save; false, the reason shown, when they could not be.
    bool salvaImpostazioni(const plat::IniBatch &ini);
    void abilita(bool on);

    db::Database *m_db;
    bool m_guardia = true;
};

extern TFBarcode *FBarcode;
