#pragma once

// "Anteprima Documento": a customer's invoices, deferred invoices and credit notes of a period
// with their lines drawn page by page on a page picture; the next page follows the next-page
// button, and closing the window ends the preview.

#include <QDialog>
#include <QImage>

#include <functional>

namespace db {
class Database;
}
namespace plat {
class Canvas;
class ImageCanvas;
} // namespace plat
class QLabel;
class QEventLoop;
class QToolButton;

struct DatiFatturato {
    QString codice; // the customer's CODICE as VENDITE.NUMCLI holds it
    QString nome;
    QString dei, def; // "dd/mm/yyyy"
    QString ragione, ragion2;
};

// Draws the turnover. `paginaPiena` is called when a page is full, before the next one is begun:
// true goes on, false ends the drawing there. DbError goes to the caller.
void PaintFatturato(plat::Canvas &c, db::Database &db, const DatiFatturato &d,
                    const std::function<bool()> &paginaPiena);

class TFPaintD : public QDialog {
    Q_OBJECT
  public:
    explicit TFPaintD(QWidget *parent = nullptr);
    ~TFPaintD() override;

    int Modo = 0; // 0: the customer turnover
    DatiFatturato Dati;

    int pagina() const { return m_pagina; } // the page on screen, 1-based
    bool InAttesa() const { return m_attesa != nullptr; }
    void bsuccClick();

    QLabel *Image;
    QToolButton *bsucc;
    QToolButton *BUscita;

  protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

  private:
    void disegna();
    bool m_disegno = false; // a drawing is under way
    bool m_chiuso = false;
    int m_pagina = 0;
    QEventLoop *m_attesa = nullptr;
};

extern TFPaintD *FPaintD;

void ApriAnteprimaFatturato(const DatiFatturato &d);
