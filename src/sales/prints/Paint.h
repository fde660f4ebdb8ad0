#pragma once

// The document preview: the sales editor's document drawn page by page on a page image of
// 776 x 1150, waiting for the next-page button between pages. The same drawing renders the
// pages for the e-mail form (SuFile), which attaches them as monochrome bitmaps.

#include "platform/BusyCursor.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QEventLoop;
namespace plat {
class Canvas;
}

class TFPaint : public QDialog {
    Q_OBJECT
  public:
    explicit TFPaint(QWidget *parent = nullptr);
    ~TFPaint() override;

    // 0, 1 or 2: the sales editor's document. 3 and 4 (deferred invoice, credit note) have their
    // own routines; any other value draws nothing.
    int Modo = 0;
    // The supplier order open in its editor (FAcqPage).
    static constexpr int ModoOrdine = 5;
    // False: shown on screen. True: each page goes to PaginaSuFile instead.
    bool SuFile = false;
    std::function<void(const QImage &page)> PaginaSuFile;

    // Draws the pages of the sales editor's open document (FVendPage). On screen a failure shows
    // its error; with SuFile it is thrown to the caller, so no partial set of pages goes out.
    void PaintDocumento();
    // The deferred invoice (FSemplice) and the credit note (FNotaAccredito), the same way.
    void PaintFattura();
    void PaintNota();
    void PaintOrdine();
    // The company header on the page image; returns the y at which the page goes on.
    int PaintIntestazione(int Top);

    void FormActivate();
    void bsuccClick();

    QLabel *Image = nullptr;
    QToolButton *bsucc = nullptr;
    bool InAttesa = false;

    // The page shown, as drawn.
    QImage pagina() const { return m_pagina; }
    bool disegnando() const { return m_canvas != nullptr || m_disegno; }

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;

  private:
    // Shows each page drawn by `disegna`, waiting for the next-page button after all but the last.
    void pagine(const std::function<void(const std::function<void(const QImage &, bool)> &)> &disegna);
    void mostra(const QImage &page);
    void attendi();
    QScrollArea *m_area = nullptr;
    QImage m_pagina;
    QEventLoop *m_attesa = nullptr;
    plat::Canvas *m_canvas = nullptr; // the page being drawn
    bool m_chiuso = false;
    bool m_disegno = false; // a deferred invoice or credit note being drawn
    // Up while a page is drawn, until it is on the display; down while the next-page button waits.
    std::optional<plat::BusyCursor> m_clessidra;
};

extern TFPaint *FPaint;
