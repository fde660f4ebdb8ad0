#pragma once

// The inventory module: the stock recomputation and the balances that many screens call, on the
// inventory screen's form. The screen itself (list, totals, print, export) comes later.

#include "Giacenze.h"

#include <QWidget>

namespace db {
class Database;
}

class TFInventario : public QWidget {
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

  private:
    db::Database *m_db;
};

extern TFInventario *FInventario;
