#pragma once

// The under-stock list "Elenco Articoli in Sotto scorta", embedded in the work panel: the
// articles the archive found below their minimum (SSCORTA), where the owner types what to order
// and writes one order per supplier in one step. Hiding it tells the opener.

#include "ListaArticoli.h"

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

class TFDettaglio : public TListaArticoli {
    Q_OBJECT
  public:
    explicit TFDettaglio(db::Database *db, QWidget *parent = nullptr); // FormCreate
    ~TFDettaglio() override;

    void FormShow() override;
    void ECercaChange(); // the filter, then the total
    void Totale();
    void BAzzeraClick();
    void BModificaClick();
    void BStoricoClick();
    void BOrdinaClick();
    void BStampaClick();
    void BUscitaClick();
    void Disegna(plat::Canvas &canvas);

    QCheckBox *chkordinati;
    QLabel *PTotale;
    QToolButton *BAzzera, *BOrdina, *BStorico, *BModifica, *BStampa, *BUscita;
    plat::DBGrid *gScorta;
    db::Table *TScorta;
};

extern TFDettaglio *FDettaglio;
