#pragma once

// "Stampa Etichette Clienti": how many address labels each customer needs (kept in the
// customer's LABELS column until cleared with "Azzera"), printed on sheets of labels or one per
// page on a label printer.

#include "foundation/accounts/EtichetteClienti.h"
#include "db/Table.h"

#include <QDialog>

class QCheckBox;
class QFontComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace plat {
class DBGrid;
}

class TFLabels : public QDialog {
    Q_OBJECT
  public:
    explicit TFLabels(QWidget *parent = nullptr); // FormCreate
    ~TFLabels() override;

    int exec() override;
    void FormActivate();
    void bstampaClick();
    void BtnCancelClick(); // Azzera
    void clabelClick();
    void enomeChange();
    void BUscitaClick();

    // The labels of the customers the filter lets through, in name order: as many of each as its
    // count says (only positive counts).
    std::vector<EtichettaCliente> etichette();

    db::Table TTable; // CLIENTI, tag NOME
    plat::DBGrid *DBGrid1;
    QSpinBox *nrig, *ncol, *IRiga, *ndim;
    QFontComboBox *FontCombo;
    QCheckBox *clabel;
    QLineEdit *enome;
    QWidget *p4, *PanelGrid;
    QToolButton *RxSpeedButton11, *RxSpeedButton1, *buscita;

  private:
    void postaModifica();
};

extern TFLabels *FLabels;
