// The photo catalogue printed to PDF (texts by pdftotext, photos by pdftoppm renderings) and the
// web catalogue read back with Python's html.parser and PIL.

#include "reports/stampe/Catalogo.h"
#include "../foundation/Golden.h"
#include "../platform/PdfColumns.h"
#include "FileBytes.h"
#include "PageText.h"
#include "StampeFixture.h"
#include "db/Dbf.h"
#include "foundation/shared/Giacenze.h"
#include "platform/RecordingCanvas.h"
#include "reports/stampe/CatalogoWeb.h"
#include "reports/stampe/Stampe.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {

// Stands in for the desktop: keeps the address it was asked to open.
class FakeDesktop : public QObject {
    Q_OBJECT
  public:
    // Addresses in the order they were asked for. The web button test expects just one.
    QList<QUrl> opened;
  public slots:
    // Qt calls this slot by the name given to setUrlHandler, so its name and its single QUrl
    // parameter must stay as they are.
    void open(const QUrl &url) { opened << url; }
};

// Holds a script element, both kinds of bracket, an ampersand, quotes and accented letters.
// Written without escaping it would become a real tag in the page. The accented letters exist in
// code page 1252, which leggiPagina uses to decode the file.
const QString Ostile = QStringLiteral("<script>alert(\"x\")</script> & \"Bob\" perché più");

// Each test starts from the same suppliers, two categories and articles. Articles 1 and 2 are
// moved to the category whose name holds HTML characters, and article 2 also takes the hostile
// description, so the escaping is exercised wherever these texts are printed.
class CatalogoTest : public StampeFixture {
  protected:
    void SetUp() override
    {
        // The base set-up has to come first, because everything below writes into the database
        // behind FDB.
        StampeFixture::SetUp();
        fornitori();
        aggiungi("CATEGOR", {{"NUMREG", "1"}, {"NOME", "Vernici"}});
        aggiungi("CATEGOR", {{"NUMREG", "2"}, {"NOME", "Utensili & <Ferri>"}});
        articoli(true);
        // Opened on the CODICE index, so that findKey looks the articles up by their code.
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        t.open();
        EXPECT_TRUE(t.findKey(QStringLiteral("2")));
        t.edit();
        t.fieldByName(QStringLiteral("DESCRIZION")).setString(Ostile);
        t.fieldByName(QStringLiteral("CATEGORIA")).setString(QStringLiteral("Utensili & <Ferri>"));
        // Stores article 2 before findKey moves the cursor to article 1.
        t.post();
        EXPECT_TRUE(t.findKey(QStringLiteral("1")));
        t.edit();
        t.fieldByName(QStringLiteral("CATEGORIA")).setString(QStringLiteral("Utensili & <Ferri>"));
        t.post();
    }

    // Checks the page with Python: prints the anchors' targets, the pictures' sizes and the texts.
    QStringList leggiPagina(const QString &file)
    {
        // The script's asserts end Python with a non-zero code. Removing the CR LF pairs first
        // means that a line feed still found is a bare one. The parser turns entities back into
        // characters, so the texts come out as a reader sees them. Links starting with # are
        // compared with the id and name anchors, and the other links are opened as images together
        // with the pictures, relative to the page's folder.
        const peers::Result r = peers::python(QStringLiteral(R"py(
import sys, os, html.parser
from PIL import Image
path = sys.argv[1]
raw = open(path, 'rb').read()
assert b'\n' not in raw.replace(b'\r\n', b''), 'bare line feed'
assert raw.endswith(b'</HTML>\r\n')
text = raw.decode('cp1252')
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.hrefs, self.imgs, self.links, self.data, self.tags = set(), [], [], [], [], set()
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags.add(tag)
        if tag == 'a':
            for k in ('id', 'name'):
                if k in a: self.ids.add(a[k])
            h = a.get('href')
            if h and h.startswith('#'): self.hrefs.append(h[1:])
            elif h: self.links.append(h)
        if tag == 'img': self.imgs.append(a['src'])
    def handle_data(self, d):
        if d.strip(): self.data.append(d.strip())
p = P(); p.feed(text); p.close()
missing = [h for h in p.hrefs if h not in p.ids]
print('hrefs', sorted(set(p.hrefs)), 'missing', missing)
print('script' in p.tags)
for src in p.imgs + p.links:
    im = Image.open(os.path.join(os.path.dirname(path), src)); im.load()
    print('img', src, im.format, im.size)
for d in p.data:
    print('text', d)
)py"),
                                              {file});
        // A failed assert or an unreadable image shows up here, with Python's own traceback as the
        // message.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The first entry is the line of link targets, the second tells whether a script element
        // was met, and the img and text lines follow. The callers index the first two, so the
        // order of the prints matters.
        return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Writes the web catalogue as the tests need it. The stocks of 2026 are calculated first, so
    // that the page's stock column has its figures.
    EsitoWeb scrivi(const QString &file, SceltaArticoli s = {})
    {
        CalcolaGiacenze(FDB->Database, false, false, 2026);
        DittaStampe d = ditta();
        // The ampersand checks that the company line is escaped too, and not just the fields read
        // from the database.
        d.rigaRagione = QStringLiteral("Ferramenta Rossi & Figli - Milano");
        return ScriviCatalogoWeb(FDB->Database, s, d, file);
    }
};

TEST_F(CatalogoTest, PhotosPerPageTyped)
{
    // Zero stands for a refused answer. Blanks around the number are accepted, 3 and 9 fall
    // outside the range, and words, an empty text and a decimal number are refused.
    const struct {
        const char *testo;
        int n;
    } casi[] = {{"4", 4}, {" 8 ", 8}, {"6", 6}, {"3", 0}, {"9", 0}, {"quattro", 0}, {"", 0}, {"5.5", 0}};
    for (const auto &k : casi)
        EXPECT_EQ(FotoPerPagina(QString::fromLatin1(k.testo)), k.n) << k.testo;
}

TEST_F(CatalogoTest, FourAndEightPhotosAPage)
{
    for (int n : {4, 8}) {
        SceltaArticoli s;
        const DittaStampe d = ditta();
        // The number of photos is also part of the file name, so the second round does not
        // overwrite the PDF of the first.
        const QString file = pdf(QStringLiteral("catalogo%1").arg(n), [&](plat::Canvas &c) {
            return DisegnaCatalogo(c, FDB->Database, s, d, QDate(2026, 12, 15), n);
        });
        const auto pagine = pdfWords(file);
        expectGolden(QStringLiteral("reports/golden/catalogo-%1.txt").arg(n), pdfBoxesText(pagine));
        // There are five articles: at four a page they fill one page and leave one for the second,
        // while at eight they fit on one.
        EXPECT_EQ(pagine.size(), n == 4 ? 2u : 1u);
        QString testo;
        // The blank keeps the last word of a page from joining the first word of the next.
        for (const auto &p : pagine)
            testo += pageText(p) + QLatin1Char(' ');
        EXPECT_TRUE(testo.contains("CATALOGO 2026"));
        EXPECT_TRUE(testo.contains("Part. IVA 01234567897"));
        EXPECT_TRUE(testo.contains("Prezzo (€)"));
        EXPECT_TRUE(testo.contains("1.234,50"));

        // The photos are drawn: red, blue and green areas on the rendered pages.
        const QString base = dir.file(QStringLiteral("render%1").arg(n));
        // Writes one PNG for each page, with base as the start of the name. Thirty dots an inch
        // are enough to count coloured areas and keep the pixel loop short.
        const peers::Result r = peers::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"),
                                                                          QStringLiteral("-png"), file, base});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Pixels counted for each colour over all the pages of this PDF, since at four a page the
        // articles are spread over two.
        std::map<QString, int> colori;
        for (const QString &png : QDir(dir.path()).entryList({QStringLiteral("render%1*.png").arg(n)})) {
            QImage img(dir.file(png));
            ASSERT_FALSE(img.isNull());
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // One channel must be strong and the other two weak. White paper, with all
                    // three at 255, black text and blended edge pixels therefore count for no
                    // colour.
                    if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                        ++colori["rosso"];
                    else if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
                        ++colori["blu"];
                    else if (c.green() > 200 && c.red() < 60 && c.blue() < 60)
                        ++colori["verde"];
                }
        }
        // Looking up a colour that was never met creates a count of zero, so a missing photo fails
        // the check instead of being passed over.
        for (const char *c : {"rosso", "blu", "verde"})
            EXPECT_GT(colori[c], 20) << c << " " << n;
    }
}

// A description of the column's full hundred characters and a long category stay inside their
// article's frame and the page, every word printed, none over another, at 4 and 8 photos a page.
TEST_F(CatalogoTest, LongDescriptionsStayWholeInsideTheirFrame)
{
    const QString lunga = QStringLiteral("CHIAVE COMBINATA CROMO VANADIO DA 7 MM CON CRICCHETTO REVERSIBILE "
                                         "E SNODO PER OFFICINA PROFESSIONALE"); // 100
    // Guards the premise of the test: a text edited to be shorter would no longer fill the column,
    // and the checks below would prove less.
    ASSERT_EQ(lunga.size(), 100);
    {
        // The inner block ends the table object before the catalogue reads the same data.
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        t.open();
        // Stops the test when the article is missing, so that the edit cannot land on another
        // record.
        ASSERT_TRUE(t.findKey(QStringLiteral("3")));
        t.edit();
        t.fieldByName(QStringLiteral("DESCRIZION")).setString(lunga);
        t.post();
    }
    for (int n : {4, 8}) {
        SCOPED_TRACE(n);
        SceltaArticoli s;
        const DittaStampe d = ditta();
        const QString file = pdf(QStringLiteral("lunghe%1").arg(n), [&](plat::Canvas &c) {
            return DisegnaCatalogo(c, FDB->Database, s, d, QDate(2026, 12, 15), n);
        });
        // Width in printer pixels, which the formula for the right edge takes at 600 to the inch.
        const int larghezza = plat::PrintJob::pageSize(plat::PrintDestination::pdf(file), false).width();
        const double margine = pdfLeftMargin(file, larghezza);
        // The frame runs from 50 pixels to 50 pixels before the page's printable width.
        const double destra = margine + (larghezza - 50) * 72.0 / 600;
        QStringList parole;
        for (const auto &p : pdfWords(file)) {
            for (const PdfWord &w : p) {
                parole << w.text;
                // The slack of 0.2 points is less than two pixels at 600 to the inch, so it covers
                // rounding but not a word that runs over the frame.
                EXPECT_LE(w.xMax, destra + 0.2) << w.text.toStdString();
            }
            // Each overlap becomes a failure of its own without ending the loop, so one run
            // reports them all.
            for (const QString &e : overlappingWords(p))
                ADD_FAILURE() << e.toStdString();
        }
        // The description is compared word by word because it may be wrapped over several lines. A
        // word that is cut or split is not found whole and fails.
        for (const QString &w : lunga.split(QLatin1Char(' ')))
            EXPECT_TRUE(parole.contains(w)) << w.toStdString();
        EXPECT_TRUE(parole.contains(QStringLiteral("interni,"))) << parole.join(' ').toStdString();
    }
}

TEST_F(CatalogoTest, BlocksAndPageTurns)
{
    SceltaArticoli s;
    s.ordine = SceltaArticoli::Codice; // by barcode here, the user codes printed
    plat::RecordingCanvas rec;
    const int n = DisegnaCatalogo(rec, FDB->Database, s, ditta(), QDate(2026, 12, 15), 4);
    EXPECT_EQ(n, 2);
    const int ph = rec.pageHeight();
    // Height of a photo with four to a page: a seventh of the page is set aside and the rest
    // divided by four. A page 7000 high gives (7000 - 1000) / 4 = 1500, and so a photo 2000 wide
    // at the 4 to 3 ratio checked below. The divisions are whole-number ones, so their order
    // affects the result.
    const int H = (ph - ph / 7) / 4;
    // Lowest line for the frames, at 97 hundredths of the page. The division comes first and drops
    // the remainder: both 7000 and 7050 give 70 * 97 = 6790.
    const int B = ph / 100 * 97;
    int pictures = 0, frames = 0;
    QStringList codici;
    for (const plat::RecordedPage &p : rec.pages()) {
        for (const plat::RecordedShape &sh : p.shapes) {
            if (sh.kind == plat::RecordedShape::Kind::Picture) {
                ++pictures;
                EXPECT_EQ(sh.rect.height(), H);
                EXPECT_EQ(sh.rect.width(), H * 4 / 3);
            }
            if (sh.kind == plat::RecordedShape::Kind::Rectangle) {
                ++frames;
                // The frames may pass the limit by ten pixels at most.
                EXPECT_LE(sh.rect.bottom(), B + 10);
            }
        }
        // Picks out the user codes by their look: six characters, a capital first, a digit last,
        // in bold, like MART01. The size is tested first, so front and back are never called on an
        // empty text.
        for (const plat::RecordedText &t : p.texts)
            if (t.text.size() == 6 && t.text.front().isUpper() && t.text.back().isDigit() && t.font.bold)
                codici << t.text;
    }
    EXPECT_EQ(pictures, 3); // three articles have a photo
    EXPECT_EQ(frames, 10);  // two frames for each of the five
    EXPECT_EQ(codici, QStringList({"MART01", "CACC02", "VERN03", "ABET04", "SFUS05"}));
    // An assert, because the next line reads the second page by its index.
    ASSERT_EQ(rec.pages().size(), 2u);
    EXPECT_FALSE(rec.pages()[1].contains(QStringLiteral("CATALOGO 2026")));
}

TEST_F(CatalogoTest, WebPageReadBackByABrowserParser)
{
    const QString file = dir.file(QStringLiteral("web/VORTANO.HTM"));
    QDir().mkpath(dir.file(QStringLiteral("web")));
    const EsitoWeb e = scrivi(file);
    ASSERT_TRUE(e.scritto) << e.errore.toStdString();
    const QStringList r = leggiPagina(file);
    ASSERT_FALSE(r.isEmpty());
    // The targets are printed sorted and without repeats. The empty list after missing means that
    // each link inside the page finds its anchor.
    EXPECT_EQ(r[0], "hrefs ['0', '1', '2'] missing []");
    EXPECT_EQ(r[1], "False"); // no script element
    EXPECT_EQ(r.filter(QStringLiteral("img ")).size(), 6); // three thumbnails and their links
    for (const char *foto : {"foto/P1.bmp", "foto/P2.bmp", "foto/P4.bmp"})
        EXPECT_TRUE(r.contains(QStringLiteral("img %1 BMP (64, 48)").arg(QLatin1String(foto)))) << foto;
    EXPECT_TRUE(r.contains(QStringLiteral("text ") + Ostile));
    EXPECT_TRUE(r.contains(QStringLiteral("text Utensili & <Ferri>")));
    EXPECT_TRUE(r.contains(QStringLiteral("text Catalogo Articoli - Ferramenta Rossi & Figli - Milano")));

    // The page as written, line by line.
    const QByteArray bytes = readAll(file);
    // The bytes are decoded from the code page and the line ends reduced to LF before the golden
    // comparison. The CR LF rule itself has already been checked by leggiPagina.
    QString pagina = db::fromCodepage(bytes.constData(), int(bytes.size()));
    pagina.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    expectGolden(QStringLiteral("reports/golden/catalogo-web.htm"), pagina);
    // The stocks: 5, 2.5 -> 2, 3.5 -> 4, -3 -> 0.
    for (const char *cella : {" ALIGN=RIGHT>5</TD>", " ALIGN=RIGHT>2</TD>", " ALIGN=RIGHT>4</TD>", " ALIGN=RIGHT>0</TD>"})
        EXPECT_TRUE(pagina.contains(QLatin1String(cella))) << cella;
}

TEST_F(CatalogoTest, WebPageWithoutUnitAndEmptyCategory)
{
    // No article is given this category.
    aggiungi("CATEGOR", {{"NUMREG", "3"}, {"NOME", "Giardino"}});
    const QString file = dir.file(QStringLiteral("senza.htm"));
    SceltaArticoli s;
    s.um = false;
    ASSERT_TRUE(scrivi(file, s).scritto);
    // Latin-1 is enough here, because the fragments searched for are plain ASCII.
    const QString pagina = QString::fromLatin1(readAll(file));
    EXPECT_TRUE(pagina.contains(QStringLiteral("WIDTH=20>U.M.</TD>"))); // the heading keeps it
    EXPECT_FALSE(pagina.contains(QStringLiteral(">PZ</TD>")));
    // The category without articles is listed but has no section.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<A href=\"#3\">Giardino</A>")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("id=\"3\"")));
    // Articles without a category: a section with an empty anchor and title.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<A id=\"\" name=\"\"></A><b></b>")));
}

// The photos have to be written before the old page is replaced, or a failure halfway would cost
// the user the page already there. The file filter ends in a star so that it also catches a
// temporary file named after the page.
TEST_F(CatalogoTest, PhotoThatCannotBeWrittenLeavesTheOldPage)
{
    const QString file = dir.file(QStringLiteral("VORTANO.HTM"));
    writeAll(file, "pagina di prima");
    // A folder where the first photo would go.
    QDir().mkpath(dir.file(QStringLiteral("foto/P1.bmp")));
    const EsitoWeb e = scrivi(file);
    EXPECT_FALSE(e.scritto);
    // The message names the photo that failed and not the page, with a carriage return between the
    // text and the path.
    EXPECT_EQ(e.errore, QStringLiteral("ERRORE creazione file\r") + dir.file(QStringLiteral("foto/P1.bmp")));
    EXPECT_EQ(readAll(file), "pagina di prima");
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("VORTANO.HTM*")}, QDir::Files),
              QStringList({"VORTANO.HTM"}));
}

// The page is there but the photo folder is not, so the writer must create the folder itself
// instead of taking the old page as proof that it exists.
TEST_F(CatalogoTest, ExistingPageWithoutItsPhotoFolder)
{
    const QString file = dir.file(QStringLiteral("VORTANO.HTM"));
    writeAll(file, "pagina di prima");
    ASSERT_TRUE(scrivi(file).scritto);
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("foto/P1.bmp"))));
    // The new opening tag shows that the earlier contents were replaced and not added to.
    EXPECT_TRUE(readAll(file).startsWith("<HTML>\r\n"));
}

TEST_F(CatalogoTest, NamesOfThePageAndThePhotos)
{
    EXPECT_EQ(NomePaginaWeb("/a/catalogo"), "/a/catalogo.htm");
    EXPECT_EQ(NomePaginaWeb("/a/VORTANO.HTM"), "/a/VORTANO.HTM");
    // A dot in a folder's name does not count as an extension; just the last part of the path is
    // looked at.
    EXPECT_EQ(NomePaginaWeb("/a.b/catalogo"), "/a.b/catalogo.htm");
    EXPECT_EQ(NomeFoto("12"), "P12.bmp");
    // Both dots and the slash become underscores, so an article code cannot lead out of the photo
    // folder.
    EXPECT_EQ(NomeFoto("../x"), "P___x.bmp");
    // The apostrophe stays as it is, and the ampersands of the new entities are not escaped a
    // second time.
    EXPECT_EQ(TestoHtml("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d'");
}

TEST_F(CatalogoTest, WebButtonWritesAndOpensThePage)
{
    TFStampe f(&FDB->Database);
    f.show();
    // The web catalogue must be selected before b1 is clicked.
    f.ccatalogo->button(2)->click();
    FakeDesktop desktop;
    // From here to unsetUrlHandler, file addresses go to the fake and no browser starts. The
    // handler has to be removed while desktop still exists, as Qt does not own it.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    const QString scelto = dir.file(QStringLiteral("archivio/negozio"));
    // The answer is queued before the click, because the click runs the whole export, dialog
    // included, before it returns.
    dialogs.expectSaveFile(scelto);
    f.b1->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_EQ(desktop.opened.size(), 1);
    // The name was chosen without an extension, so .htm is added by the same rule as in
    // NomePaginaWeb.
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(scelto + QStringLiteral(".htm")));
    // The photos go into a foto folder beside the chosen page.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("archivio/foto/P4.bmp"))));
    const auto &shown = dialogs.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, "VORTANO.HTM");
    EXPECT_EQ(shown[0].detail, "HTM Formato Pagina WEB|*.HTM");
    f.hide();
}

TEST_F(CatalogoTest, CatalogueButtonAsksForThePhotosAPage)
{
    TFStampe f(&FDB->Database);
    f.show();
    // Button 1 selects the printed catalogue, whose b2 click asks for the number of photos.
    f.ccatalogo->button(1)->click();
    // A refused number: nothing printed, no message.
    dialogs.expectInput(QStringLiteral("N.ro Foto per Pagina"), QStringLiteral("12"));
    f.b2->click();
    // Nothing left pending proves that the question was really asked and the queued answer used.
    EXPECT_EQ(dialogs.pending(), 0);
    // Leaving the question without an answer is the second way out, and it must end as quietly as
    // a refused number.
    dialogs.expectCancel(plat::DialogKind::Input);
    f.b2->click();
    EXPECT_EQ(dialogs.pending(), 0);
    f.hide();
}

} // namespace

#include "CatalogoTest.moc"
