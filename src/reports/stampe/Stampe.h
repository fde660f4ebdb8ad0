#pragma once

// The print menu "Stampe": the customer and supplier address books, the VAT registers and the
// article price list, catalogues and exports, each from its own panel.

#include "reports/stampe/AgganciRegistri.h"
#include "reports/stampe/SceltaStampe.h"

#include "db/Query.h"
#include "db/Table.h"
#include "platform/PrintJob.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace plat {
class Canvas;
}

class TFStampe : public QDialog {
    Q_OBJECT
  public:
    explicit TFStampe(db::Database *db, QWidget *parent = nullptr); // FormCreate
    ~TFStampe() override;

    void FormActivate(); // once per showing
    void BCliForClick(int tag);
    void RxSpeedButton2Click(int tag);
    void BAsricoliClick();
    void besportaClick();
    void BUscitaClick();
    void ArtOrdClick();
    void ctuttifClick();
    void c9Click();
    void racqvndClick();
    void ccatalogoClick();

    void PrintRubrica();
    void ExportRubrica();
    void PrintInventario();
    void PrintCatalogo();
    void WriteWebCatalogo();
    void ExportListino();

    // The choices on the screen, as the prints and exports read them.
    SceltaRubrica sceltaRubrica() const;
    SceltaArticoli sceltaArticoli() const;
    SceltaRegistro sceltaRegistro() const;

    QButtonGroup *radioclifor, *b2or, *cford, *racqvnd, *b3or, *ArtOrd, *bor, *ccatalogo;
    QCheckBox *f1, *f2, *f3, *f4, *f5, *f6, *f7, *f8;
    QCheckBox *a1, *a2, *a3, *a4, *a5, *a6, *IncNaR;
    QLineEdit *dei;
    QCheckBox *c2, *c3, *c4, *c7, *c8, *c9, *c10, *ctuttif;
    QRadioButton *r1, *r2, *ll1, *ll2, *ll3;
    QFrame *PCatFor;
    QComboBox *dbfornitori;
    QToolButton *RxSpeedButton1, *RxSpeedButton3, *RxSpeedButton2, *RxSpeedButton4, *b1, *b2, *BUscita;

    db::Table tfornitori;
    db::Query QQuery; // the selection behind QTable
    db::Table QTable;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    // Shows the pages in the preview, whose print button prints them on the printer chosen
    // first when "Scelta della Stampante" is on.
    void anteprima(const QString &titolo, bool orizzontale, const std::function<int(plat::Canvas &)> &pagine,
                   const std::optional<plat::PrintDestination> &destinazione);
    // The print dialog when "Scelta della Stampante" is on: false when cancelled.
    bool sceltaStampante(std::optional<plat::PrintDestination> &destinazione);
    void caricaElenco(const QString &tabella, const QString &chiave);
    db::Database *m_db;
};

extern TFStampe *FStampe;
