#pragma once

// The history of one article "Storico Articolo": every document line that moved it, with the
// counterpart, the document, the signed quantity and the net price, the average purchase and
// sale prices and the total quantity in view; narrowed by side and period, and printed.
// Modal; the list is rebuilt at every showing.

#include <QDialog>

namespace db {
class Database;
class Table;
} // namespace db
namespace plat {
class Canvas;
class DBGrid;
} // namespace plat
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

class TFStorico : public QDialog {
    Q_OBJECT
  public:
    explicit TFStorico(db::Database *db, QWidget *parent = nullptr); // FormCreate
    ~TFStorico() override;

    int Codice = 0;
    int NumCli = 0;
    bool IsVendita = true;
    // Sets the call parameters and the two title panels.
    void Apri(int codice, int numCli, bool isVendita, const QString &codeDue, const QString &descrizione);

    int exec() override; // rebuild, then modal
    void FormActivate();
    void rgClick();
    void cdataChange();
    void Totale();               // of the quantities in view
    void RxSpeedButton11Click(); // Stampa
    void RxSpeedButton4Click();  // Uscita
    // Draws the list in view on a page canvas.
    void Disegna(plat::Canvas &canvas);

    double PrezzoMedioAcq = 0, PrezzoMedioVen = 0;

    QLabel *PCodice, *Particolo, *PPrezzo, *PTotale, *LVisualizza, *LDal, *LAl;
    QGroupBox *rg;
    QRadioButton *rAcquisti, *rVendite;
    QComboBox *cdata;
    QLineEdit *dal, *al;
    QToolButton *RxSpeedButton11, *RxSpeedButton4;
    plat::DBGrid *g1;
    db::Table *Table2;

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void colonne(bool vendite);

    db::Database *m_db;
    bool InCalcolo = false;
    QString m_anno, m_mese;
};

extern TFStorico *FStorico;
