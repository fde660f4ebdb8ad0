/*
 * Holds the drawing helpers for document pages and the path from choosing a printer to running the
 * job. PageStyle carries what differs between print and preview, pageUnits derives the page's
 * measures from it, and the helpers place the header, boxes and texts on a canvas. The company
 * header is gathered from the configuration first and drawn by Intestazione, which may also set
 * the shared RigaIntestazione. StampaDocumento chains the printer, the number of copies and the
 * job, and stops when a question is cancelled.
 */
#include "foundation/printing/Stampa.h"

#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/Dialogs.h"
#include "platform/FittedColumn.h"
#include "platform/IniFile.h"
#include "platform/Pictures.h"

#include <QCheckBox>

#include <algorithm>
#include <exception>

// With a style that sets the company line, Intestazione fills this beside a logo and clears it
// when the header itself carries the company's texts.
QString RigaIntestazione;

namespace {

// Its height in the current font serves as the line height throughout.
const QString X = QStringLiteral("X");

// Keeps the canvas font of the caller across a drawing helper.
class KeepFont {
  public:
    explicit KeepFont(plat::Canvas &c) : m_canvas(c), m_font(c.font()) {}
    ~KeepFont() { m_canvas.setFont(m_font); }
    KeepFont(const KeepFont &) = delete;
    KeepFont &operator=(const KeepFont &) = delete;

  private:
    plat::Canvas &m_canvas;
    plat::CanvasFont m_font;
};

void setSize(plat::Canvas &c, int points, bool bold = false)
{
    c.setFontSize(points);
    c.setBold(bold);
}

} // namespace

PageStyle PageStyle::printer()
{
    return PageStyle{};
}

PageStyle PageStyle::preview()
{
    // Starts from the printer's values, so a measure not named below is the same in both outputs.
    PageStyle s;
    s.margin = 20;
    s.firstYFromMargSup = false;
    s.boxCorner = 20;
    s.columnCorner = 10;
    s.columnTopAbove = 5;
    s.columnValueInset = 3;
    s.wrapInset = 5;
    s.captionBarHeight = 5;
    s.scontoCaption = QStringLiteral("SCO. %");
    s.vatCaptionRaise = 4;
    s.pageCaption = QStringLiteral("PAG. N°");
    s.headerFirstLineSize = 12;
    s.logoRaise = 1;
    s.headerFromLoadedFields = true;
    s.setsCompanyLine = false;
    s.interactive = false;
    return s;
}

PageUnits pageUnits(const plat::Canvas &canvas, const PageStyle &style)
{
    PageUnits u;
    u.PW = canvas.pageWidth();
    u.PH = canvas.pageHeight();
    u.M = style.margin;
    const int usable = u.PW - 2 * u.M;
    // Whole-number division drops the remainder: a page 2000 wide with margin 20 leaves 1960, so U
    // is 196, V 163, S 280 and C 89, and twelve V fall 4 short of the usable width.
    u.U = usable / 10;
    u.V = usable / 12;
    u.S = usable / 7;
    u.C = usable / 22;
    u.Y0 = style.firstYFromMargSup ? u.PH * MargSup / 100 : u.PW / 18;
    return u;
}

void LeggiDitta(DatiDitta &d, db::Table &config)
{
    // Reads the row the table stands on; the caller places the table and makes sure it is not
    // empty.
    const auto testo = [&](const char *colonna) { return config.fieldByName(colonna).asString(); };
    d.ragione = testo("RAGIONE");
    d.ragion2 = testo("RAGION2");
    d.piva = testo("PIVA");
    d.address = testo("ADDRESS");
    d.citta = testo("CITTA");
}

CompanyHeader companyHeader(TFConfig *config, const PageStyle &style)
{
    CompanyHeader h;
    if (!config)
        return h;
    db::Table &t = config->TConfig;
    if (!t.active())
        t.open();
    // The table is moved only while browsing, so a row being edited or inserted is not left by
    // drawing a page.
    if (t.state() == db::Table::State::Browse)
        t.first();
    if (!t.isEmpty()) {
        h.isLogo = t.fieldByName(QStringLiteral("ISLOGO")).asBoolean();
        h.logo = plat::Pictures::fromBytes(t.fieldByName(QStringLiteral("LOGO")).asBytes());
        LeggiDitta(h, t);
    }
    // The loaded fields replace the table's texts, also when the table is empty; the logo still
    // comes from the table.
    if (style.headerFromLoadedFields) {
        h.ragione = config->Ragione;
        h.ragion2 = config->Ragion2;
        h.piva = config->PIva;
        h.address = config->Address;
        h.citta = config->Citta;
    }
    h.rigaPIva = config->RigaPIva;
    h.rigaCfRea = config->RigaCfRea;
    h.rigaTelFax = config->RigaTelFax;
    h.rigaWeb = config->RigaWeb;
    return h;
}

void setPrintFont(plat::Canvas &canvas, int points, bool bold, bool italic)
{
    plat::CanvasFont f;
    f.name = Carattere;
    f.size = points;
    f.bold = bold;
    f.italic = italic;
    canvas.setFont(f);
}

int textHeightAt(plat::Canvas &canvas, int points)
{
    // Only the size changes, so the caller's bold and italic count in the height.
    const int was = canvas.font().size;
    canvas.setFontSize(points);
    const int th = canvas.textHeight(X);
    canvas.setFontSize(was);
    return th;
}

AltezzePiede altezzePiede(plat::Canvas &canvas)
{
    // Leaves the canvas upright, not bold and at 7 points, the last size measured; callers set
    // their own font afterwards.
    canvas.setItalic(false);
    const auto altezza = [&](int punti, bool grassetto) {
        canvas.setFontSize(punti);
        canvas.setBold(grassetto);
        const int h = canvas.textHeight(X);
        canvas.setBold(false);
        return h;
    };
    AltezzePiede a;
    a.h10 = altezza(10, false);
    a.h9 = altezza(9, false);
    a.h12 = altezza(12, true);
    a.h5 = altezza(5, false);
    a.h7 = altezza(7, false);
    return a;
}

void centredText(plat::Canvas &canvas, int centre, int y, const QString &text)
{
    canvas.textOut(centre - canvas.textWidth(text) / 2, y, text);
}

void rightText(plat::Canvas &canvas, int right, int y, const QString &text, int inset)
{
    canvas.textOut(right - canvas.textWidth(text) - inset, y, text);
}

int RigheDitta(plat::Canvas &canvas, int centre, int y, const QString &ragione, const QString &ragion2)
{
    canvas.setFontSize(12);
    canvas.setBold(true);
    // Both lines advance by the height of the 12 point bold type: with y 100 and a height of 40
    // they stand at 100 and 140, and 180 is returned. The canvas stays bold at 10 points.
    const int passo = canvas.textHeight(X);
    centredText(canvas, centre, y, ragione);
    canvas.setFontSize(10);
    centredText(canvas, centre, y + passo, ragion2);
    return y + 2 * passo;
}

QStringList TagliaDescrizione(const plat::Canvas &canvas, const QString &testo, int larghezza)
{
    QStringList pezzi;
    QString resto = testo;
    while (!resto.isEmpty()) {
        int k = int(resto.size());
        // Cuts between characters, not words, and keeps each piece narrower than the width. At
        // least one character is taken even when it is too wide, otherwise the outer loop would
        // never end.
        while (k > 1 && canvas.textWidth(resto.left(k)) >= larghezza)
            --k;
        pezzi << resto.left(k);
        resto = resto.mid(k);
    }
    return pezzi;
}

int StampaCelleArticolo(plat::Canvas &canvas, const CelleArticolo &x, int y, int passo, const QString &codice,
                        const QString &descrizione, const QString &misura)
{
    canvas.textOut(x.codice, y, codice);
    const QStringList pezzi = TagliaDescrizione(canvas, descrizione, x.larghezza);
    for (int k = 0; k < pezzi.size(); ++k)
        canvas.textOut(x.descrizione, y + k * passo, pezzi[k]);
    canvas.textOut(x.misura, y, misura);
    // An empty description gives no pieces but the row still takes one line, because code and unit
    // are printed on it.
    return std::max<int>(1, int(pezzi.size()));
}

namespace {

constexpr int SmallestPrintedPoints = 6;

struct Fitted {
    int points;
    QStringList lines;
};

Fitted fitted(plat::Canvas &canvas, const QString &text, int room, bool moreLines)
{
    const int was = canvas.font().size;
    // A text that fits is returned untouched, with its outer blanks; only one that is too wide is
    // trimmed before its size is sought.
    if (canvas.textWidth(text) <= room)
        return {was, {text}};
    const QString t = text.trimmed();
    int points = plat::pointsToFit(canvas, t, room);
    // One line is kept when the size found is readable, when it is no smaller than the caller's,
    // or when more lines are not allowed. From 10 points, a text needing 5 is broken into lines at
    // 6 if moreLines is set, and otherwise printed on one line at 5.
    if (points >= SmallestPrintedPoints || points >= was || !moreLines)
        return {points, {t}};
    canvas.setFontSize(SmallestPrintedPoints);
    Fitted f{SmallestPrintedPoints, plat::brokenLines(canvas, t, room)};
    canvas.setFontSize(was);
    return f;
}

} // namespace

int wholeText(plat::Canvas &canvas, int x, int y, const QString &text, int room, bool right, bool moreLines)
{
    const Fitted f = fitted(canvas, text, room, moreLines);
    const int was = canvas.font().size;
    canvas.setFontSize(f.points);
    const int step = canvas.textHeight(X);
    // Widths are taken while the fitted size is set; the caller's size is back on the canvas
    // before textOnBaseline is called with the smaller one.
    std::vector<int> widths;
    for (const QString &line : f.lines)
        widths.push_back(canvas.textWidth(line));
    canvas.setFontSize(was);
    for (int i = 0; i < int(f.lines.size()); ++i)
        plat::textOnBaseline(canvas, right ? x - widths[size_t(i)] : x, y + i * step, f.lines[i], f.points);
    // Returns only the height added below the first line, so a text on one line gives 0.
    return (int(f.lines.size()) - 1) * step;
}

int wholeTextExtra(plat::Canvas &canvas, const QString &text, int room, bool moreLines)
{
    // Uses the same fitting as wholeText, so with the same font and arguments it tells the extra
    // height before anything is drawn.
    const Fitted f = fitted(canvas, text, room, moreLines);
    if (f.lines.size() <= 1)
        return 0;
    const int was = canvas.font().size;
    canvas.setFontSize(f.points);
    const int step = canvas.textHeight(X);
    canvas.setFontSize(was);
    return (int(f.lines.size()) - 1) * step;
}

int Intestazione(plat::Canvas &canvas, const PageStyle &style, const CompanyHeader &header, int top)
{
    canvas.setFontName(Carattere);
    const int pw = canvas.pageWidth();
    const int q = pw / 4; // the header is centred on the middle of the left half
    int h = pw / 2;

    if (header.isLogo) {
        if (style.setsCompanyLine)
            RigaIntestazione = header.ragione + QLatin1Char(' ') + header.ragion2 +
                               QStringLiteral(" - P.IVA ") + header.piva + QStringLiteral(" - ") +
                               header.address + QLatin1Char(' ') + header.citta;
        setSize(canvas, 10);
        const int y = top - style.logoRaise * canvas.textHeight(X);
        // The box is twice as wide as high: for a page 2000 wide, h goes from 1000 to 834, l is
        // 417, and the box runs from 83 to 916 around the centre 500.
        h -= h / 6;
        const int l = h / 2;
        // A QRect made from two points includes both corners, hence the 1 taken off.
        const QRect box(QPoint(q - l, y), QPoint(q + l - 1, y + l - 1));
        // The box is cleared to white first, so a missing logo leaves it empty.
        const plat::CanvasBrush was = canvas.brush();
        canvas.setBrush(plat::CanvasBrush{Qt::white, Qt::SolidPattern});
        canvas.fillRect(box);
        canvas.setBrush(was);
        if (!header.logo.isNull())
            canvas.stretchDraw(box, header.logo);
        return y + l;
    }

    if (style.setsCompanyLine)
        RigaIntestazione.clear();
    int y = top;
    setSize(canvas, style.headerFirstLineSize, true);
    const int thFirst = canvas.textHeight(X);
    centredText(canvas, q, y, header.ragione);
    y += thFirst;

    setSize(canvas, 10);
    centredText(canvas, q, y, header.ragion2);
    // The second line also advances by the height of the larger first line, though it is printed
    // at 10 points.
    y += thFirst;

    const int th10 = canvas.textHeight(X);
    centredText(canvas, q, y, header.address);
    y += th10;
    centredText(canvas, q, y, header.citta);
    y += th10;

    const QString tax = header.rigaPIva + header.rigaCfRea;
    // The width is measured at 10 points against three eighths of the page: on a page 2000 wide, a
    // tax line over 750 is printed at 8 points, a shorter one at 9.
    setSize(canvas, canvas.textWidth(tax) > q + q / 2 ? 8 : 9);
    centredText(canvas, q, y, tax);
    y += th10;

    setSize(canvas, 9);
    // An empty line takes no height, so what follows the header moves up.
    if (!header.rigaTelFax.isEmpty()) {
        centredText(canvas, q, y, header.rigaTelFax);
        y += th10;
    }
    setSize(canvas, 8);
    if (!header.rigaWeb.isEmpty()) {
        centredText(canvas, q, y, header.rigaWeb);
        y += th10;
    }
    setSize(canvas, 10);
    return y + th10;
}

int PrintIntestazione(TFConfig *config, plat::Canvas &canvas, int top)
{
    // One style serves both calls, so the source of the texts and their drawing agree.
    const PageStyle style = PageStyle::printer();
    return Intestazione(canvas, style, companyHeader(config, style), top);
}

void fieldBox(plat::Canvas &canvas, const PageStyle &style, int left, int right, int y,
              const QString &caption, const QString &value)
{
    const KeepFont keep(canvas);
    setSize(canvas, 10);
    const int th = canvas.textHeight(X);
    canvas.roundRect(left, y - 5, right, y + 2 * th, style.boxCorner, style.boxCorner);
    setSize(canvas, 6);
    canvas.textOut(left + 10, y, caption.toUpper());
    // Without a value only the frame and the caption are drawn, which totalBox relies on to add
    // its own value in another font.
    if (!value.isEmpty()) {
        setSize(canvas, 10);
        // A long value in a smaller type, never over the box's edge and caption.
        wholeText(canvas, right - 10, y + th - 5, value, right - left - 20, true, false);
    }
}

void pageNumberBox(plat::Canvas &canvas, const PageStyle &style, int left, int right, int y, int page)
{
    fieldBox(canvas, style, left, right, y, style.pageCaption, QString::number(page));
}

void totalBox(plat::Canvas &canvas, const PageStyle &style, int left, int right, int y,
              const QString &caption, const QString &value, bool lastPage, const plat::CanvasFont &valueFont)
{
    fieldBox(canvas, style, left, right, y, caption);
    const KeepFont keep(canvas);
    // The height is taken at 10 points, as in fieldBox, so the value keeps its place in the box
    // whatever the size of valueFont.
    setSize(canvas, 10);
    const int th = canvas.textHeight(X);
    canvas.setFontSize(valueFont.size);
    canvas.setBold(valueFont.bold);
    canvas.setItalic(valueFont.italic);
    // Totals are known on the last page; the earlier ones show that the document continues.
    rightText(canvas, right, y + th - 5, lastPage ? value : QStringLiteral("SEGUE"));
}

void columnBox(plat::Canvas &canvas, const PageStyle &style, int left, int right, int captionY, int bottom,
               const QString &caption, int captionPoints)
{
    const KeepFont keep(canvas);
    canvas.roundRect(left, captionY - style.columnTopAbove, right, bottom, style.columnCorner,
                     style.columnCorner);
    setSize(canvas, captionPoints);
    centredText(canvas, left + (right - left) / 2, captionY, caption);
}

int AskCopie()
{
    const plat::IniFile ini(PathProgramma + QStringLiteral("Dati.ini"));
    QString value =
        QString::number(ini.readInteger(QStringLiteral("GENERALI"), QStringLiteral("NUMCOPIE"), 1));
    // Cancelling returns 0, which StampaDocumento takes as a request not to print.
    if (!plat::dialogs().input(QStringLiteral("Stampa Documento"), QStringLiteral("Numero Copie"), value))
        return 0;
    bool whole = false;
    int copies = value.trimmed().toInt(&whole);
    // Text that is not a whole number counts as one copy, and more than five become five: "abc"
    // gives 1 and "12" gives 5.
    if (!whole)
        copies = 1;
    if (copies > 5)
        copies = 5;
    plat::IniBatch ricorda(ini.path());
    ricorda.writeInteger(QStringLiteral("GENERALI"), QStringLiteral("NUMCOPIE"), copies);
    try {
        if (FDB)
            ricorda.save(FDB->Database, QStringLiteral("numero di copie"));
    } catch (const db::DbError &e) {
        // The print goes on with the copies asked; only the proposal next time is lost.
        plat::dialogs().error(QStringLiteral("Il numero di copie non è stato salvato.\r") + e.message());
    }
    return copies;
}

std::optional<plat::PrintDestination> SceltaStampante()
{
    // The dialog appears only when the configuration asks for it; its choice becomes the current
    // destination, which the last line then returns.
    if (FConfig && FConfig->cstampante->isChecked()) {
        plat::Dialogs &d = plat::dialogs();
        if (!d.printDialog())
            return std::nullopt;
        // An output file name in the dialog means a PDF; without one the job goes to the named
        // print queue.
        plat::PrintJob::setCurrent(d.outputFileName().isEmpty()
                                       ? plat::PrintDestination::queue(d.printerName())
                                       : plat::PrintDestination::pdf(d.outputFileName()));
    }
    return StampanteCorrente();
}

std::optional<plat::PrintDestination> StampanteCorrente()
{
    return plat::PrintJob::currentOrPdf();
}

std::optional<plat::PrintDestination> StampanteImpostata()
{
    // A valid destination is used without asking; only without one does the choice above take
    // over.
    const plat::PrintDestination corrente = plat::PrintJob::current();
    if (corrente.isValid())
        return corrente;
    return SceltaStampante();
}

bool EseguiStampa(const plat::PrintDestination &destination, int copies, const QString &documentName,
                  const std::function<void(plat::Canvas &)> &drawCopy)
{
    plat::PrintJob job(destination, documentName);
    // Failures reported by the job and exceptions from the drawing are both shown here, so a
    // caller that gets false need not show its own error.
    try {
        if (job.run(copies, drawCopy))
            return true;
        plat::dialogs().error(job.errorText());
    } catch (const std::exception &e) {
        plat::dialogs().error(QStringLiteral("Errore durante la stampa: ") + QString::fromUtf8(e.what()));
    }
    return false;
}

bool StampaDocumento(const QString &documentName, bool askCopies,
                     const std::function<void(plat::Canvas &)> &drawCopy)
{
    // The printer is settled before the copies are asked, so cancelling its dialog also skips that
    // question.
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return false;
    const int copies = askCopies ? AskCopie() : 1;
    if (copies <= 0)
        return false;
    return EseguiStampa(*dest, copies, documentName, drawCopy);
}
