// The shared export writer: cells cleaned, lines in the code page with CR LF, failures told.
#include "foundation/shared/Esporta.h"
#include "FileBytes.h"
#include "StartupFixture.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>

namespace {

// Takes the export from a single cell to a file on disk: a cell is cleaned, cleaned cells are
// joined into a row, lines are written as bytes, and a file name is asked for. The fixture adds
// nothing of its own; the tests lean on its folder `dir` and on `dialogs`, where the expected
// dialog and its answer are queued before the call that opens it.
class Esporta : public StartupFixture {};

} // namespace

TEST_F(Esporta, CellsCannotShiftColumnsOrRows)
{
    // A tab, CR or LF becomes one space each, so CR LF leaves two. The apostrophe goes in front
    // only when the sign opens the text: "a=b" stays as it is.
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("Vite\tM4"), QStringLiteral("Vite M4")},
        {QStringLiteral("riga 1\r\nriga 2"), QStringLiteral("riga 1  riga 2")},
        {QStringLiteral("a\nb"), QStringLiteral("a b")},
        {QStringLiteral("Caffè € 1,50"), QStringLiteral("Caffè € 1,50")},
        // A text a spreadsheet would take for a formula stays a text.
        {QStringLiteral("=SUM(A1)"), QStringLiteral("'=SUM(A1)")},
        {QStringLiteral("+39 06 1234"), QStringLiteral("'+39 06 1234")},
        {QStringLiteral("-30 gg"), QStringLiteral("'-30 gg")},
        {QStringLiteral("@casa"), QStringLiteral("'@casa")},
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellaExport(c.in), c.out) << c.in.toStdString();
    // The empty last cell still has its tab before it, so the row keeps three columns.
    EXPECT_EQ(RigaExport({QStringLiteral("'12"), QStringLiteral("x\ty"), QString()}),
              QStringLiteral("'12\tx y\t"));
    // Number cells keep their sign.
    EXPECT_EQ(RigaExport({QStringLiteral("-1.234,50"), QStringLiteral("-NOME"), QStringLiteral("-2")}, {0, 2}),
              QStringLiteral("-1.234,50\t'-NOME\t-2"));
}

TEST_F(Esporta, WritesTheCodePageWithCrLfAndTellsTheOutcome)
{
    const QString file = dir.file(QStringLiteral("AR141226.XLS"));
    dialogs.expectInformation(QStringLiteral("Esportazione dati eseguita con successo."));
    ASSERT_TRUE(
        ScriviExport(file, {QStringLiteral("Listino € caffè"), QString(), RigaExport({"a", "b\tc"})}));
    // In Windows-1252 the euro sign is 80 and "è" is E8. The empty line is a bare CR LF, and the
    // tab left in the last line is the one between the cells.
    EXPECT_EQ(readAll(file), QByteArray("Listino \x80 caff\xe8\r\n\r\na\tb c\r\n"));

    const QString missing = dir.file(QStringLiteral("manca/X.XLS"));
    // The folder "manca" was not made, so the file cannot be created.
    dialogs.expectMessage(QStringLiteral("ERRORE creazione file\r") + missing);
    EXPECT_FALSE(ScriviExport(missing, {QStringLiteral("x")}));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(Esporta, SaveDialogProposesTodaysNameInTheArchiveFolder)
{
    // 14 December 2026 gives 141226, day first, after the prefix "CL".
    const plat::Clock::Fixed clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    dialogs.expectSaveFile(dir.file(QStringLiteral("archivio/CL141226.XLS")));
    EXPECT_EQ(ScegliFileExport(QStringLiteral("CL")), dir.file(QStringLiteral("archivio/CL141226.XLS")));
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown().back().text, QStringLiteral("CL141226.XLS"));
    EXPECT_EQ(dialogs.shown().back().detail, QStringLiteral("XLS Formato EXCEL|*.XLS"));
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("archivio"))).exists());
    dialogs.expectCancel(plat::DialogKind::SaveFile);
    // A cancelled dialog comes back as an empty name, which callers must test for before writing.
    EXPECT_TRUE(ScegliFileExport(QStringLiteral("CL")).isEmpty());
}
