#pragma once

// The under-stock list "Elenco Articoli in Sotto scorta", embedded in the work panel: the
// articles the archive found below their minimum (SSCORTA), where the owner types what to order
// and writes one order per supplier in one step. Hiding it tells the opener.

#include <QWidget>

#include <functional>

namespace db {
class Database;
class Table;
} // namespace db
namespace plat {
class Canvas;
class DBGrid;
} // namespace plat
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class TFDettaglio : public QWidget {
    Q_OBJECT
  public:
    explicit TFDettaglio(db::Database *db, QWidget *parent = nullptr); // FormCreate
    ~TFDettaglio() override;

    std::function<void()> Chiamante; // told when the list is hidden

    void FormShow();
    void ECercaChange(); // the filter, then the total
    void Totale();
    void BAzzeraClick();
    void BModificaClick();
    void BStoricoClick();
    void BOrdinaClick();
    void BStampaClick();
    void BUscitaClick();
    void Disegna(plat::Canvas &canvas);

    QLineEdit *EBarcode, *ECodice, *ECerca;
    QComboBox *cFornitore;
    QToolButton *BRimuoviFornitore;
    QCheckBox *chkordinati;
    QLabel *PTotale;
    QToolButton *BAzzera, *BOrdina, *BStorico, *BModifica, *BStampa, *BUscita;
    plat::DBGrid *gScorta;
    db::Table *TScorta;

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    db::Database *m_db;
    bool m_guardia = true;
};

extern TFDettaglio *FDettaglio;
