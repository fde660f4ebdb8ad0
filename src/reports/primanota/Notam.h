#pragma once

// One manual journal (BANK0 cash, BANK1 bank, BANK3 other) for a period: its rows, and new, changed
// and deleted movements through the entry dialog. The cash journal sets the table, the captions
// and the period before showing it.

#include "db/Table.h"

#include <QDialog>

class QLabel;
class QToolButton;
namespace plat {
class CampoData;
class DBGrid;
}

class TFNotaM : public QDialog {
    Q_OBJECT
  public:
    explicit TFNotaM(db::Database *database, QWidget *parent = nullptr); // FormCreate
    ~TFNotaM() override; // the global forgets a form that is gone

    void FormActivate(); // at each showing and after the entry dialog: the table and the period
    void dalChange();
    void SpeedButton3Click();   // new "in" movement
    void BModificaClick();      // new "out" movement
    void RxSpeedButton1Click(); // Modifica, and a double click on the grid
    void SpeedButton4Click();   // Elimina
    void BUscitaClick();

    // Set by the caller.
    QString Tabella;
    QString captionEntrate = QStringLiteral("Entrate"); // label of IMPORTOI
    QString captionUscite = QStringLiteral("Uscite");   // label of IMPORTOU

    QLabel *PLabel;
    plat::CampoData *dal;
    plat::CampoData *al;
    QToolButton *be, *bu, *bmodifica, *belimina, *buscita;
    plat::DBGrid *RxGrid;
    db::Table TBanca;

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;   // FormClose
    void resizeEvent(QResizeEvent *event) override; // FormResize

  private:
    void nuova(bool entrata);
    bool m_caricamento = true;
};

extern TFNotaM *FNotaM;
