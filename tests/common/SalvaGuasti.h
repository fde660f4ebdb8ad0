#pragma once

// A document editor's "Salva" is all-or-nothing, written once for every editor: interrupted at
// each of its write steps it leaves every table (and the settings file) as before, shows the
// error and keeps the document open as typed, to be saved again to the same result; a process
// ended at each step leaves the document wholly before or after the save.
//
// The editor's fault fixture T gives: `page` and `testata` (EditorFixture), `dir`; `casi()`, the
// documents to save (name and the member that types one); `opzioni()`, the settings the kind runs
// with; `assesta()`, nothing left half-typed; `schermo()`, what the editor shows of the header;
// `nuova`, the document its child saves, and `nomeSalvataggio()`, that save as the next start
// names it when it undoes it ("fattura d'acquisto N° ..."); `filtroFiglio()`, the child (a
// FiglioGuasti of it, its suite named ...Child) that saves it ended at a step; and
// `dopoFiglio(dati, ini, salvato)`, its own checks of a folder a child left. GuastiFixture gives the rest: the archive kept aside and
// put back before each case.

#include "Children.h"
#include "FileBytes.h"
#include "FormInput.h"
#include "db/Journal.h"
#include "db/Table.h"
#include "foundation/startup/Data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

// Every file of a DATI folder but the journal. With `maskDates`, the day of the last write in each
// table's header is left out (the same save done on another day writes another date).
inline Snapshot snapshotDati(const QString &folder, bool maskDates = false)
{
    Snapshot s;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (name == db::Journal::fileName())
            continue;
        QByteArray bytes = readAll(dir.filePath(name));
        if (maskDates && name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive) && bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        s[name] = bytes;
    }
    return s;
}

// A cursor's current row (or edit buffer) as "COLUMN=value|..." text.
inline std::string campi(db::Table &t)
{
    QStringList out;
    for (int i = 0; i < t.fieldCount(); ++i)
        out << t.field(i).name() + QLatin1Char('=') + t.field(i).asString();
    return out.join(QLatin1Char('|')).toStdString();
}

// Every row of a work table, the cursor left where it was.
inline std::vector<std::string> tutteLeRighe(db::Table &t)
{
    std::vector<std::string> out;
    const db::Bookmark qui = t.bookmark();
    for (t.first(); !t.eof(); t.next())
        out.push_back(campi(t));
    t.gotoBookmark(qui);
    return out;
}

inline bool journalIn(const QString &dati)
{
    return QFileInfo::exists(QDir(dati).filePath(db::Journal::fileName()));
}

// A program folder's tables and settings file kept aside, to go back to.
class CopiaArchivio {
  public:
    void tieni(const QString &dati, const QString &ini)
    {
        for (const QString &name : QDir(dati).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(dati).filePath(name), QDir(m_copia.path()).filePath(name)));
        if (QFileInfo::exists(ini)) {
            ASSERT_TRUE(QFile::copy(ini, m_copia.filePath(QStringLiteral("ini"))));
        }
    }
    void rimetti(const QString &dati, const QString &ini) const
    {
        const QDir d(dati);
        for (const QString &name : d.entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(d.filePath(name)));
        const QDir src(m_copia.path());
        for (const QString &name : src.entryList(QDir::Files))
            if (name != QLatin1String("ini")) {
                ASSERT_TRUE(QFile::copy(src.filePath(name), d.filePath(name)));
            }
        QFile::remove(ini);
        if (QFileInfo::exists(m_copia.filePath(QStringLiteral("ini")))) {
            ASSERT_TRUE(QFile::copy(m_copia.filePath(QStringLiteral("ini")), ini));
        }
    }
    QByteArray ini() const { return readAll(m_copia.filePath(QStringLiteral("ini"))); }

  private:
    QTemporaryDir m_copia;
};

// A document a kind's save is tried on: its name and the member of the kind that types it.
template <class Genere> struct CasoGuasti {
    const char *nome;
    void (Genere::*prepara)();
};

// A fault fixture over an editor's fixture: the archive its set-up left kept aside, and put back
// (the editor closed) before each case.
template <class Fixture> class GuastiFixture : public Fixture {
  public:
    void tieniArchivio()
    {
        FDB->Database.close();
        base.tieni(this->dir.dati(), this->dir.file(QStringLiteral("Dati.ini")));
        FDB->FDBCreate();
    }
    void ripristina()
    {
        delete this->page;
        this->page = nullptr;
        this->testata.reset();
        FDB->Database.close();
        base.rimetti(this->dir.dati(), this->dir.file(QStringLiteral("Dati.ini")));
        FDB->FDBCreate();
    }

    // The archive's first document typed as a user does (the party chosen, the articles read by
    // barcode, the number typed where the kind asks one), stored, and the archive kept aside.
    void primoDocumento(const QString &nome, const QStringList &barcode, const QString &numero = {})
    {
        this->apri(0);
        this->scegliNome(nome);
        for (const QString &b : barcode)
            this->perBarcode(b);
        if (!numero.isEmpty())
            type(this->page->numfat, numero);
        this->page->BSalvaClick();
        ASSERT_TRUE(this->page->isHidden());
        tieniArchivio();
    }

    CopiaArchivio base;
};

// The test program run again as a child that saves in the program folder given by the
// environment (ZEST_SAVE_FOLDER); what it does is the job given (ZEST_SAVE_JOB).
template <class Fault> class FiglioGuasti : public Fault {
  protected:
    void SetUp() override
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("ZEST_SAVE_FOLDER"));
        if (folder.isEmpty())
            GTEST_SKIP() << "runs only as the child of the tests that end it";
        this->avviaComeFiglio(folder);
        this->opzioni();
    }
    QStringList lavoro() const
    {
        return QString::fromLocal8Bit(qgetenv("ZEST_SAVE_JOB")).split(QLatin1Char(' '));
    }
};

// The child job that saves the kind's new document ended at `step`.
inline std::map<QString, QString> lavoroFinoA(const QString &folder, long step)
{
    return {{QStringLiteral("ZEST_SAVE_FOLDER"), folder + QLatin1Char('/')},
            {QStringLiteral("ZEST_SAVE_JOB"), QStringLiteral("fail-at %1").arg(step)}};
}

// The child's part: the document typed and saved, ended at `passo` (exit code 77) or, past the
// last step, ending normally.
template <class F> void SalvaComeFiglio(F &f, long passo)
{
    f.nuova();
    f.assesta();
    if (::testing::Test::HasFatalFailure())
        childFailed(QStringLiteral("typing the document"));
    db::faults::arm(passo, db::faults::Mode::Exit);
    f.page->BSalvaClick();
    db::faults::disarm();
    if (!f.page->isHidden())
        childFailed(QStringLiteral("the editor stayed open after saving"));
    std::fflush(stdout);
    ::_exit(0);
}

template <class T> class SalvaGuasti : public T {
};

TYPED_TEST_SUITE_P(SalvaGuasti);

TYPED_TEST_P(SalvaGuasti, AnErrorAtAnyStepLeavesTheTablesAsBeforeAndTheDocumentOpen)
{
    const QString dati = this->dir.dati();
    const QString ini = this->dir.file(QStringLiteral("Dati.ini"));
    for (const auto &c : this->casi()) {
        SCOPED_TRACE(c.nome);
        // The save uninterrupted, counting its write steps.
        this->ripristina();
        (this->*c.prepara)();
        this->assesta();
        const Snapshot before = snapshotDati(dati);
        db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
        this->page->BSalvaClick();
        const long steps = db::faults::passed();
        db::faults::disarm();
        ASSERT_TRUE(this->page->isHidden());
        const Snapshot saved = snapshotDati(dati, true);
        const QByteArray iniSalvato = readAll(ini);
        ASSERT_FALSE(same(snapshotDati(dati), before));
        ASSERT_GE(steps, 5);

        for (long k = 1; k <= steps; ++k) {
            this->ripristina();
            (this->*c.prepara)();
            this->assesta();
            ASSERT_FALSE(this->HasFatalFailure());
            const Snapshot prima = snapshotDati(dati);
            const QByteArray iniPrima = readAll(ini);
            const std::string testataPrima = campi(*this->testata);
            const std::vector<std::string> righePrima = tutteLeRighe(this->page->TElementi);
            const db::Table::State statoPrima = this->testata->state();
            const std::string schermoPrima = this->schermo();

            this->dialogs.expectError();
            db::faults::arm(k, db::faults::Mode::Throw);
            this->page->BSalvaClick();
            db::faults::disarm();
            EXPECT_EQ(this->dialogs.pending(), 0) << "step " << k;
            this->dialogs.clear();
            EXPECT_FALSE(this->page->isHidden()) << "step " << k;
            EXPECT_TRUE(same(snapshotDati(dati), prima)) << "step " << k;
            EXPECT_EQ(readAll(ini), iniPrima) << "step " << k;
            EXPECT_FALSE(journalIn(dati)) << "step " << k;
            // The document is still there to be saved: header as typed, lines, number not drawn.
            EXPECT_EQ(this->testata->state(), statoPrima) << "step " << k;
            EXPECT_EQ(campi(*this->testata), testataPrima) << "step " << k;
            EXPECT_EQ(tutteLeRighe(this->page->TElementi), righePrima) << "step " << k;
            EXPECT_EQ(this->schermo(), schermoPrima) << "step " << k;

            this->page->BSalvaClick();
            EXPECT_TRUE(this->page->isHidden()) << "step " << k;
            EXPECT_TRUE(same(snapshotDati(dati, true), saved)) << "step " << k;
            EXPECT_EQ(readAll(ini), iniSalvato) << "step " << k;
        }
    }
}

TYPED_TEST_P(SalvaGuasti, AProcessEndedAtAnyStepLeavesTheInvoiceWholeOrAbsent)
{
    const QString dati = this->dir.dati();
    const QString ini = this->dir.file(QStringLiteral("Dati.ini"));
    // The save uninterrupted, counting its write steps.
    this->ripristina();
    this->nuova();
    this->assesta();
    const Snapshot before = snapshotDati(dati, true);
    const QByteArray iniPrima = readAll(ini);
    db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
    this->page->BSalvaClick();
    const long steps = db::faults::passed();
    db::faults::disarm();
    ASSERT_TRUE(this->page->isHidden());
    const Snapshot saved = snapshotDati(dati, true);
    ASSERT_FALSE(same(saved, before));
    ASSERT_GE(steps, 5);

    // Each child in a copy of the archive, ended at its step; the last one runs to the end.
    std::vector<std::map<QString, QString>> jobs;
    std::vector<std::unique_ptr<QTemporaryDir>> cartelle;
    for (long k = 1; k <= steps + 1; ++k) {
        this->ripristina();
        FDB->Database.close();
        auto c = std::make_unique<QTemporaryDir>();
        QDir().mkpath(c->filePath(QStringLiteral("DATI")));
        for (const QString &name : QDir(dati).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(dati).filePath(name), c->filePath(QStringLiteral("DATI/") + name)));
        if (QFileInfo::exists(ini)) {
            ASSERT_TRUE(QFile::copy(ini, c->filePath(QStringLiteral("Dati.ini"))));
        }
        jobs.push_back(lavoroFinoA(c->path(), k));
        cartelle.push_back(std::move(c));
        FDB->FDBCreate();
    }
    const std::vector<ChildResult> esiti = runChildren(this->filtroFiglio(), jobs);
    bool reachedSaved = false;
    int nominati = 0;
    for (size_t i = 0; i < esiti.size(); ++i) {
        const long k = long(i) + 1;
        ASSERT_FALSE(esiti[i].out.contains("FAILED")) << "step " << k << ": " << esiti[i].out.toStdString();
        ASSERT_EQ(esiti[i].exitCode, k <= steps ? 77 : 0) << "step " << k;
        const QString suoiDati = cartelle[i]->filePath(QStringLiteral("DATI"));
        QString annullato;
        {
            db::Database db(suoiDati);
            db.open(); // rolls back what the ended save left
            annullato = db.undoneSave();
        }
        // The owner is told which document went back, as the owner knows it.
        if (!annullato.isEmpty()) {
            EXPECT_EQ(annullato, this->nomeSalvataggio()) << "step " << k;
            ++nominati;
        }
        EXPECT_FALSE(journalIn(suoiDati)) << "step " << k;
        const Snapshot now = snapshotDati(suoiDati, true);
        const QByteArray suoIni = readAll(cartelle[i]->filePath(QStringLiteral("Dati.ini")));
        if (same(now, before)) {
            EXPECT_FALSE(reachedSaved) << "step " << k << ": back to before after a finished save";
            EXPECT_EQ(suoIni, iniPrima) << "step " << k;
        } else {
            EXPECT_TRUE(same(now, saved)) << "step " << k;
            reachedSaved = true;
        }
        SCOPED_TRACE(::testing::Message() << "step " << k);
        this->dopoFiglio(suoiDati, suoIni, !same(now, before));
    }
    EXPECT_TRUE(reachedSaved);
    EXPECT_GT(nominati, 0) << "no step left a save to undo";
}

REGISTER_TYPED_TEST_SUITE_P(SalvaGuasti, AnErrorAtAnyStepLeavesTheTablesAsBeforeAndTheDocumentOpen,
                            AProcessEndedAtAnyStepLeavesTheInvoiceWholeOrAbsent);
