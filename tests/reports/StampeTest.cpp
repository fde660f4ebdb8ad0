// The print menu: its controls and defaults, the option handlers, the address books printed to
// PDF and read back with pdftotext, the "CF" sheet read back with Python's csv, and the VAT
// register buttons.

#include "reports/stampe/Stampe.h"
#include "../foundation/Golden.h"
#include "../platform/PdfColumns.h"
#include "PageText.h"
#include "StampeFixture.h"
#include "foundation/startup/Config.h"
#include "platform/ListPreview.h"
#include "platform/RecordingCanvas.h"
#include "platform/Tasti.h"
#include "reports/stampe/Rubrica.h"

#include "db/Query.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Adds two ways of reading the output back: the words of a PDF printed through the preview, and
// the rows of an exported sheet as Python sees them.
class StampeTest : public StampeFixture {
  protected:
    // Runs `azione`, printing from the preview it opens; returns the words of the PDF.
    std::vector<std::vector<PdfWord>> stampaDaAnteprima(const std::function<void()> &azione, QString *titolo = nullptr)
    {
        const QString file = dir.file(QStringLiteral("anteprima.pdf"));
        // A file left by an earlier call in the same test would satisfy the exists() check below
        // even if nothing was printed now.
        QFile::remove(file);
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(file));
        bool aperta = false;
        // Queued before the action starts, because the preview is modal: azione() comes back only
        // when it is closed, so the click has to come from the preview's own event loop.
        QTimer::singleShot(0, [&] {
            // If some other window, or none, is in front, the lambda gives up and aperta stays
            // false, which fails the test after the action.
            auto *p = qobject_cast<plat::ListPreview *>(QApplication::activeModalWidget());
            if (!p)
                return;
            aperta = true;
            if (titolo)
                *titolo = p->windowTitle();
            if (auto *stampa = p->findChild<QPushButton *>(QStringLiteral("bprint")))
                stampa->click();
            // Closing the preview is what lets azione() return.
            p->close();
        });
        azione();
        EXPECT_TRUE(aperta);
        EXPECT_TRUE(QFile::exists(file));
        return pdfWords(file);
    }

    // Returns one text per row, in Python's list notation. The file is read with its line ends
    // untouched: a line feed without its carriage return stops the script. The split drops the
    // piece after the last CR LF, so the last row must be closed by one too or it would be
    // missing. Quotes get no special meaning, so they would appear in the fields as they are.
    static QStringList csv(const QString &file)
    {
        const peers::Result r = peers::python(QStringLiteral(R"py(
import csv, sys
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    raw = f.read()
assert '\n' not in raw.replace('\r\n', ''), 'bare line feed'
for row in csv.reader(raw.split('\r\n')[:-1], delimiter='\t', quoting=csv.QUOTE_NONE):
    print(repr(row))
)py"),
                                              {file});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Removes just the empty piece after the final newline; an empty row of the sheet would be
        // printed as [] and kept.
        return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(StampeTest, ControlsStartWithTheirDefaults)
{
    TFStampe f(&FDB->Database);
    EXPECT_EQ(f.windowTitle(), "Stampe");
    EXPECT_EQ(f.size(), QSize(750, 567));
    // In each group the button with id 0 is the default choice.
    for (QButtonGroup *g : {f.radioclifor, f.b2or, f.cford, f.racqvnd, f.b3or, f.ArtOrd, f.bor, f.ccatalogo})
        EXPECT_EQ(g->checkedId(), 0) << g->objectName().toStdString();
    // The state expected of one check box: ticked or not, and whether the user can change it.
    struct Casella {
        QCheckBox *c;
        bool acceso, abilitato;
    };
    // f1, c2 and ctuttif start ticked but locked. ctuttif is freed by the orders by supplier and
    // by category, as OptionHandlers checks.
    for (const Casella &k : {Casella{f.f1, true, false}, {f.f2, true, true}, {f.f3, true, true},
                             {f.f4, true, true}, {f.f5, false, true}, {f.f6, false, true}, {f.f7, false, true},
                             {f.f8, false, true}, {f.a1, true, true}, {f.a2, true, true}, {f.a3, true, true},
                             {f.a4, true, true}, {f.a5, true, true}, {f.a6, true, true}, {f.IncNaR, false, true},
                             {f.c2, true, false}, {f.c3, true, true}, {f.c4, false, true}, {f.c7, false, true},
                             {f.c8, false, true}, {f.c9, false, true}, {f.c10, false, true},
                             {f.ctuttif, true, false}}) {
        EXPECT_EQ(k.c->isChecked(), k.acceso) << k.c->objectName().toStdString();
        EXPECT_EQ(k.c->isEnabled(), k.abilitato) << k.c->objectName().toStdString();
    }
    EXPECT_TRUE(f.r1->isChecked());
    EXPECT_TRUE(f.ll1->isChecked());
    EXPECT_FALSE(f.dbfornitori->isEnabled());
    EXPECT_EQ(f.ctuttif->text(), "Tutti i fornitori");
    EXPECT_EQ(f.RxSpeedButton3->toolTip(), "Esporta l'archivio in un file Excel");
    EXPECT_EQ(f.b1->toolTip(), "Esporta gli articoli in un file ");

    // Shown before the next two checks: in a hidden window isVisible() is false for every child,
    // and the start date is set at showing, to 1 January of the clock's year.
    f.show();
    EXPECT_FALSE(f.PCatFor->isVisible());
    EXPECT_EQ(f.dei->text(), "01/01/2026");
    f.hide();
}

// One letter, one control, in the whole window: each letter the menu shows is shown by one control
// (in view or not), none shows a letter without its text, and Alt with a letter, pressed from
// "Uscita" where the menu opens, acts on that control alone: a check box is ticked, a box of
// options takes the focus to its chosen option and changes no choice. The letters stay when the
// supplier list comes into view.
TEST_F(StampeTest, EachLetterIsOneControlOfTheWindow)
{
    TFStampe f(&FDB->Database);
    f.show();
    f.activateWindow();
    // Qt delivers Alt shortcuts only in the active window, so the keys below would be lost if the
    // test went on too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // A control that shows a letter, with its full text. For a label this is the label itself, not
    // the control it stands for.
    struct Segno {
        QWidget *w;
        QString testo;
    };
    // Collects the controls under each letter, hidden ones included, since findChildren() does not
    // look at visibility. A list per letter is needed to see clashes. A label counts only when it
    // has a buddy, because without one Qt gives its letter no effect.
    const auto leggi = [&f] {
        QMap<QChar, QList<Segno>> per;
        for (QAbstractButton *b : f.findChildren<QAbstractButton *>())
            if (const QChar c = plat::Acceleratore(b->text()); !c.isNull())
                per[c] << Segno{b, b->text()};
        for (QGroupBox *g : f.findChildren<QGroupBox *>())
            if (const QChar c = plat::Acceleratore(g->title()); !c.isNull())
                per[c] << Segno{g, g->title()};
        for (QLabel *l : f.findChildren<QLabel *>())
            if (const QChar c = plat::Acceleratore(l->text()); !c.isNull() && l->buddy())
                per[c] << Segno{l, l->text()};
        return per;
    };
    // A snapshot of all choices, one digit for each checkable button in the order of
    // findChildren(). Two snapshots can be compared as long as no button is added or removed in
    // between.
    const auto scelte = [&f] {
        QString s;
        for (QAbstractButton *b : f.findChildren<QAbstractButton *>())
            if (b->isCheckable())
                s += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    const QMap<QChar, QList<Segno>> lettere = leggi();
    // Keeps the loops below from passing with little or nothing to go through.
    EXPECT_GE(lettere.size(), 30);
    for (auto i = lettere.cbegin(); i != lettere.cend(); ++i) {
        QStringList chi;
        for (const Segno &s : *i) {
            chi << s.testo;
            // Takes out the letter's mark and sees what is left: "&Uscita" leaves "Uscita", while
            // a text made only of "(&K)" leaves nothing and fails.
            QString senza = s.testo;
            senza.remove(
                QRegularExpression(QStringLiteral("\\(&.\\)|&"))); // a letter with no text of its own
            EXPECT_FALSE(senza.trimmed().isEmpty()) << s.w->objectName().toStdString();
        }
        EXPECT_EQ(i->size(), 1) << QString(i.key()).toStdString() << ": "
                                << chi.join(QStringLiteral(", ")).toStdString();
    }

    // Presses each letter in turn and compares the choices before and after.
    for (auto i = lettere.cbegin(); i != lettere.cend(); ++i) {
        QWidget *w = i->first().w;
        if (qobject_cast<QToolButton *>(w))
            continue; // prints, exports, leaves
        SCOPED_TRACE(i->first().testo.toStdString());
        // Every letter starts from the same place, so focus found inside a box of options can only
        // have been moved there by the key.
        f.BUscita->setFocus();
        const QString prima = scelte();
        QTest::keyClick(f.BUscita, Qt::Key(i.key().unicode()), Qt::AltModifier);
        // A check box pressed by its letter is clicked once its press has been shown.
        const QList<QAbstractButton *> pulsanti = f.findChildren<QAbstractButton *>();
        // WaitForMoreEvents sleeps until the timer that releases the button instead of spinning.
        // When no button is down the loop is skipped.
        while (
            std::any_of(pulsanti.cbegin(), pulsanti.cend(), [](QAbstractButton *b) { return b->isDown(); }))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        QWidget *fuoco = QApplication::focusWidget();
        if (auto *g = qobject_cast<QGroupBox *>(w)) {
            EXPECT_TRUE(fuoco && g->isAncestorOf(fuoco)) << (fuoco ? fuoco->objectName().toStdString() : "-");
            EXPECT_EQ(scelte(), prima) << "a choice changed";
        } else if (auto *c = qobject_cast<QCheckBox *>(w); c || qobject_cast<QLabel *>(w)) {
            // A label passes its letter on to its buddy, which here has to be a check box.
            if (!c)
                c = qobject_cast<QCheckBox *>(static_cast<QLabel *>(w)->buddy());
            ASSERT_NE(c, nullptr);
            // The expected snapshot is the old one with a single digit turned over. n must advance
            // exactly as scelte() does, over checkable buttons only, or the wrong digit would be
            // changed.
            QString atteso = prima;
            int n = 0;
            for (QAbstractButton *b : f.findChildren<QAbstractButton *>()) {
                if (!b->isCheckable())
                    continue;
                if (b == c)
                    atteso[n] = atteso[n] == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
                ++n;
            }
            EXPECT_EQ(scelte(), atteso);
            c->click(); // back as it was
        }
    }

    f.ArtOrd->button(2)->click(); // by supplier: the supplier list comes into view
    QApplication::processEvents();
    QApplication::processEvents();
    const QMap<QChar, QList<Segno>> dopo = leggi();
    for (auto i = dopo.cbegin(); i != dopo.cend(); ++i) {
        EXPECT_EQ(i->size(), 1) << QString(i.key()).toStdString();
        // New letters may appear with the supplier list, but a letter that was there before must
        // still belong to the same control.
        if (lettere.contains(i.key())) {
            EXPECT_EQ(lettere[i.key()].first().w, i->first().w) << QString(i.key()).toStdString();
        }
    }
    f.hide();
}

// Separates being shown from being activated: only the first sets the start date again.
TEST_F(StampeTest, StartDateIsSetOncePerShowing)
{
    TFStampe f(&FDB->Database);
    f.show();
    f.dei->setText(QStringLiteral("01/03/2026"));
    // A message box over the menu and the menu active again: the date stays.
    dialogs.expectInformation();
    plat::dialogs().information(QStringLiteral("x"));
    f.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(f.dei->text(), "01/03/2026");
    f.hide();
    // A new showing drops the typed 01/03/2026 and returns to the first day of the year.
    f.show();
    EXPECT_EQ(f.dei->text(), "01/01/2026");
    f.hide();
}

TEST_F(StampeTest, OptionHandlers)
{
    // These rows fill the lists opened further down, two suppliers and three categories, and are
    // written before the menu is created.
    fornitori();
    categorie();
    TFStampe f(&FDB->Database);
    f.show();

    // Prices with VAT clear and lock the VAT and discount columns; unchecking frees them again.
    f.c7->setChecked(true);
    f.c8->setChecked(true);
    // click() emits clicked as a user's press does; setChecked() would only emit toggled.
    f.c9->click();
    EXPECT_FALSE(f.c7->isChecked());
    EXPECT_FALSE(f.c8->isChecked());
    EXPECT_FALSE(f.c7->isEnabled());
    EXPECT_FALSE(f.c8->isEnabled());
    // Unlocking does not bring the ticks back: c7 and c8 were ticked before the first click and
    // stay empty now.
    f.c9->click();
    EXPECT_TRUE(f.c7->isEnabled());
    EXPECT_TRUE(f.c8->isEnabled());
    EXPECT_FALSE(f.c7->isChecked());

    // The receipts register has no document kind and no credit notes.
    f.IncNaR->setChecked(true);
    // The choice both locks and clears the two boxes.
    f.racqvnd->button(2)->click();
    EXPECT_FALSE(f.IncNaR->isEnabled());
    EXPECT_FALSE(f.a4->isEnabled());
    EXPECT_FALSE(f.IncNaR->isChecked());
    EXPECT_FALSE(f.a4->isChecked());
    // Going back frees them but restores nothing; a4, ticked when the menu opened, is now off.
    f.racqvnd->button(1)->click();
    EXPECT_TRUE(f.IncNaR->isEnabled());
    EXPECT_TRUE(f.a4->isEnabled());
    EXPECT_FALSE(f.IncNaR->isChecked());
    EXPECT_FALSE(f.a4->isChecked());

    // The catalogue choice enables the buttons that make sense for it.
    const struct {
        // The id of the button in ccatalogo, followed by the states expected of b1 and b2.
        int scelta;
        bool esporta, stampa;
    } cataloghi[] = {{1, false, true}, {2, true, false}, {0, true, true}};
    // The order 1, 2, 0 makes each click a real change, since the group starts at 0, and leaves it
    // at its default.
    for (const auto &k : cataloghi) {
        f.ccatalogo->button(k.scelta)->click();
        EXPECT_EQ(f.b1->isEnabled(), k.esporta) << k.scelta;
        EXPECT_EQ(f.b2->isEnabled(), k.stampa) << k.scelta;
    }

    // Supplier and category orders show the list of one or the other.
    f.ArtOrd->button(2)->click();
    EXPECT_TRUE(f.PCatFor->isVisible());
    EXPECT_EQ(f.ctuttif->text(), "Tutti i Fornitori");
    EXPECT_TRUE(f.ctuttif->isEnabled());
    EXPECT_TRUE(f.ctuttif->isChecked());
    // While "all" is ticked the list has no meaning and stays locked; unticking it below opens it.
    EXPECT_FALSE(f.dbfornitori->isEnabled());
    // The list is sorted by name, so Colori Blu comes first although it was added second.
    ASSERT_EQ(f.dbfornitori->count(), 2);
    EXPECT_EQ(f.dbfornitori->itemText(0), "Colori Blu");
    f.ctuttif->click();
    EXPECT_TRUE(f.dbfornitori->isEnabled());
    // Index 1 is Utensili Verdi. What is handed over is its code, "7", as text, and not the index.
    f.dbfornitori->setCurrentIndex(1);
    SceltaArticoli s = f.sceltaArticoli();
    EXPECT_TRUE(s.unoSolo());
    EXPECT_EQ(s.scelto, "7");
    EXPECT_EQ(s.nomeScelto, "Utensili Verdi");

    // Changing the order fills the same list with categories and ticks "all" again, so a supplier
    // picked before cannot be taken for a category.
    f.ArtOrd->button(3)->click();
    EXPECT_EQ(f.ctuttif->text(), "Tutti le Categorie");
    EXPECT_TRUE(f.ctuttif->isChecked());
    ASSERT_EQ(f.dbfornitori->count(), 3);
    EXPECT_EQ(f.dbfornitori->itemText(0), "Giardino");
    // The item's data is the category's NUMREG: Giardino is first by name but has number 3.
    EXPECT_EQ(f.dbfornitori->itemData(0).toString(), "3");

    // An order that needs neither list hides the panel and locks both controls, and the choice
    // must no longer name a single supplier or category.
    f.ArtOrd->button(1)->click();
    EXPECT_FALSE(f.PCatFor->isVisible());
    EXPECT_FALSE(f.ctuttif->isEnabled());
    EXPECT_FALSE(f.dbfornitori->isEnabled());
    EXPECT_FALSE(f.sceltaArticoli().unoSolo());
    f.hide();
}

TEST_F(StampeTest, RegisterButtonsHandTheChoicesOver)
{
    TFStampe f(&FDB->Database);
    f.show();
    f.racqvnd->button(1)->click();
    f.IncNaR->setChecked(true);
    f.a5->setChecked(false);
    f.b3or->button(1)->click();
    f.dei->setText(QStringLiteral("01/07/2026"));
    // Reads the controls as they stand at this moment. tipoDocumento was not touched and keeps its
    // default, while the other four options and the date follow the changes above.
    const SceltaRegistro s = f.sceltaRegistro();
    EXPECT_EQ(s.registro, SceltaRegistro::Fatture);
    EXPECT_TRUE(s.includiNaR);
    EXPECT_FALSE(s.riepiloghiIva);
    EXPECT_TRUE(s.tipoDocumento);
    EXPECT_TRUE(s.orizzontale);
    EXPECT_EQ(s.dal, "01/07/2026");
    // "Stampa" reaches the register's printer choice and "Esporta" its "AV" sheet; both left
    // here by Cancel.
    FConfig->cstampante->setChecked(true);
    // The answers are queued in the order of the two clicks, printer first and file second.
    // pending() at 0 then shows that both dialogs were really opened.
    dialogs.expectPrint(false).expectCancel(plat::DialogKind::SaveFile);
    f.RxSpeedButton2->click();
    f.RxSpeedButton4->click();
    EXPECT_EQ(dialogs.pending(), 0);
    f.hide();
}

TEST_F(StampeTest, CustomerAddressBookGolden)
{
    clienti();
    TFStampe f(&FDB->Database);
    f.show();
    // These four are off by default; with them all of f1 to f8 are ticked and every column is
    // printed.
    for (QCheckBox *c : {f.f5, f.f6, f.f7, f.f8})
        c->setChecked(true);
    QString titolo;
    // The click opens the preview, and the helper prints from there and closes it.
    const auto pagine = stampaDaAnteprima([&] { f.RxSpeedButton1->click(); }, &titolo);
    EXPECT_EQ(titolo, "ARCHIVIO CLIENTI");
    ASSERT_EQ(pagine.size(), 1u);
    // The golden file holds the layout of the whole page; the checks after it name the details
    // that matter, so a failure there can be read without comparing files.
    expectGolden(QStringLiteral("reports/golden/rubrica-clienti.txt"), pdfBoxesText(pagine));
    const QString testo = pageText(pagine[0]);
    EXPECT_TRUE(testo.contains("15 Dicembre 2026"));
    // CAP, town and province are joined into one text.
    EXPECT_TRUE(testo.contains("20121 - Milano (MI)"));
    EXPECT_TRUE(testo.contains("Banca Uno/01234/05678")); // whole in its column
    EXPECT_TRUE(testo.contains("- 1 -"));
    f.hide();
}

TEST_F(StampeTest, SupplierAddressBookByTownGolden)
{
    fornitori();
    TFStampe f(&FDB->Database);
    f.show();
    // Button 1 of these three groups picks the suppliers, the order by town and landscape. Taking
    // the tick off f4 removes the telephones, so 011 5 must not be found on the page.
    f.radioclifor->button(1)->click();
    f.cford->button(1)->click();
    f.b2or->button(1)->click();
    f.f4->setChecked(false);
    f.f6->setChecked(true);
    const auto pagine = stampaDaAnteprima([&] { f.RxSpeedButton1->click(); });
    ASSERT_EQ(pagine.size(), 1u);
    expectGolden(QStringLiteral("reports/golden/rubrica-fornitori.txt"), pdfBoxesText(pagine));
    const QString testo = pageText(pagine[0]);
    EXPECT_TRUE(testo.contains("ARCHIVIO FORNITORI"));
    EXPECT_TRUE(testo.contains("01234 - Torino")); // four digits padded
    EXPECT_LT(testo.indexOf("Bologna"), testo.indexOf("Torino")); // by town
    EXPECT_FALSE(testo.contains("011 5"));
    // Landscape: the page is wider than high.
    const peers::Result info = peers::run(QStringLiteral("pdfinfo"), {dir.file(QStringLiteral("anteprima.pdf"))});
    // An A4 page on its side, in points. Two spellings are accepted because pdfinfo may print the
    // size rounded or with decimals.
    EXPECT_TRUE(QString::fromUtf8(info.out).contains(QStringLiteral("842 x 595")) ||
                QString::fromUtf8(info.out).contains(QStringLiteral("841.89 x 595.276")))
        << info.out.toStdString();
    f.hide();
}

TEST_F(StampeTest, AddressBookWithTheNameOnlyAndManyPages)
{
    // The numbers are padded to three digits so that the order by name is also the order by
    // number; without padding "Cliente 10" would come before "Cliente 2".
    for (int i = 1; i <= 150; ++i)
        aggiungi("CLIENTI", {{"CODICE", QString::number(i)}, {"NOME", QStringLiteral("Cliente %1").arg(i, 3, 10, QLatin1Char('0'))}});
    SceltaRubrica s;
    // With these three off only the name is left, since the remaining columns are off by default.
    s.indirizzo = s.citta = s.telefoni = false;
    db::Query q(&FDB->Database);
    db::Table righe(&FDB->Database);
    ApriRubrica(s, q, righe);
    plat::RecordingCanvas rec;
    const int n = DisegnaRubrica(rec, righe, s, ditta(), QDate(2026, 12, 15));
    // The routine returns the number of pages it drew. At least two are needed for the checks on
    // later pages to mean anything.
    ASSERT_GE(n, 2);
    ASSERT_EQ(int(rec.pages().size()), n);
    // The width between margins of 50 on either side.
    const int W = rec.pageWidth() - 100;
    // Whole-number division comes first: a height of 1150 gives 11 * 97 = 1067, not 1115. Writing
    // it the other way round would move the limit.
    const int B = rec.pageHeight() / 100 * 97;
    QStringList nomi;
    for (int p = 0; p < n; ++p) {
        const plat::RecordedPage &pg = rec.pages()[size_t(p)];
        // The caption box spans the whole width: the name has every weight.
        const plat::RecordedText *cap = pg.find(QStringLiteral("Ragione Sociale"));
        ASSERT_NE(cap, nullptr) << p;
        bool box = false;
        for (const plat::RecordedShape &sh : pg.shapes)
            if (sh.kind == plat::RecordedShape::Kind::Rectangle && sh.rect.left() == 50 &&
                sh.rect.width() >= W - 10)
                box = true;
        EXPECT_TRUE(box) << p;
        const plat::RecordedText *num = pg.find(QStringLiteral("- %1 -").arg(p + 1));
        ASSERT_NE(num, nullptr) << p;
        // B divides the page: the page number lies below it, and each row must end above it, as
        // checked further down.
        EXPECT_GT(num->y, B);
        // Rows are one body height plus 7 apart on every page.
        std::vector<int> ys;
        for (const plat::RecordedText &t : pg.texts)
            if (t.text.startsWith(QStringLiteral("Cliente "))) {
                ys.push_back(t.y);
                nomi << t.text;
                EXPECT_EQ(t.font.size, 8);
                EXPECT_LT(t.y + t.height, B);
            }
        // Each step is compared with the first one of the same page, so no fixed row height is
        // written here.
        for (size_t i = 1; i < ys.size(); ++i)
            EXPECT_EQ(ys[i] - ys[i - 1], ys[1] - ys[0]);
        if (p > 0) {
            // Later pages begin straight with the captions. The first is left out because the
            // company and the title stand above them there.
            EXPECT_EQ(cap->y, 100);
        }
    }
    ASSERT_EQ(nomi.size(), 150);
    // The space at the end belongs to the text: a customer's name is joined to CLIENT1 with a
    // space, and here CLIENT1 is blank.
    EXPECT_EQ(nomi.first(), "Cliente 001 ");
    EXPECT_EQ(nomi.last(), "Cliente 150 ");
}

// A name longer than its column is printed whole on the lines under the first, inside the column,
// and the next row starts under its last line.
TEST_F(StampeTest, ALongNameTakesMoreLinesInItsColumn)
{
    clienti();
    SceltaRubrica s;
    db::Query q(&FDB->Database);
    db::Table righe(&FDB->Database);
    ApriRubrica(s, q, righe);
    QString nome;
    // Takes the name from the opened rows and not from the fixture, as this is the text the
    // drawing receives.
    for (righe.first(); !righe.eof(); righe.next())
        if (righe.fieldByName("CODICE").asString() == QLatin1String("3"))
            nome = righe.fieldByName("NOME").asString();
    ASSERT_TRUE(nome.startsWith(QStringLiteral("Azienda Agricola dal nome lunghissimo")));
    plat::RecordingCanvas rec;
    DisegnaRubrica(rec, righe, s, ditta(), QDate(2026, 12, 15));
    const int unita = (rec.pageWidth() - 100) / 15;
    const auto &testi = rec.pages()[0].texts;
    size_t i = 0;
    while (i < testi.size() && !testi[i].text.startsWith(QStringLiteral("Azienda Agricola")))
        ++i;
    ASSERT_LT(i, testi.size());
    // Its lines, drawn one under the other at the column's left.
    QString letto;
    int fine = 0;
    // Follows the pieces of one cell: same left edge, each starting at or below the end of the one
    // before. The next cell of the row has another x and ends the loop. At the end, fine is the
    // bottom of the name's last line.
    for (size_t j = i; j < testi.size() && testi[j].x == testi[i].x && testi[j].y >= fine; ++j) {
        EXPECT_LE(testi[j].x + testi[j].width, 50 + 6 * unita - 10) << testi[j].text.toStdString();
        letto += testi[j].text;
        fine = testi[j].y + testi[j].height;
    }
    // Spaces are dropped on both sides, because the one at a line break may not be drawn.
    EXPECT_EQ(letto.remove(QLatin1Char(' ')), QString(nome).remove(QLatin1Char(' ')));
    const plat::RecordedPage &pg = rec.pages()[0];
    ASSERT_TRUE(pg.find(QStringLiteral("Bianchi Anna ")));
    // Bianchi is the next row in the order by name, so it must start at or below the end of the
    // long one.
    EXPECT_GE(pg.find(QStringLiteral("Bianchi Anna "))->y, fine);
}

// The address book of many customers printed portrait with every field, as the owner prints it
// to look a customer up: every name, address, town, telephone, e-mail, VAT number, payment and
// bank read back whole in its own column on every page (the VAT number in one smaller type, an
// e-mail too wide for its column on a second line), nothing printed over its neighbour.
TEST_F(StampeTest, EveryFieldOfTheAddressBookIsPrintedWhole)
{
    const QStringList cognomi = {QStringLiteral("Bianchi"), QStringLiteral("Esposito"),
                                 QStringLiteral("D'Angelo"), QStringLiteral("Colombo"),
                                 QStringLiteral("Romano")};
    const QStringList nomi = {QStringLiteral("Anna"), QStringLiteral("Giorgio"), QStringLiteral("Niccolò"),
                              QStringLiteral("Franca")};
    const QStringList forme = {QStringLiteral(""), QStringLiteral(" S.r.l."), QStringLiteral(" & C. S.a.s."),
                               QStringLiteral(" & Figli S.n.c.")};
    std::vector<QStringList> attesi(8); // by column: what each row shows
    for (int i = 0; i < 60; ++i) {
        // Surname, first name and company form change at different paces to mix short and long
        // names: row 7 gives "D'Angelo Franca S.r.l.".
        const QString cognome = cognomi[i % 5], nome = nomi[i % 4] + forme[(i / 5) % 4];
        const QString codice = QString::number(i + 1);
        // A different number of eleven digits for each row, so each one has to be found by itself:
        // row 0 has 43741581411 and row 1 has 43741589330.
        const QString piva = QStringLiteral("%1").arg(43741581411LL + 7919LL * i, 11, 10, QLatin1Char('0'));
        // Every third row gets a long address, to force the second line. The apostrophe is taken
        // out of the surname: row 12 has amministrazione.13@ferr-dangelo.it.
        const QString email = i % 3 ? QStringLiteral("cliente%1@example.it").arg(i + 1)
                                    : QStringLiteral("amministrazione.%1@ferr-%2.it")
                                          .arg(i + 1)
                                          .arg(cognome.toLower().remove(QLatin1Char('\'')));
        aggiungi("CLIENTI", {{"CODICE", codice},
                             {"NOME", cognome + QLatin1Char(' ') + nome},
                             {"CLIENT1", QString()},
                             {"ADDRESS", QStringLiteral("Via Giuseppe Garibaldi, %1").arg(i + 10)},
                             {"CAP", QStringLiteral("59402")},
                             {"CITTA", QStringLiteral("Reggio nell'Emilia")},
                             {"PROV", QStringLiteral("RE")},
                             {"TELEFONO", QStringLiteral("0522 93404%1").arg(i % 10)},
                             {"MOBILE", QStringLiteral("333 123456%1").arg(i % 10)},
                             {"FAX", QStringLiteral("0522 934049")},
                             {"EMAIL", email},
                             {"PIVACF", piva},
                             {"PAGAMENTO", QStringLiteral("RI.BA. 30-60-90 GG D.F.F.M.")},
                             {"BANCA", QStringLiteral("Banca Popolare dell'Emilia Romagna")},
                             {"ABI", QStringLiteral("05387")},
                             {"CAB", QStringLiteral("12800")}});
        // The values as they should read on paper, where several fields share a column. One arg()
        // fills both places of %1: row 3 gives "0522 934043 - 333 1234563 - 0522 934049".
        const QString valori[8] = {cognome + QLatin1Char(' ') + nome,
                                   QStringLiteral("Via Giuseppe Garibaldi, %1").arg(i + 10),
                                   QStringLiteral("59402 - Reggio nell'Emilia (RE)"),
                                   QStringLiteral("0522 93404%1 - 333 123456%1 - 0522 934049").arg(i % 10),
                                   email,
                                   piva,
                                   QStringLiteral("RI.BA. 30-60-90 GG D.F.F.M."),
                                   QStringLiteral("Banca Popolare dell'Emilia Romagna/05387/12800")};
        for (int c = 0; c < 8; ++c)
            attesi[size_t(c)] << valori[c];
    }
    SceltaRubrica s;
    // The seven optional columns, which with the name make the eight that are read back.
    s.indirizzo = s.citta = s.telefoni = s.email = s.piva = s.pagamento = s.banca = true;
    db::Query q(&FDB->Database);
    db::Table righe(&FDB->Database);
    ApriRubrica(s, q, righe);
    const QString file = pdf(QStringLiteral("rubrica"), [&](plat::Canvas &c) {
        return DisegnaRubrica(c, righe, s, ditta(), QDate(2026, 12, 15));
    });
    const auto pagine = pdfWords(file);
    ASSERT_GE(pagine.size(), 2u);
    // The weights 6, 4, 5, 4, 3, 2, 3, 4 of a width of the page less 100, from 50.
    const int larghezza = plat::PrintJob::pageSize(plat::PrintDestination::pdf(file), false).width();
    // 31 is the sum of the eight weights. The division drops the remainder, so the last column may
    // end a little before the margin.
    const int u = (larghezza - 100) / 31;
    std::vector<int> bordi;
    // Running sums of the weights: nine edges for eight columns. With a width of 2100 the unit is
    // 2000 / 31 = 64 and the second column starts at 50 + 6 * 64 = 434.
    for (const int b : {0, 6, 10, 15, 19, 22, 24, 27, 31})
        bordi.push_back(50 + b * u);
    const std::vector<PdfColumn> colonne = pdfColumns(bordi, pdfLeftMargin(file, larghezza));
    std::vector<QString> letti(8); // each column's words on every page, run together
    for (size_t p = 0; p < pagine.size(); ++p) {
        SCOPED_TRACE(p + 1);
        // The captions must be on every page, since the position of the rows is measured from
        // them.
        const PdfWord *testa = findWord(pagine[p], QStringLiteral("Ragione"));
        ASSERT_TRUE(testa);
        const PdfWord *indirizzo = findWord(pagine[p], QStringLiteral("Indirizzo"));
        ASSERT_TRUE(indirizzo);
        // The rows start under the captions' boxes.
        double sotto = testa->yMax;
        // Finds the lowest end of the captions, some of which may take a second line. The start of
        // each word is compared with the first caption and not with the growing limit, so the
        // search cannot creep down into the rows.
        for (const PdfWord &w : pagine[p])
            if (w.yMin < testa->yMax + 2 && w.yMax > sotto)
                sotto = w.yMax;
        // Starts just above the captions, so they are checked along with the rows. Each fault is
        // reported by itself and the test goes on.
        for (const QString &e : columnFaults(pagine[p], colonne, testa->yMin - 0.5))
            ADD_FAILURE() << e.toStdString();
        for (size_t c = 0; c < 8; ++c)
            letti[c] += columnStream(pagine[p], colonne[c], sotto + 0.5);
    }
    // The words of a column were run together, so the expected text loses its spaces too. This is
    // also why a text broken over two lines still counts as whole.
    for (size_t c = 0; c < 8; ++c)
        for (const QString &t : attesi[c])
            EXPECT_TRUE(letti[c].contains(QString(t).remove(QLatin1Char(' '))))
                << "column " << c + 1 << ": \"" << t.toStdString() << "\" not whole";
}

TEST_F(StampeTest, EmptyTableGivesTitleAndHeading)
{
    SceltaRubrica s;
    s.fornitori = true;
    db::Query q(&FDB->Database);
    db::Table righe(&FDB->Database);
    ApriRubrica(s, q, righe);
    plat::RecordingCanvas rec;
    // No rows still make one page, so the owner gets a sheet that says which archive is empty.
    EXPECT_EQ(DisegnaRubrica(rec, righe, s, ditta(), QDate(2026, 12, 15)), 1);
    const plat::RecordedPage &p = rec.pages()[0];
    // The complete list of texts in drawing order: heading, date, title, the four captions of the
    // default choice and the page number. Any extra text would fail.
    EXPECT_EQ(p.textList(), QStringList({"Ferramenta Rossi", "di Mario Rossi & C. s.n.c.", "15 Dicembre 2026",
                                         "ARCHIVIO FORNITORI", "Ragione Sociale", "Indirizzo", "Città",
                                         "Telefono/Cellulare/Fax", "- 1 -"}));
}

TEST_F(StampeTest, CustomerSheetCF)
{
    clienti();
    TFStampe f(&FDB->Database);
    f.show();
    for (QCheckBox *c : {f.f5, f.f6, f.f7, f.f8})
        c->setChecked(true);
    const QString file = dir.file(QStringLiteral("archivio/CF151226.XLS"));
    // The dialog is answered with this path, and the message of success is expected after it.
    dialogs.expectSaveFile(file).expectInformation(
        QStringLiteral("Esportazione dati eseguita con successo."));
    f.RxSpeedButton3->click();
    EXPECT_EQ(dialogs.pending(), 0);
    const QStringList righe = csv(file);
    // Title, a row holding one space, captions and the three customers.
    ASSERT_EQ(righe.size(), 6);
    EXPECT_EQ(righe[0], "['ARCHIVIO CLIENTI 15/12/2026']");
    EXPECT_EQ(righe[1], "[' ']");
    // The caption row ends with a tab, which Python reads as a ninth, empty field; the customer
    // rows have eight.
    EXPECT_EQ(righe[2], "['RAGIONE SOCIALE', 'INDIRIZZO', 'CITTA', 'TEL/CEL/FAX', 'EMAIL', 'PARTITA IVA', "
                        "'PAGAMENTO', 'BANCA/ABI/CAB', '']");
    // Order by name: the long name, Bianchi, Rossi. The payment that looks like a formula is quoted.
    EXPECT_EQ(righe[4], "['Bianchi Anna ', 'Piazza Duomo 3', '02410  - Bergamo', \"'035 22 -  - \", '', '', "
                        "\"'=SOMMA(A1)\", '//']");
    // The telephones get a leading apostrophe like the payment above, and Python shows such a
    // field in double quotes. Unlike the printed page, the sheet leaves out the province and has
    // two spaces before the dash.
    EXPECT_EQ(righe[5],
              "['Rossi Mario Ferramenta', 'Via Roma 1', '20121  - Milano', \"'02 111 - 333 1 - 02 112\", "
              "'rossi@esempio.it', '01234567897', 'Rimessa diretta', 'Banca Uno/01234/05678']");
    f.hide();
}

TEST_F(StampeTest, SupplierSheetWithoutTheBankEndsWithATab)
{
    fornitori();
    TFStampe f(&FDB->Database);
    f.show();
    f.radioclifor->button(1)->click();
    // Takes the address away, so INDIRIZZO is missing from the captions while town and telephones
    // stay.
    f.f2->setChecked(false);
    const QString file = dir.file(QStringLiteral("fornitori.XLS"));
    dialogs.expectSaveFile(file).expectInformation();
    f.RxSpeedButton3->click();
    const QStringList righe = csv(file);
    ASSERT_EQ(righe.size(), 5);
    // Without the bank, the rows of data end with an empty field just as the captions do.
    EXPECT_EQ(righe[2], "['RAGIONE SOCIALE', 'CITTA', 'TEL/CEL/FAX', '']");
    // A supplier with no telephone still gets the two dashes and the apostrophe, and the name has
    // no space at its end as a customer's has.
    EXPECT_EQ(righe[3], "['Colori Blu', '40100  - Bologna', \"' -  - \", '']");
    EXPECT_EQ(righe[4], "['Utensili Verdi', '01234  - Torino', \"'011 5 -  - 011 6\", '']");
    f.hide();
}

TEST_F(StampeTest, CancelledSheetWritesNothing)
{
    clienti();
    TFStampe f(&FDB->Database);
    f.show();
    // The only dialog expected is the save dialog, left by Cancel: no message of success is
    // queued.
    dialogs.expectCancel(plat::DialogKind::SaveFile);
    f.RxSpeedButton3->click();
    EXPECT_EQ(dialogs.pending(), 0);
    // entryList() is empty both for an empty folder and for one that does not exist, so the check
    // does not depend on the folder being there.
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("archivio"))).entryList(QDir::Files).isEmpty());
    f.hide();
}

} // namespace
