// The article card's save (counter, work row, memo and article row) ended at each of its write
// steps: every table as before the save or every table as saved, readable by dbfread, the article
// counter never below the highest article.
#include "articles/Cartella.h"
#include "FileBytes.h"
#include "FormInput.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "db/Journal.h"
#include "foundation/shared/Routines.h"
#include "platform/DBEdit.h"
#include "platform/DBMemo.h"
#include "Children.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <map>
#include <memory>

#include <unistd.h>

namespace {


// Every file of a DATI folder but the journal, the day of each table's last write left out.
Snapshot snapshot(const QString &folder)
{
    // Maps each file name to its bytes, so folder states taken at different moments can be
    // compared later.
    Snapshot s;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (name == db::Journal::fileName())
            continue;
        QByteArray bytes = readAll(dir.filePath(name));
        // Bytes 1 to 3 of a DBF header hold the date of the last update. Zeroed, they cannot make
        // a run that crosses midnight look like a changed table.
        if (name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive) && bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        s[name] = bytes;
    }
    return s;
}

// Checks both directions: the first loop finds files changed or gone from b, the second those that
// only b has. An empty list means equal states.
QStringList differing(const Snapshot &a, const Snapshot &b)
{
    QStringList out;
    for (const auto &[name, bytes] : a)
        if (!b.count(name) || b.at(name) != bytes)
            out << name;
    for (const auto &[name, bytes] : b)
        if (!a.count(name))
            out << name;
    return out;
}

// Empties the target first, so no journal or table left by an earlier step survives into the next
// one. A failed ASSERT here returns from this function only, not from the calling test.
void copyFiles(const QString &from, const QString &to)
{
    const QDir target(to);
    for (const QString &name : target.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(target.filePath(name));
    const QDir src(from);
    for (const QString &name : src.entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(src.filePath(name), target.filePath(name)));
}

class CardSave : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        start();
    }
    // Kept apart from SetUp because the child calls it on a folder it did not create, and the
    // parent calls it again after deleting its first card.
    void start()
    {
        DecDet = 2;
        if (!FConfig)
            makeConfig();
        Fcartella = new TFcartella;
    }
    void TearDown() override
    {
        delete Fcartella;
        Fcartella = nullptr;
        StartupFixture::TearDown();
    }
    plat::DBEdit *edit(const char *name) { return Fcartella->findChild<plat::DBEdit *>(QLatin1String(name)); }

    // A new card typed in full, its note in the memo file.
    void typeCard(const QString &barcode, const QString &note)
    {
        ASSERT_TRUE(Fcartella->Prepara(true));
        type(edit("BARCODE"), barcode);
        type(edit("DESCRIZION"), QStringLiteral("vite ") + barcode);
        type(edit("PREZZOACQ"), "3,5");
        Fcartella->findChild<plat::DBMemo *>("NOTE")->setPlainText(note);
    }
};

// This test program again, saving the second card in the program folder of ZEST_CARD_FOLDER and
// ended at the write step ZEST_CARD_STEP.
class CardSaveChild : public CardSave {
  protected:
    // Does not call the parent's SetUp: the child must work on the folder handed to it. Without
    // the variable, as in an ordinary run of the whole program, the test skips itself.
    void SetUp() override
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("ZEST_CARD_FOLDER"));
        if (folder.isEmpty())
            GTEST_SKIP() << "runs only as the child of the card save test";
        PathProgramma = folder;
        dialogs.setFailureHandler(childFailed);
        dialogs.install();
        FDB = new TFDB;
        FDB->FDBCreate();
        start();
    }
};

const QString kSecondNote = QStringLiteral("Seconda scheda – nota lunga ").repeated(40);

} // namespace

// Leaves through _exit, so no destructor or TearDown touches the files afterwards. The exit code
// tells the parent what happened: 3 the card was not typed, 4 the save was refused, 0 it finished.
TEST_F(CardSaveChild, Run)
{
    typeCard(QStringLiteral("222"), kSecondNote);
    if (HasFatalFailure()) {
        std::printf("FAILED typing the card\n");
        std::fflush(stdout);
        ::_exit(3);
    }
    // Armed only after the typing, so step 1 is the first write of the save itself, as in the
    // parent's count.
    db::faults::arm(qgetenv("ZEST_CARD_STEP").toLong(), db::faults::Mode::Exit);
    Fcartella->BSalvaClick();
    db::faults::disarm();
    std::fflush(stdout);
    ::_exit(Fcartella->Descrizione.isEmpty() ? 4 : 0);
}

TEST_F(CardSave, AProcessEndedAtAnyStepLeavesTheCardWholeOrAbsent)
{
    // One article saved already, with its note.
    typeCard(QStringLiteral("111"), QStringLiteral("Prima scheda"));
    Fcartella->BSalvaClick();
    ASSERT_FALSE(Fcartella->Descrizione.isEmpty());
    delete Fcartella;
    Fcartella = nullptr;
    // The copy below takes raw files, so the card and the database are closed before it.
    FDB->Database.close();
    QTemporaryDir archive;
    copyFiles(dir.dati(), archive.path());

    // The second card saved uninterrupted, counting its write steps.
    start();
    typeCard(QStringLiteral("222"), kSecondNote);
    const Snapshot before = snapshot(dir.dati());
    // LONG_MAX is never reached: the save runs through and the counter merely records how many
    // steps it passed.
    db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
    Fcartella->BSalvaClick();
    const long steps = db::faults::passed();
    db::faults::disarm();
    ASSERT_FALSE(Fcartella->Descrizione.isEmpty());
    const Snapshot saved = snapshot(dir.dati());
    ASSERT_FALSE(differing(before, saved).isEmpty());
    ASSERT_GE(steps, 5);
    delete Fcartella;
    Fcartella = nullptr;
    FDB->Database.close();

    const QString check = QStringLiteral(R"PY(
import sys, dbfread
d = sys.argv[1]
def rows(n):
    return list(dbfread.DBF(d + '/' + n, encoding='cp1252', char_decode_errors='strict'))
articles = rows('ARTICOLI.DBF')
rows('ARTICOLO.DBF')
counter = int(rows('COUNTERS.DBF')[0]['ARTICOLI'])
top = max(int(a['NUMREG']) for a in articles)
print(len(articles), 'counter-ok' if counter >= top else 'counter %d below %d' % (counter, top))
)PY");
    bool reachedSaved = false;
    // One round more than there are steps: with k = steps + 1 the child meets no stop and must
    // finish with code 0, where the earlier rounds end with 77.
    for (long k = 1; k <= steps + 1; ++k) {
        copyFiles(archive.path(), dir.dati()); // the child's card empties its work table as ours did
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEST_CARD_FOLDER"), dir.path());
        env.insert(QStringLiteral("ZEST_CARD_STEP"), QString::number(k));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=CardSaveChild.*")});
        ASSERT_TRUE(child.waitForFinished(120000)) << "step " << k;
        const QByteArray out = child.readAllStandardOutput();
        ASSERT_FALSE(out.contains("FAILED")) << "step " << k << ": " << out.toStdString();
        ASSERT_EQ(child.exitCode(), k <= steps ? 77 : 0) << "step " << k << ": " << out.toStdString();
        {
            // Opened in its own block, so the recovered database is closed again before Python and
            // the snapshot read the files.
            db::Database db(dir.dati());
            db.open(); // rolls back what the ended save left
        }
        const peers::Result r = peers::python(check, {dir.dati()});
        ASSERT_EQ(r.exitCode, 0) << "step " << k << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("counter-ok")) << "step " << k << ": " << r.out.toStdString();
        const Snapshot now = snapshot(dir.dati());
        // Once a step has left the saved state, later steps may not fall back to the earlier one:
        // the save becomes final at a single point.
        if (differing(now, before).isEmpty()) {
            EXPECT_FALSE(reachedSaved) << "step " << k << ": back to before after a finished save";
        } else {
            EXPECT_TRUE(differing(now, saved).isEmpty())
                << "step " << k << ": neither before nor saved, "
                << differing(now, saved).join(QLatin1Char(' ')).toStdString();
            reachedSaved = true;
        }
    }
    // Guaranteed at the latest by the extra round; without it, a save that was rolled back every
    // time would pass.
    EXPECT_TRUE(reachedSaved);
}
