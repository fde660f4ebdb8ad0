#pragma once

// The inventory module: the stock recomputation and the balances that many screens call, and
// the inventory screen "Inventario" embedded in the work panel: every article with its stock
// carried over from earlier years, this year's loads and unloads, the stock and its value,
// filtered, totalled, printed and exported.

#include "foundation/shared/Giacenze.h"

#include "ListaArticoli.h"

namespace db {
class Database;
class Table;
} // namespace db
namespace plat {
class Canvas;
class DBGrid;
} // namespace plat
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

class TFInventario : public TListaArticoli {
    Q_OBJECT
  public:
    explicit TFInventario(db::Database *db, QWidget *parent = nullptr);
    ~TFInventario() override;

    // Fills Accum1..Accum3 from the document lines (see CalcolaGiacenze). PerAnno only for the
    // inventory; every other caller passes false. Lets the window process pending messages once
    // first; callers show the hourglass around it. A table that cannot be read is shown with the
    // standard error box and the call returns false with the arrays partly filled.
    bool CalcGiacenze(bool PerAnno);
    // Fills Accum1 (paid) and Accum2 (billed) of customers or suppliers; false as above.
    bool CalcSaldi(bool IsCliente);
    // No range check: 0..30000.
    double GetAccum1(int index) const { return Accum1[index]; }
    double GetAccum2(int index) const { return Accum2[index]; }

    // Chiamante is told when the screen is hidden: the year split it leaves in the stock arrays is
    // not the stock the opener shows.
    void FormShow() override;
    void ECercaChange(); // the filter, then the totals
    void Totali();
    void BStampaClick();
    void BEsportaClick();
    void BUscitaClick();
    // The print of the rows in view.
    void Disegna(plat::Canvas &canvas, bool soloConDeposito);

    QComboBox *cCategoria;
    QToolButton *BRimuoviCategoria;
    QRadioButton *rCodice, *rBarcode, *rDescrizione;
    QLabel *PAnno, *TCarico, *TScarico, *TGiacenza, *TValore;
    QToolButton *BStampa, *BEsporta, *BUscita;
    plat::DBGrid *gInventario;
    db::Table *TArticoli;

  private:
    void ordina();
};

extern TFInventario *FInventario;
