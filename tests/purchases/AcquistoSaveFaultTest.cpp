// The purchase editor's "Salva" is all-or-nothing: interrupted at every write step it leaves every
// table and the load number as before, shows the error and keeps the document open to be saved
// again; a process saving and ended at any step leaves the document whole or absent.

#include "AcquistoFixture.h"
#include "Children.h"
#include "FileBytes.h"
#include "Peers.h"
#include "db/Journal.h"
#include "foundation/startup/Config.h"
#include "platform/DBCheckBox.h"
#include "sales/editor/OverlayRighe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <map>
#include <memory>

#include <unistd.h>

namespace {

Snapshot snapshot(const QString &folder, bool maskDates = false)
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

std::string campi(db::Table &t)
{
    QStringList out;
    for (int i = 0; i < t.fieldCount(); ++i)
        out << t.field(i).name() + QLatin1Char('=') + t.field(i).asString();
    return out.join(QLatin1Char('|')).toStdString();
}

class AcquistoFault : public AcquistoFixture {
  protected:
    void SetUp() override
    {
        AcquistoFixture::SetUp();
        writeIni("[ACQUISTI]\r\nNUMERO=41\r\n");
        setOpzione(&TFConfig::AGGPRZACQ, true);
        setOpzione(&TFConfig::CalcPrzVnd, true);
        // Invoice 1: two lines.
        apri(0);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        perBarcode(QStringLiteral("8001234567890"));
        perBarcode(QStringLiteral("8009999999990"));
        numero(QStringLiteral("F1"));
        page->BSalvaClick();
        ASSERT_TRUE(page->isHidden());
        FDB->Database.close();
        for (const QString &name : QDir(dir.dati()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(dir.dati()).filePath(name), QDir(base.path()).filePath(name)));
        ASSERT_TRUE(QFile::copy(dir.file(QStringLiteral("Dati.ini")),
                                QDir(base.path()).filePath(QStringLiteral("ini"))));
        FDB->FDBCreate();
    }

  public:
    void ripristina()
    {
        delete page;
        page = nullptr;
        testata.reset();
        FDB->Database.close();
        const QDir dati(dir.dati());
        for (const QString &name : dati.entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(dati.filePath(name)));
        const QDir src(base.path());
        for (const QString &name : src.entryList(QDir::Files))
            if (name != QLatin1String("ini"))
                ASSERT_TRUE(QFile::copy(src.filePath(name), dati.filePath(name)));
        QFile::remove(dir.file(QStringLiteral("Dati.ini")));
        ASSERT_TRUE(QFile::copy(src.filePath(QStringLiteral("ini")), dir.file(QStringLiteral("Dati.ini"))));
        FDB->FDBCreate();
    }

    // A new invoice: a changed price (the article follows), a free line and a down payment.
    void nuova()
    {
        apri(0);
        scegliFornitore(QStringLiteral("COLORIFICIO SUD"));
        page->AddPicked(3);
        page->TElementi.first();
        page->TElementi.edit();
        page->TElementi["PREZZO"].setFloat(4.5);
        page->TElementi.post();
        page->ts->setCurrentIndex(1);
        page->PP->isacconti->click();
        type(page->PP->eacconto, QStringLiteral("2"));
        numero(QStringLiteral("N2"));
    }

    // Invoice 1 changed: a line removed, one added.
    void modifica()
    {
        apri(0, 0, 1);
        page->TElementi.first();
        page->SpeedButton2Click();
        page->AddPicked(3);
    }

    // A supplier delivery note.
    void bolla()
    {
        apri(1);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        perBarcode(QStringLiteral("8009999999990"));
        numero(QStringLiteral("D1"));
    }

    std::vector<std::string> righe()
    {
        std::vector<std::string> out;
        const db::Bookmark qui = page->TElementi.bookmark();
        for (page->TElementi.first(); !page->TElementi.eof(); page->TElementi.next())
            out.push_back(campi(page->TElementi));
        page->TElementi.gotoBookmark(qui);
        return out;
    }
    bool journalLeft() const { return QFileInfo::exists(QDir(dir.dati()).filePath(db::Journal::fileName())); }

    QTemporaryDir base;
};

} // namespace

TEST_F(AcquistoFault, AnErrorAtAnyStepLeavesTheTablesAsBeforeAndTheDocumentOpen)
{
    struct Case {
        const char *nome;
        void (AcquistoFault::*prepara)();
    };
    for (const Case &c :
         {Case{"new invoice", &AcquistoFault::nuova}, Case{"changed invoice", &AcquistoFault::modifica},
          Case{"delivery note", &AcquistoFault::bolla}}) {
        SCOPED_TRACE(c.nome);
        ripristina();
        (this->*c.prepara)();
        const Snapshot before = snapshot(dir.dati());
        db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
        page->BSalvaClick();
        const long steps = db::faults::passed();
        db::faults::disarm();
        ASSERT_TRUE(page->isHidden());
        const Snapshot saved = snapshot(dir.dati(), true);
        const QByteArray iniSalvato = readAll(dir.file(QStringLiteral("Dati.ini")));
        ASSERT_FALSE(same(snapshot(dir.dati()), before));
        ASSERT_GE(steps, 5);

        for (long k = 1; k <= steps; ++k) {
            ripristina();
            (this->*c.prepara)();
            ASSERT_FALSE(HasFatalFailure());
            // What the save reads is settled before the snapshot.
            PostaRiga(page->TElementi);
            page->RecalcTable();
            page->PP->RecalcRate();
            const Snapshot prima = snapshot(dir.dati());
            const QByteArray iniPrima = readAll(dir.file(QStringLiteral("Dati.ini")));
            const std::string testataPrima = campi(*testata);
            const std::vector<std::string> righePrima = righe();

            dialogs.expectError();
            db::faults::arm(k, db::faults::Mode::Throw);
            page->BSalvaClick();
            db::faults::disarm();
            EXPECT_EQ(dialogs.pending(), 0) << "step " << k;
            dialogs.clear();
            EXPECT_FALSE(page->isHidden()) << "step " << k;
            EXPECT_TRUE(same(snapshot(dir.dati()), prima)) << "step " << k;
            EXPECT_EQ(readAll(dir.file(QStringLiteral("Dati.ini"))), iniPrima) << "step " << k;
            EXPECT_FALSE(journalLeft()) << "step " << k;
            EXPECT_EQ(campi(*testata), testataPrima) << "step " << k;
            EXPECT_EQ(righe(), righePrima) << "step " << k;

            page->BSalvaClick();
            EXPECT_TRUE(page->isHidden()) << "step " << k;
            EXPECT_TRUE(same(snapshot(dir.dati(), true), saved)) << "step " << k;
            EXPECT_EQ(readAll(dir.file(QStringLiteral("Dati.ini"))), iniSalvato) << "step " << k;
        }
    }
}

// This test program run again as a child that saves the new invoice of AcquistoFault in the
// program folder given by the environment, ended at the step given (ZEST_ACQ_STEP).
class AcquistoChild : public AcquistoFault {
  protected:
    void SetUp() override
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("ZEST_ACQ_FOLDER"));
        if (folder.isEmpty())
            GTEST_SKIP() << "runs only as the child of the test that ends it";
        PathProgramma = folder;
        dialogs.setFailureHandler(childFailed);
        dialogs.install();
        FDB = new TFDB;
        FDB->FDBCreate();
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        makeConfig();
        setOpzione(&TFConfig::AGGPRZACQ, true);
        setOpzione(&TFConfig::CalcPrzVnd, true);
        pannello.resize(1000, 640);
    }
};

TEST_F(AcquistoChild, Run)
{
    nuova();
    if (HasFatalFailure())
        childFailed(QStringLiteral("typing the document"));
    db::faults::arm(qgetenv("ZEST_ACQ_STEP").toLong(), db::faults::Mode::Exit);
    page->BSalvaClick();
    db::faults::disarm();
    if (!page->isHidden())
        childFailed(QStringLiteral("the editor stayed open after saving"));
    std::fflush(stdout);
    ::_exit(0);
}

TEST_F(AcquistoFault, AProcessEndedAtAnyStepLeavesTheInvoiceWholeOrAbsent)
{
    ripristina();
    nuova();
    PostaRiga(page->TElementi);
    page->RecalcTable();
    page->PP->RecalcRate();
    const Snapshot before = snapshot(dir.dati(), true);
    db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
    page->BSalvaClick();
    const long steps = db::faults::passed();
    db::faults::disarm();
    ASSERT_TRUE(page->isHidden());
    const Snapshot saved = snapshot(dir.dati(), true);
    ASSERT_GE(steps, 5);

    std::vector<std::map<QString, QString>> jobs;
    std::vector<std::unique_ptr<QTemporaryDir>> cartelle;
    for (long k = 1; k <= steps + 1; ++k) {
        ripristina();
        FDB->Database.close();
        auto c = std::make_unique<QTemporaryDir>();
        QDir().mkpath(c->filePath(QStringLiteral("DATI")));
        for (const QString &name : QDir(dir.dati()).entryList(QDir::Files))
            ASSERT_TRUE(
                QFile::copy(QDir(dir.dati()).filePath(name), c->filePath(QStringLiteral("DATI/") + name)));
        ASSERT_TRUE(
            QFile::copy(dir.file(QStringLiteral("Dati.ini")), c->filePath(QStringLiteral("Dati.ini"))));
        jobs.push_back({{QStringLiteral("ZEST_ACQ_FOLDER"), c->path() + QLatin1Char('/')},
                        {QStringLiteral("ZEST_ACQ_STEP"), QString::number(k)}});
        cartelle.push_back(std::move(c));
        FDB->FDBCreate();
    }
    const std::vector<ChildResult> esiti = runChildren(QStringLiteral("AcquistoChild.*"), jobs);
    bool reachedSaved = false;
    for (size_t i = 0; i < esiti.size(); ++i) {
        const long k = long(i) + 1;
        ASSERT_FALSE(esiti[i].out.contains("FAILED")) << "step " << k << ": " << esiti[i].out.toStdString();
        ASSERT_EQ(esiti[i].exitCode, k <= steps ? 77 : 0) << "step " << k;
        const QString dati = cartelle[i]->filePath(QStringLiteral("DATI"));
        {
            db::Database db(dati);
            db.open(); // rolls back what the ended save left
        }
        EXPECT_FALSE(QFileInfo::exists(QDir(dati).filePath(db::Journal::fileName()))) << "step " << k;
        const Snapshot now = snapshot(dati, true);
        // The load number is never ahead of the stored documents.
        const QByteArray ini = readAll(cartelle[i]->filePath(QStringLiteral("Dati.ini")));
        if (same(now, before)) {
            EXPECT_FALSE(reachedSaved) << "step " << k << ": back to before after a finished save";
            EXPECT_EQ(ini, readAll(QDir(base.path()).filePath(QStringLiteral("ini")))) << "step " << k;
        } else {
            EXPECT_TRUE(same(now, saved)) << "step " << k;
            // Written after the save is done: an end in between leaves it behind, never ahead.
            EXPECT_TRUE(ini.contains("NUMERO=43") || ini.contains("NUMERO=42")) << "step " << k;
            reachedSaved = true;
        }
        // No lines without their header, checked by an independent reader.
        const peers::Result r = peers::python(QStringLiteral(R"PY(
import sys
from dbfread import DBF
teste = {h['NUMREG'] for h in DBF(sys.argv[1] + '/ACQUISTI.DBF')}
orfane = [l['NUMREG'] for l in DBF(sys.argv[1] + '/ARCART_A.DBF') if l['NUMREG'] not in teste]
print('orfane', len(orfane))
)PY"),
                                              {dati});
        EXPECT_TRUE(r.out.contains("orfane 0")) << "step " << k << r.out.toStdString() << r.err.toStdString();
    }
    EXPECT_TRUE(reachedSaved);
}
