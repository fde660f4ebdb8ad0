/*
 * Draws a customer's documents on a canvas and previews them in a dialog that stops at each full
 * page. ApriAnteprimaFatturato fills Dati and runs the dialog; its show event queues disegna,
 * which calls PaintFatturato with an image canvas. PaintFatturato walks the VENDITE records and
 * draws each document through Pagine, which holds the column edges and the current height y. When
 * a page is full, Pagine calls back into disegna, which shows the image and waits in a nested
 * event loop. The next-page button or done() ends that wait, and m_chiuso decides whether drawing
 * goes on.
 */
#include "reports/statistiche/Paintd.h"

#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/Dialogs.h"
#include "platform/ImageCanvas.h"
#include "platform/Tasti.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShowEvent>
#include <QKeySequence>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TFPaintD *FPaintD = nullptr;

namespace {

// Holds the drawing position and column layout shared by the helpers below. y is the top of the
// next line and h the height of a line; whoever changes to a font of another size must set h again
// if spacing is to follow it. The callback is kept by reference and must outlive the object.
class Pagine {
  public:
    Pagine(plat::Canvas &c, const std::function<bool()> &piena) : c(c), piena(piena)
    {
        W = c.pageWidth();
        H = c.pageHeight();
        const int half = (W - 40) / 2;
        B = H * 97 / 100;
        const int u = half / 12;
        // Code and description share the left half of the page, the other seven columns split the
        // right half into twelfths. With W = 1000, half is 480 and u is 40: the widths are 120,
        // 360, 40, 80, 120, 120, 40, 40, 40 and the right edge R is 980.
        const int larghezze[] = {half / 4, half - half / 4, u, 2 * u, 3 * u, 3 * u, u, u, u};
        int x = x0;
        for (int w : larghezze) {
            sx.push_back(x);
            x += w;
        }
        R = x;
        // The right edge is added as a tenth entry, so that right(8) finds an end for the last
        // column.
        sx.push_back(R);
    }
    int left(int i) const { return sx[size_t(i)]; }
    int right(int i) const { return sx[size_t(i) + 1]; }
    void pulisci() { c.roundRect(0, 0, W, H, 5, 5); }
    void font(int size, bool bold, bool italic)
    {
        c.setFontSize(size);
        c.setBold(bold);
        c.setItalic(italic);
    }
    // Right-aligns by measuring the text with the canvas's current font, so the font must be set
    // before the call. The same holds for centro.
    void destra(int col, const QString &t) { c.textOut(right(col) - 10 - c.textWidth(t), y, t); }
    void centro(int col, const QString &t)
    {
        c.textOut((left(col) + right(col)) / 2 - c.textWidth(t) / 2, y, t);
    }

    // A line was drawn: a full page waits, then the next one begins. False ends the drawing.
    bool avanti()
    {
        y += h;
        // Asks whether one more line of the same height still fits above B. With B = 970 and h =
        // 20, a line drawn at 920 leaves y at 940 and drawing goes on; one drawn at 930 leaves y
        // at 950, and 970 is not below B, so the page is full.
        if (y + h < B)
            return true;
        // The callback must run before newPage(), while the canvas still holds the finished page
        // that it has to show.
        if (!piena())
            return false;
        c.newPage();
        pulisci();
        y = 50;
        return true;
    }

    plat::Canvas &c;
    const std::function<bool()> &piena;
    int W = 0, H = 0, B = 0, R = 0, x0 = 20, y = 20, h = 0;
    std::vector<int> sx;
};

void intestazioneColonne(Pagine &p)
{
    p.font(8, false, true);
    p.h = p.c.textHeight(QStringLiteral("X"));
    p.c.textOut(p.x0 + 10, p.y, QStringLiteral("Codice"));
    p.c.textOut(p.left(1) + 10, p.y, QStringLiteral("Descrizione"));
    p.c.textOut(p.left(2) + 10, p.y, QStringLiteral("U.M."));
    p.destra(3, QStringLiteral("Quantità"));
    p.destra(4, QStringLiteral("Prezzo"));
    p.destra(5, QStringLiteral("Importo"));
    p.c.textOut(p.left(6) + 10, p.y, QStringLiteral("Sco"));
    p.c.textOut(p.left(7) + 10, p.y, QStringLiteral("IVA"));
    p.c.textOut(p.left(8) + 10, p.y, QStringLiteral("Prv"));
    p.y += p.h;
    p.c.line(p.x0, p.y, p.R, p.y);
    p.y += 7;
    p.font(8, false, false);
}

// Draws the lines of one document from the given line table, picked by an index range whose two
// ends are the same NUMREG. Returns false when the page callback asked to stop; callers must then
// return at once and draw nothing more.
bool righe(Pagine &p, db::Database &db, const QString &tabella, int numreg)
{
    db::Table t(&db, tabella, QStringLiteral("NUMREG"));
    t.setReadOnly(true);
    t.open();
    t.setRange(numreg, numreg);
    for (; !t.eof(); t.next()) {
        p.font(8, false, false);
        p.h = p.c.textHeight(QStringLiteral("X"));
        p.c.textOut(p.x0 + 10, p.y, t.fieldByName("CODEDUE").asString());
        p.c.textOut(p.left(1) + 10, p.y, t.fieldByName("DESCRIZION").asString());
        p.centro(2, t.fieldByName("MISURA").asString());
        p.destra(3, FormatNumero(t.fieldByName("QUANTITA").asFloat(), 2));
        p.destra(4, FormatImporto(true, t.fieldByName("PREZZO").asFloat()));
        p.destra(5, FormatImporto(true, t.fieldByName("IMPORTO").asFloat()));
        const QString sconto = t.fieldByName("SCONTO").asString();
        // An empty or "0" discount leaves its column blank; the commission below is treated the
        // same way.
        if (!sconto.isEmpty() && sconto != QLatin1String("0"))
            p.centro(6, sconto);
        p.centro(7, t.fieldByName("IVA").asString());
        const QString provv = t.fieldByName("PROVVIGIO").asString();
        if (!provv.isEmpty() && provv != QLatin1String("0"))
            p.centro(8, provv);
        if (!p.avanti())
            return false;
    }
    return true;
}

// Closes a block of lines with a rule and an amount under the Importo column. For a whole document
// the rule spans the table and is labelled TOTALE; for a delivery note it starts at the Importo
// column and the note's number stands at the right edge. numeroDdt is used only in the second
// case.
void totale(Pagine &p, const QString &numeroDdt, double importo, bool documento)
{
    p.font(8, true, false);
    if (documento) {
        p.c.line(p.x0, p.y, p.R, p.y);
        p.y += 7;
        p.font(9, true, false);
        p.c.textOut(p.left(4), p.y, QStringLiteral("TOTALE"));
    } else {
        p.c.line(p.left(5), p.y, p.R, p.y);
        p.y += 7;
        const QString t = QStringLiteral("DDT N° ") + numeroDdt;
        p.c.textOut(p.R - 10 - p.c.textWidth(t), p.y, t);
    }
    p.destra(5, FormatImporto(false, importo));
    p.y += p.h;
    p.font(8, false, false);
}

} // namespace

void PaintFatturato(plat::Canvas &c, db::Database &db, const DatiFatturato &d,
                    const std::function<bool()> &paginaPiena)
{
    Pagine p(c, paginaPiena);
    c.setFontName(Carattere);
    p.pulisci();
    p.font(12, true, false);
    p.h = c.textHeight(QStringLiteral("X"));
    const int centro = (p.W - 40) / 2;
    // Centres on the width measured in the current font, so each p.font call has to come before
    // the text it applies to.
    auto centrato = [&](int y, const QString &t) { c.textOut(centro - c.textWidth(t) / 2, y, t); };
    centrato(p.y, d.ragione);
    p.y += p.h;
    p.font(10, true, false);
    centrato(p.y, d.ragion2);
    p.y += p.h;
    centrato(p.y, QStringLiteral("Fatturato cliente: ") + d.nome);
    p.font(9, false, true);
    centrato(p.y + p.h, QStringLiteral("dal ") + d.dei + QStringLiteral(" al ") + d.def);
    p.y += 2 * p.h;
    p.font(9, false, false);
    // The period limits are converted once to the form of MYDATA, because the records are compared
    // as strings. Both end days are included.
    const QString da = MakeMyData(d.dei), a = MakeMyData(d.def);

    db::Table v(&db, QStringLiteral("VENDITE"), QStringLiteral("NUMCLI"));
    v.setReadOnly(true);
    v.open();
    v.setRange(d.codice, d.codice);
    // The index range selects the customer only; the period is checked record by record.
    for (; !v.eof(); v.next()) {
        const QString mydata = v.fieldByName("MYDATA").asString();
        if (mydata < da || mydata > a)
            continue;
        const QString tipo = v.fieldByName("TIPO").asString();
        const int numreg = v.fieldByName("NUMREG").asInteger();
        p.y += p.h;
        p.font(9, true, false);
        // F is an immediate invoice and N a credit note; every other type gets the plain "Fattura"
        // title.
        const QString titolo = tipo == QLatin1String("F")   ? QStringLiteral("Fattura Immediata N° ")
                               : tipo == QLatin1String("N") ? QStringLiteral("Nota Accredito N° ")
                                                            : QStringLiteral("Fattura N° ");
        c.textOut(p.x0 + 10, p.y,
                  titolo + v.fieldByName("NUMFAT").asString() + v.fieldByName("SUFFISSO").asString() +
                      QStringLiteral(" del ") + v.fieldByName("DATAFAT").asString());
        p.y += p.h + p.h / 2;
        intestazioneColonne(p);
        // A type S invoice gathers delivery notes: the BOLLE records whose NRIFPERBOL is the
        // invoice's NUMREG. Each note's lines come from ARCART_B and end with a subtotal; the
        // invoice's own ARCART_S lines follow, then the document total.
        if (tipo == QLatin1String("S")) {
            db::Table bolle(&db, QStringLiteral("BOLLE"), QStringLiteral("NRIFPERBOL"));
            bolle.setReadOnly(true);
            bolle.open();
            bolle.setRange(numreg, numreg);
            for (; !bolle.eof(); bolle.next()) {
                if (!righe(p, db, QStringLiteral("ARCART_B"), bolle.fieldByName("NUMREG").asInteger()))
                    return;
                totale(p, bolle.fieldByName("NUMFAT").asString() + bolle.fieldByName("SUFFISSO").asString(),
                       bolle.fieldByName("TOTALE").asFloat(), false);
                p.y += 10;
            }
            if (!righe(p, db, QStringLiteral("ARCART_S"), numreg))
                return;
        } else {
            // Other types take their lines from ARCART_V, and a credit note adds those in
            // ARCART_S.
            if (!righe(p, db, QStringLiteral("ARCART_V"), numreg))
                return;
            if (tipo == QLatin1String("N") && !righe(p, db, QStringLiteral("ARCART_S"), numreg))
                return;
        }
        totale(p, {}, v.fieldByName("TOTALE").asFloat(), true);
    }
}

TFPaintD::TFPaintD(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FPaintD"));
    setWindowTitle(QStringLiteral("Anteprima Documento"));
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Shown maximised, the window may have no title bar to close it by: "Uscita" and Esc do.
    BUscita = new QToolButton(this);
    BUscita->setObjectName(QStringLiteral("BUscita"));
    BUscita->setText(QStringLiteral("&Uscita"));
    bar->addWidget(BUscita);
    bar->addStretch();
    bsucc = new QToolButton(this);
    bsucc->setObjectName(QStringLiteral("bsucc"));
    bsucc->setText(QStringLiteral(">>"));
    bsucc->setToolTip(QStringLiteral("Pagina successiva (Alt+Pag giù)"));
    bsucc->setShortcut(QKeySequence(Qt::ALT | Qt::Key_PageDown));
    // Hidden until a page is waiting, so the button and its shortcut work only when there is a
    // wait to end.
    bsucc->hide();
    bar->addWidget(bsucc);
    outer->addLayout(bar);
    auto *scroll = new QScrollArea(this);
    Image = new QLabel(scroll);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedSize(plat::ImageCanvas::PreviewWidth, plat::ImageCanvas::PreviewHeight);
    scroll->setWidget(Image);
    scroll->setAlignment(Qt::AlignHCenter);
    outer->addWidget(scroll, 1);
    connect(bsucc, &QToolButton::clicked, this, &TFPaintD::bsuccClick);
    connect(BUscita, &QToolButton::clicked, this, &QDialog::reject);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
}

TFPaintD::~TFPaintD()
{
    if (FPaintD == this)
        FPaintD = nullptr;
}

// Ends the nested wait in disegna without setting m_chiuso, so the callback returns true and the
// next page begins. Does nothing when no page is waiting.
void TFPaintD::bsuccClick()
{
    if (m_attesa)
        m_attesa->quit();
}

void TFPaintD::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each showing draws from the first page once; the drawing starts after the window is up.
    if (!e->spontaneous() && Modo == 0 && !m_disegno)
        QTimer::singleShot(0, this, &TFPaintD::disegna);
}

// Runs from a zero timer, so the dialog may already be closed by then, hence the visibility test.
// m_disegno keeps a second drawing from starting while the first is paused in its event loop,
// where timers and clicks are still handled.
void TFPaintD::disegna()
{
    if (m_disegno || !isVisible())
        return;
    m_disegno = true;
    m_chiuso = false;
    m_pagina = 1;
    plat::ImageCanvas canvas;
    auto mostra = [&] { Image->setPixmap(QPixmap::fromImage(canvas.image())); };
    try {
        PaintFatturato(canvas, FDB->Database, Dati, [&] {
            mostra();
            bsucc->show();
            // Waiting here keeps PaintFatturato's whole call chain, with its open tables and
            // position, alive on the stack while the window stays responsive. m_attesa points to
            // this local loop and must be cleared as soon as exec() returns.
            QEventLoop attesa;
            m_attesa = &attesa;
            attesa.exec();
            m_attesa = nullptr;
            bsucc->hide();
            if (m_chiuso)
                return false;
            ++m_pagina;
            return true;
        });
    } catch (const db::DbError &err) {
        plat::dialogs().error(err.message());
    }
    // Shows the last page, which never filled up, or what was drawn before a database error.
    if (!m_chiuso)
        mostra();
    m_disegno = false;
}

void TFPaintD::done(int r)
{
    // The flag must be set before the loop is ended, because the callback reads it on waking to
    // return false. Without the quit, the nested loop would keep running and the dialog's own
    // exec() could not return.
    m_chiuso = true;
    if (m_attesa)
        m_attesa->quit();
    QDialog::done(r);
}

void ApriAnteprimaFatturato(const DatiFatturato &d)
{
    if (!FPaintD)
        return;
    // The data must be in place before exec(), since showing the window queues the drawing that
    // reads it.
    FPaintD->Dati = d;
    FPaintD->Modo = 0;
    // Maximised by its state and shown by exec: a window already shown would stay modeless, and
    // the screens under it would keep taking keys.
    FPaintD->setWindowState(FPaintD->windowState() | Qt::WindowMaximized);
    FPaintD->exec();
}
