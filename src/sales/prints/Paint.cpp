/*
 * Shows documents page by page in a modal window, and hands the editor's pages to the e-mail form
 * without showing them. After each showing FormActivate picks the drawing routine from Modo; each
 * page goes through mostra, and attendi holds the drawing in a nested event loop until the next
 * page is asked for. Closing the window ends that loop, and an exception then unwinds the drawing.
 * In mail mode SuFile turns both the showing and the waiting off.
 */
#include "sales/prints/Paint.h"

#include "sales/creditnote/Notaccr.h"
#include "sales/deferred/Semplice.h"
#include "sales/prints/StampaDocumento.h"
#include "sales/creditnote/StampaNota.h"
#include "sales/editor/Vendpage.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/Lanciatori.h"
#include "foundation/printing/Send.h"
#include "platform/Dialogs.h"
#include "platform/ImageCanvas.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeySequence>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <stdexcept>

TFPaint *FPaint = nullptr;

namespace {

// Ends the drawing of a preview whose window was closed while a page waited.
struct AnteprimaChiusa {};

} // namespace

TFPaint::TFPaint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FPaint"));
    setWindowTitle(QStringLiteral("Anteprima Documento"));
    setModal(true);
    resize(800, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_area = new QScrollArea(this);
    m_area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image = new QLabel;
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedSize(plat::ImageCanvas::PreviewWidth, plat::ImageCanvas::PreviewHeight);
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_area->setWidget(Image);
    layout->addWidget(m_area);

    bsucc = new QToolButton(this);
    bsucc->setObjectName(QStringLiteral("bsucc"));
    bsucc->setText(QStringLiteral(">"));
    bsucc->setToolTip(QStringLiteral("Pagina successiva (Alt+Pag giù)"));
    bsucc->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageDown));
    bsucc->setGeometry(748, 0, 28, 23);
    bsucc->hide();
    connect(bsucc, &QToolButton::clicked, this, &TFPaint::bsuccClick);

    // The e-mail form draws the editor's pages through this form.
    TFSend::DisegnaPagine = [this](int modo, const TFSend::PaginaPronta &pronta) -> qint64 {
        if (modo != 0)
            throw std::runtime_error("documento non disponibile per l'invio");
        if (!FVendPage || !FVendPage->testata())
            throw std::runtime_error("nessun documento aperto");
        SuFile = true;
        PaginaSuFile = pronta;
        // Puts the form back into preview mode on every way out, also when PaintDocumento throws,
        // so the next preview does not go to the mail callback.
        struct Ripristina {
            TFPaint *f;
            ~Ripristina()
            {
                f->SuFile = false;
                f->PaginaSuFile = nullptr;
            }
        } ripristina{this};
        PaintDocumento();
        return qint64(FVendPage->testata()->fieldByName("NUMFAT").asFloat());
    };
}

TFPaint::~TFPaint()
{
    if (FPaint == this)
        FPaint = nullptr;
    // The callback captured this form, so it must not outlive it.
    TFSend::DisegnaPagine = nullptr;
}

void TFPaint::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
    // Cleared at each showing, since a form closed once would otherwise abandon its next document
    // at the first wait.
    m_chiuso = false;
    // Drawn once per showing, after the window is up.
    QTimer::singleShot(0, this, &TFPaint::FormActivate);
}

void TFPaint::closeEvent(QCloseEvent *event)
{
    // The flag is set before the loop is told to quit, because attendi tests it when the loop
    // returns and would otherwise wait again.
    m_chiuso = true;
    if (m_attesa)
        m_attesa->quit();
    QDialog::closeEvent(event);
}

// Escape and other ways of ending the dialog come through here without a close event, so the
// waiting page is released here too.
void TFPaint::done(int r)
{
    m_chiuso = true;
    if (m_attesa)
        m_attesa->quit();
    QDialog::done(r);
}

void TFPaint::FormActivate()
{
    // The call was queued by showEvent, and the window may have been closed since.
    if (!isVisible())
        return;
    m_clessidra.emplace(Image);
    // Covers the paths on which no page is shown, such as a missing editor; otherwise mostra has
    // already done the reset.
    const auto giu = qScopeGuard([this] { m_clessidra.reset(); });
    if (Modo >= 0 && Modo <= 2)
        PaintDocumento();
    else if (Modo == 3)
        PaintFattura();
    else if (Modo == 4)
        PaintNota();
    else if (Modo == ModoOrdine)
        PaintOrdine();
}

// Runs a drawing routine that calls back once per finished page. attendi may throw AnteprimaChiusa
// through that routine, which is how a closed window stops the remaining pages; it is no error and
// is swallowed. It does not derive from std::exception, so it needs its own handler. Real failures
// are reported after the wait state is lifted.
void TFPaint::pagine(const std::function<void(const std::function<void(const QImage &, bool)> &)> &disegna)
{
    m_disegno = true;
    struct Fine {
        bool &b;
        ~Fine() { b = false; }
    } fine{m_disegno};
    try {
        disegna([this](const QImage &page, bool ultima) {
            mostra(page);
            if (!ultima)
                attendi();
        });
    } catch (const AnteprimaChiusa &) {
    } catch (const std::exception &e) {
        bsucc->hide();
        m_clessidra.reset();
        plat::dialogs().error(QStringLiteral("Errore durante l'anteprima: ") + QString::fromUtf8(e.what()));
    }
}

void TFPaint::PaintFattura()
{
    if (!FSemplice || !FSemplice->testata())
        return;
    // The print data is collected once into a local that outlives the waits between pages.
    const DatiFatturaDifferita dati = FSemplice->DatiStampa();
    pagine([&](const PaginaDisegnata &pagina) { ::PaintFattura(dati, pagina); });
}

void TFPaint::PaintNota()
{
    if (!FNotaAccredito)
        return;
    const DatiNota dati = FNotaAccredito->DatiStampa();
    pagine([&](const PaginaDisegnata &pagina) { ::PaintNota(dati, pagina); });
}

void TFPaint::PaintOrdine()
{
    const auto disegno = Lanciatori::DisegnoOrdine();
    if (!disegno)
        return;
    pagine(disegno);
}

void TFPaint::bsuccClick()
{
    // Gone at once: a second click before the next page is up would otherwise be taken for it.
    bsucc->hide();
    // Cleared before quitting, since attendi goes round its loop as long as this is true.
    InAttesa = false;
    if (m_attesa)
        m_attesa->quit();
}

// Returns the vertical position that Intestazione reports. m_canvas is set only while
// PaintDocumento draws; at other times a canvas of its own is used and shown at once.
int TFPaint::PaintIntestazione(int Top)
{
    // On the page being drawn; outside a drawing, on a fresh page that is then shown.
    std::optional<plat::ImageCanvas> propria;
    plat::Canvas *canvas = m_canvas;
    if (!canvas)
        canvas = &propria.emplace();
    const PageStyle stile = PageStyle::preview();
    const int y = Intestazione(*canvas, stile, companyHeader(FConfig, stile), Top);
    if (propria)
        mostra(propria->image());
    return y;
}

void TFPaint::mostra(const QImage &page)
{
    m_pagina = page;
    Image->setPixmap(QPixmap::fromImage(page));
    // A new page is read from its top, wherever the last one was left.
    m_area->verticalScrollBar()->setValue(0);
    m_area->horizontalScrollBar()->setValue(0);
    m_clessidra.reset();
}

void TFPaint::attendi()
{
    InAttesa = true;
    bsucc->show();
    bsucc->raise();
    QEventLoop loop;
    // Points to a local, so it is set back to null before this method returns or throws;
    // closeEvent, done and bsuccClick use it to end the wait.
    m_attesa = &loop;
    // The loop is entered again if it ends for another reason than the button or the closing.
    while (InAttesa && !m_chiuso)
        loop.exec();
    m_attesa = nullptr;
    bsucc->hide();
    if (m_chiuso)
        throw AnteprimaChiusa{};
    m_clessidra.emplace(Image); // the next page
}

void TFPaint::PaintDocumento()
{
    TFVendPage *editor = FVendPage;
    if (!editor || !editor->testata())
        return;
    const StileDocumento stile = StileDocumento::anteprima();
    plat::ImageCanvas canvas;
    if (SuFile)
        canvas.setMonochrome(true); // pages for mail become 1-bit bitmaps
    m_canvas = &canvas;
    // Clears the pointer even when the drawing throws, as the canvas is a local of this method.
    struct Libera {
        plat::Canvas *&c;
        ~Libera() { c = nullptr; }
    } libera{m_canvas};
    const auto disegna = [&] {
        const DocumentoStampa doc = editor->DocumentoDaStampare(stile.pagina);
        DisegnaDocumento(canvas, stile, doc, [&](int, bool ultima) {
            const QImage page = canvas.image();
            if (SuFile) {
                if (PaginaSuFile)
                    PaginaSuFile(page);
                return;
            }
            mostra(page);
            if (!ultima)
                attendi();
        });
    };
    if (SuFile) {
        disegna(); // failures go to the e-mail form, which sends nothing then
        return;
    }
    try {
        disegna();
    } catch (const AnteprimaChiusa &) {
    } catch (const std::exception &e) {
        bsucc->hide();
        m_clessidra.reset();
        plat::dialogs().error(QStringLiteral("Errore durante l'anteprima: ") + QString::fromUtf8(e.what()));
    }
}
