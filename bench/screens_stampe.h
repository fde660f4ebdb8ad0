/*
 * Fills the list of benchmark cases for the prints, the editors and some other screens opened from
 * the main window. A case is a bundle of callables and limits: steps that lead to a screen, the
 * timed action, the screen whose painting is awaited, answers for the dialogs, and two functions
 * giving figures, one read from the program and one from SQLite. The two sides use the same labels
 * for the figures they have in common. Printed and exported files pass through one folder,
 * bench-out: a dialog answer names the file there, and the case's read function opens that same
 * name afterwards.
 */
#pragma once

// The cases of bench_screens reached from STAMPE (previews, prints to a PDF file, the web
// catalogue), from VENDITA (the editors) and the other buttons of the main window.

#include "screens_case.h"

#include "foundation/startup/ConfigGlobals.h"
#include "platform/ListPreview.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

namespace bench::screens {

// Where the child writes what a print or an export puts out.
inline QString outFile(const QString &name)
{
    // PathProgramma is joined without a separator, so it has to end with a slash for the folder to
    // lie inside it.
    const QString folder = PathProgramma + QStringLiteral("bench-out/");
    QDir().mkpath(folder);
    // Removes what an earlier run left, so a print that writes nothing cannot be checked against
    // old output. Because of this the read functions spell the path out themselves: calling
    // outFile again there would delete the file they are about to read.
    QFile::remove(folder + name);
    return folder + name;
}

// The text of a PDF as pdftotext lays it out.
inline QString pdfText(const QString &file)
{
    QProcess p;
    // The final "-" sends the text to standard output. The -layout option keeps what stands on one
    // printed line on one line of text, which the callers' patterns need, since they look for an
    // amount at the end of a line.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(300000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the count from the "Pages:" line of pdfinfo, so "Pages:   412" gives 412. Without such a
// line the result is -1, which no real page count can equal, so a missing or unreadable file shows
// up as a mismatch.
inline int pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(60000);
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The new number an editor proposes: the last of this year in the main series, plus one.
inline Figures nextNumber(sqlite3 *s, const QString &table)
{
    // The remainder keeps the last five digits: a highest NUMANNO of 202400057 gives 57, and so
    // 58. The cast is there because the copy stores numbers as REAL. A suffix that is NULL and one
    // that is empty both count as the main series. With no matching row MAX is NULL, and the
    // figure is then NULL, not 1.
    return one(
        s,
        QStringLiteral(
            "SELECT CAST(MAX(NUMANNO) AS INTEGER) % 100000 + 1 FROM %1 WHERE IFNULL(SUFFISSO, '') = ''")
            .arg(table),
        {QStringLiteral("#number")});
}

// A case that only opens a screen: a click on `button` after the `before` steps, timed until the
// screen `painted` is painted (its first paint with `firstPaint`); nothing to read back.
inline Case screenCase(const QString &id, const QString &screen, std::vector<std::function<void(int)>> before,
                       const QString &button, const QString &painted, bool firstPaint = false)
{
    Case c;
    c.id = id;
    c.screen = screen;
    c.before = std::move(before);
    c.action = clickStep(button);
    c.painted = painted;
    c.firstPaint = firstPaint;
    // Both sides return no figures, so the case measures time alone. A caller that has something
    // to compare replaces these two functions afterwards.
    c.read = [] { return Figures{}; };
    c.yardstick = [](sqlite3 *) { return Figures{}; };
    return c;
}

// Appends to the list and leaves what it already holds. The path of every case begins with a
// button of FMain, so each one expects to start from the main window.
inline void addPrintsAndEditors(std::vector<Case> &cases)
{
    // Shared as the first step of the cases that start inside STAMPE. The case "stampe" times this
    // same click, so it has no steps before it.
    const auto stampe = clickStep(QStringLiteral("FMain/ps"));
    cases.push_back(screenCase(QStringLiteral("stampe"), QStringLiteral("STAMPE"), {},
                               QStringLiteral("FMain/ps"), QStringLiteral("FStampe")));
    cases.push_back(screenCase(QStringLiteral("listino-prima"),
                               QStringLiteral("STAMPE -> articles Stampa: price-list preview, first page"),
                               {stampe}, QStringLiteral("FStampe/b2"), QStringLiteral("ListPreview/Image"), true));
    {
        // Every page of the preview, set against the print of the same pages to a PDF file from
        // the preview's own button: the same number of pages, no slower.
        Case c;
        c.id = QStringLiteral("listino-tutte");
        c.screen = QStringLiteral("STAMPE -> articles Stampa: price-list preview, every page");
        c.target = 10;
        c.targetText = QStringLiteral("<= the print's time");
        c.withinReference = 1.0;
        c.warmTarget = 0; // a print
        c.before = {stampe};
        c.action = [](int) { click(QStringLiteral("FStampe/b2")); };
        c.painted = QStringLiteral("ListPreview/Image");
        // This answer serves the print started inside the read function below, not the timed
        // action, which only opens the preview.
        c.dialogs = [](plat::ScriptedDialogs &d) {
            d.expectSaveFile(outFile(QStringLiteral("listino.pdf")));
        };
        c.read = [] {
            auto *p = qobject_cast<plat::ListPreview *>(need(QStringLiteral("ListPreview")));
            const int pagine = p->pageCount();
            // Both clocks enclose the click alone, so counting pages and reading the PDF stay out
            // of the reference. The file is examined right after, which relies on the print being
            // finished when click returns.
            const qint64 a = monotonicNs(), ac = cpuNs();
            click(QStringLiteral("ListPreview/bprint"));
            emitLine("reference", QString::number((monotonicNs() - a) / 1e9, 'f', 6));
            emitLine("reference-cpu", QString::number((cpuNs() - ac) / 1e9, 'f', 6));
            const QString pdf = PathProgramma + QStringLiteral("bench-out/listino.pdf");
            const int stampate = pdfPages(pdf);
            // Reported as a problem because the yardstick has no page figure to set against
            // "#pages".
            if (stampate != pagine)
                emitLine("problem",
                         QStringLiteral("the preview has %1 pages, the print %2").arg(pagine).arg(stampate));
            // One line of the list for each article: its price ends it.
            const QRegularExpression prezzo(QStringLiteral("\\d,\\d\\d\\s*$"));
            // A line ending in "1.234,50" matches on "4,50" and adds one; one ending in "12,5" or
            // in words adds nothing.
            int righe = 0;
            for (const QString &l : pdfText(pdf).split(QLatin1Char('\n')))
                righe += prezzo.match(l).hasMatch();
            return Figures{{QStringLiteral("#rows printed"), QString::number(righe)},
                           {QStringLiteral("#pages"), QString::number(pagine)}};
        };
        c.yardstick = [](sqlite3 *s) {
            // The copy leaves out deleted records, so this counts only the articles still live.
            Figures f =
                one(s, QStringLiteral("SELECT COUNT(*) FROM ARTICOLI"), {QStringLiteral("#rows printed")});
            return f;
        };
        cases.push_back(c);
    }
    {
        Case c;
        c.id = QStringLiteral("registro");
        c.screen = QStringLiteral("STAMPE -> Registri IVA Fatture, first print of a session (a year)");
        c.target = 3;
        c.targetText = QStringLiteral("< 3 s");
        c.warmTarget = 0; // a print
        c.before = {stampe,
                    [](int) { chooseRadio(QStringLiteral("FStampe"), QStringLiteral("racqvnd"), 1); }};
        c.action = [](int) { click(QStringLiteral("FStampe/RxSpeedButton2")); };
        c.dialogs = [](plat::ScriptedDialogs &d) {
            d.expectSaveFile(outFile(QStringLiteral("registro.pdf")));
        };
        c.read = [] {
            const QString testo = pdfText(PathProgramma + QStringLiteral("bench-out/registro.pdf"));
            // The multiline option lets $ match at the end of each line, not just at the end of
            // the text. "TOTALE   1.234,56" captures "1.234,56".
            const QRegularExpression totale(QStringLiteral("TOTALE\\s+([-\\d.]+,\\d\\d)\\s*$"),
                                            QRegularExpression::MultilineOption);
            QString ultimo;
            // Each match overwrites the one before, so the last total in the register remains.
            // With no match the figure stays empty.
            for (auto it = totale.globalMatch(testo); it.hasNext();)
                ultimo = it.next().captured(1);
            return Figures{{QStringLiteral("#total"), ultimo}};
        };
        // The dates are "yyyymmdd" text, so comparing them as strings follows the calendar:
        // '20231231' sorts before '20240101'. TOTAL gives 0.0 where SUM would give NULL when no
        // row qualifies.
        c.yardstick = [](sqlite3 *s) {
            return one(s,
                       QStringLiteral(
                           "SELECT TOTAL(TOTALE) FROM VENDITE WHERE TIPO <> 'N' AND MYDATA >= '20240101'"),
                       {QStringLiteral("#total")});
        };
        cases.push_back(c);
    }
    {
        Case c;
        c.id = QStringLiteral("catalogo-web");
        c.screen = QStringLiteral("STAMPE -> web catalogue of 20,000 articles");
        c.target = 3;
        c.targetText = QStringLiteral("< 3 s");
        c.warmTarget = 0; // a file written
        c.before = {stampe,
                    [](int) { chooseRadio(QStringLiteral("FStampe"), QStringLiteral("ccatalogo"), 2); }};
        c.action = [](int) { click(QStringLiteral("FStampe/b1")); };
        c.dialogs = [](plat::ScriptedDialogs &d) {
            d.expectSaveFile(outFile(QStringLiteral("VORTANO.HTM")));
        };
        c.read = [] {
            QFile f(PathProgramma + QStringLiteral("bench-out/VORTANO.HTM"));
            int righe = 0, foto = 0;
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray &l : f.readAll().split('\n')) {
                    // Each comparison adds 0 or 1 per line, so the counts hold as long as an
                    // article's row begins its own line and a line carries at most one photo. If
                    // the page cannot be opened, both stay at zero.
                    righe += l.startsWith("<TR><TD style");
                    foto += l.contains("<img src=");
                }
            return Figures{{QStringLiteral("#articles"), QString::number(righe)},
                           {QStringLiteral("#photos"), QString::number(foto)}};
        };
        c.yardstick = [](sqlite3 *s) {
            // FOTO_N exists only when ARTICOLI was copied with blobFlags set. It is 1 for a row
            // holding a picture and 0 otherwise, so its total is the number of articles with a
            // photo.
            return one(s, QStringLiteral("SELECT COUNT(*), TOTAL(FOTO_N) FROM ARTICOLI"),
                       {QStringLiteral("#articles"), QStringLiteral("#photos")});
        };
        cases.push_back(c);
    }
    cases.push_back(screenCase(QStringLiteral("rubrica"), QStringLiteral("STAMPE -> Rubrica Clienti preview, first page"),
                               {stampe}, QStringLiteral("FStampe/RxSpeedButton1"),
                               QStringLiteral("ListPreview/Image"), true));
    {
        Case c = screenCase(
            QStringLiteral("catalogo-foto"), QStringLiteral("STAMPE -> photo catalogue preview, first page"),
            {stampe, [](int) { chooseRadio(QStringLiteral("FStampe"), QStringLiteral("ccatalogo"), 1); }},
            QStringLiteral("FStampe/b2"), QStringLiteral("ListPreview/Image"), true);
        c.dialogs = [](plat::ScriptedDialogs &d) {
            for (int volta = 0; volta < 2; ++volta) // cold and warm
                d.expectInput(QStringLiteral("Foto"), QStringLiteral("4"));
        };
        cases.push_back(c);
    }

    // The editors of VENDITA, each on a new document.
    const auto editore = [&](const char *id, const char *screen, const char *button, const char *form,
                             const char *table) {
        // The form's name is used twice: as the screen to wait for and, below, as the parent of
        // the number field.
        Case c = screenCase(QLatin1String(id), QString::fromUtf8(screen), {clickStep(QStringLiteral("FMain/pv"))},
                            QStringLiteral("FVendita/") + QLatin1String(button), QLatin1String(form));
        const QString numero = QLatin1String(form) + QStringLiteral("/numfat");
        const QString tabella = QLatin1String(table);
        // An empty table name keeps the empty figures from screenCase, so that editor is only
        // timed.
        if (!tabella.isEmpty()) {
            // The names are captured by value because the case is run after this call has returned
            // and its locals are gone.
            c.read = [numero] {
                auto *e = qobject_cast<QLineEdit *>(need(numero));
                return Figures{{QStringLiteral("#number"), e ? e->text() : QString()}};
            };
            c.yardstick = [tabella](sqlite3 *s) { return nextNumber(s, tabella); };
        }
        cases.push_back(c);
    };
    // Four buttons open the same FVendPage, and the table tells which series of numbers the
    // proposed one is checked against: VENDITE, BOLLE, PREVENTI or ORDINICL. The other four
    // editors pass no table.
    editore("fattura", "VENDITA -> FATTURA IMMEDIATA", "b11", "FVendPage", "VENDITE");
    editore("fattura-differita", "VENDITA -> FATTURA DIFFERITA", "b21", "FSemplice", "");
    editore("ddt-nuovo", "VENDITA -> DOC. DI TRASPORTO", "b31", "FVendPage", "BOLLE");
    editore("ricevuta", "VENDITA -> RICEVUTA FISCALE", "b41", "FRicepage", "");
    editore("nota", "VENDITA -> NOTA ACCREDITO", "b12", "FNotaAccredito", "");
    editore("banco-nuovo", "VENDITA -> VENDITA AL BANCO", "b22", "FBanco", "");
    editore("preventivo", "VENDITA -> PREVENTIVO", "b32", "FVendPage", "PREVENTI");
    editore("ordine", "VENDITA -> CONFERMA D'ORDINE", "b42", "FVendPage", "ORDINICL");

    cases.push_back(screenCase(QStringLiteral("configurazione"), QStringLiteral("CONFIGURAZIONE"), {},
                               QStringLiteral("FMain/pconf"), QStringLiteral("FConfig")));
    cases.push_back(screenCase(QStringLiteral("primanota"), QStringLiteral("PRIMA NOTA (this month)"), {},
                               QStringLiteral("FMain/pp"), QStringLiteral("FPrimaNota")));
    cases.push_back(screenCase(QStringLiteral("riepilogo"), QStringLiteral("ARCHIVIO -> Riepilogo (archive summary)"), {clickStep(QStringLiteral("FMain/pa"))},
                               QStringLiteral("FArchivio/RxSpeedButton2"), QStringLiteral("FBilancio")));
}

} // namespace bench::screens
