// A save that replaces whole files beside its tables (the settings file beside DATI, a new file
// for the bank in another folder): interrupted at every step by an error or by the end of the
// process, or with its journal cut before its flush, it leaves the tables and the files wholly as
// before or wholly as saved, no temporary behind; its flushes keep that true through a power cut;
// readers in the process see what the open save put in.
#include "db/Journal.h"
#include "db/Table.h"
#include "db/UndoSave.h"

#include "Columns.h"
#include "FileBytes.h"
#include "PassiFigli.h"
#include "TracciaFlush.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace db;

namespace {

const QByteArray kIniPrima = "[ACQUISTI]\r\nNUMERO=41\r\n[GENERALI]\r\nAUTOSAVE=1\r\n";
const QByteArray kIniDopo = "[ACQUISTI]\r\nNUMERO=42\r\n[GENERALI]\r\nAUTOSAVE=1\r\n";
const QByteArray kBanca = " RB\r\n 14 ricevute 13, 14, 15\r\n EF\r\n";

// A program folder: DATI with a counter and a line table, "Dati.ini" beside it, "archivio" empty.
void faiProgramma(const QString &program)
{
    const QString dati = program + QStringLiteral("/DATI");
    QDir().mkpath(dati);
    QDir().mkpath(program + QStringLiteral("/archivio"));
    DbfFile::create(dati + QStringLiteral("/COUNTERS.DBF"), {col("ACQUISTI", FieldType::Numeric, 10)});
    DbfFile::create(dati + QStringLiteral("/ARCART_A.DBF"),
                    {col("NUMREG", FieldType::Numeric, 10), col("CODICE", FieldType::Character, 12)});
    Database db(dati);
    Table c(&db, QStringLiteral("COUNTERS"));
    c.open();
    c.append();
    c["ACQUISTI"].setInteger(100);
    c.post();
    writeAll(program + QStringLiteral("/Dati.ini"), kIniPrima);
}

// The save: the counter moved, a line added, the settings file and a new bank file replaced.
void salva(const QString &program)
{
    Database db(program + QStringLiteral("/DATI"));
    Transaction tx(db, QStringLiteral("carico di prova"));
    Table c(&db, QStringLiteral("COUNTERS"));
    c.open();
    c.first();
    c.edit();
    c["ACQUISTI"].setInteger(101);
    c.post();
    Table r(&db, QStringLiteral("ARCART_A"));
    r.open();
    r.append();
    r["NUMREG"].setInteger(101);
    r["CODICE"].setString(QStringLiteral("VITI"));
    r.post();
    db.replaceFile(program + QStringLiteral("/Dati.ini"), kIniDopo);
    db.replaceFile(program + QStringLiteral("/archivio/RIBA.TXT"), kBanca, true);
    tx.commit();
}

// The save in a copy of this process made by fork(), ended at step k (exit code 77) or whole (0).
int salvaFinoA(const QString &program, long k)
{
    return finitoAlPasso([&] { salva(program); }, k);
}

class FileSostituiti : public ::testing::Test {
  protected:
    QTemporaryDir base;
    Snapshot prima, dopo;
    long passi = 0;

    void SetUp() override
    {
        faiProgramma(base.path());
        prima = snapshotProgramma(base.path());
        QTemporaryDir copia;
        copiaCartella(base.path(), copia.path());
        faults::arm(LONG_MAX, faults::Mode::Throw);
        salva(copia.path());
        passi = faults::passed();
        faults::disarm();
        dopo = snapshotProgramma(copia.path());
        ASSERT_EQ(dopo.at(QStringLiteral("Dati.ini")), kIniDopo);
        ASSERT_EQ(dopo.at(QStringLiteral("archivio/RIBA.TXT")), kBanca);
        ASSERT_FALSE(same(prima, dopo));
        ASSERT_GE(passi, 10);
    }
    void TearDown() override { faults::disarm(); }

    static QString dati(const QString &program) { return program + QStringLiteral("/DATI"); }
};

} // namespace

TEST_F(FileSostituiti, AnErrorAtAnyStepLeavesTablesAndFilesAsBefore)
{
    for (long k = 1; k <= passi; ++k) {
        QTemporaryDir d;
        copiaCartella(base.path(), d.path());
        faults::arm(k, faults::Mode::Throw);
        EXPECT_THROW(salva(d.path()), DbError) << "step " << k;
        faults::disarm();
        EXPECT_TRUE(same(snapshotProgramma(d.path()), prima)) << "step " << k;
        EXPECT_FALSE(QFileInfo::exists(QDir(dati(d.path())).filePath(Journal::fileName()))) << "step " << k;
        // Nothing of the save is left in the process either: the same save goes through.
        EXPECT_FALSE(Journal::staged(d.path() + QStringLiteral("/Dati.ini"))) << "step " << k;
        salva(d.path());
        EXPECT_TRUE(same(snapshotProgramma(d.path()), dopo)) << "step " << k;
    }
}

TEST_F(FileSostituiti, AProcessEndedAtAnyStepLeavesTablesAndFilesWholeBeforeOrAfter)
{
    bool giunto = false;
    for (long k = 1; k <= passi + 1; ++k) {
        QTemporaryDir d;
        copiaCartella(base.path(), d.path());
        ASSERT_EQ(salvaFinoA(d.path(), k), k <= passi ? 77 : 0) << "step " << k;
        QString annullato;
        {
            Database db(dati(d.path()));
            db.open(); // the next start: rolls back what the ended save left
            annullato = db.undoneSave();
        }
        const Snapshot ora = snapshotProgramma(d.path());
        if (same(ora, prima)) {
            EXPECT_FALSE(giunto) << "step " << k << ": back to before after the save was whole";
        } else {
            EXPECT_TRUE(same(ora, dopo)) << "step " << k;
            EXPECT_TRUE(annullato.isEmpty()) << "step " << k;
            giunto = true;
        }
        if (!annullato.isEmpty()) {
            EXPECT_EQ(annullato, QStringLiteral("carico di prova")) << "step " << k;
            EXPECT_TRUE(same(ora, prima)) << "step " << k << ": said undone";
        }
        EXPECT_FALSE(QFileInfo::exists(QDir(dati(d.path())).filePath(Journal::fileName()))) << "step " << k;
    }
    EXPECT_TRUE(giunto);
    // The file for the bank made by the save is for its owner alone.
    QTemporaryDir d;
    copiaCartella(base.path(), d.path());
    salva(d.path());
    const QFileDevice::Permissions p =
        QFileInfo(d.path() + QStringLiteral("/archivio/RIBA.TXT")).permissions();
    EXPECT_EQ(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                   QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(p & QFileDevice::ReadOwner);
}

// A power cut before the journal's flush can lose any of its sectors: no file was replaced on its
// account, so the next start drops it and everything is as before, the settings file included.
TEST_F(FileSostituiti, AJournalMissingASectorLeavesTheFilesAsBefore)
{
    QByteArray log;
    QTemporaryDir intero;
    for (long k = 1; k <= passi && log.isEmpty(); ++k) {
        QTemporaryDir d;
        copiaCartella(base.path(), d.path());
        ASSERT_EQ(salvaFinoA(d.path(), k), 77);
        const QString jnl = QDir(dati(d.path())).filePath(Journal::fileName());
        if (!QFileInfo::exists(jnl) || !same(snapshotProgramma(d.path()), prima))
            continue;
        const QByteArray bytes = readAll(jnl);
        if (!bytes.contains("Dati.ini"))
            continue; // the files' records are not on disk yet
        QTemporaryDir prova;
        copiaCartella(d.path(), prova.path());
        Database db(dati(prova.path()));
        db.open();
        if (db.undoneSave().isEmpty())
            continue; // cut inside the journal's own write
        log = bytes;
        copiaCartella(d.path(), intero.path());
    }
    ASSERT_FALSE(log.isEmpty());
    for (qsizetype at = 0; at < log.size(); at += 512) {
        QTemporaryDir d;
        copiaCartella(intero.path(), d.path());
        QByteArray cut = log;
        const qsizetype n = std::min<qsizetype>(512, cut.size() - at);
        cut.replace(at, n, QByteArray(n, '\0'));
        writeAll(QDir(dati(d.path())).filePath(Journal::fileName()), cut);
        Database db(dati(d.path()));
        ASSERT_NO_THROW(db.open()) << "bytes from " << at;
        EXPECT_TRUE(same(snapshotProgramma(d.path()), prima)) << "bytes from " << at;
        EXPECT_TRUE(db.undoneSave().isEmpty()) << "bytes from " << at;
    }
}

// Run under strace: each replaced file is flushed, renamed only while the journal that can put it
// back is on disk, and its folder flushed before that journal goes.
TEST_F(FileSostituiti, EachFileSurvivesAPowerCutWithItsTables)
{
    QTemporaryDir d;
    copiaCartella(base.path(), d.path());
    const Traccia t = tracciaFiglio(QStringLiteral("FileSostituitiChild.Run"),
                                    {{QStringLiteral("ZEST_FIGLIO_CARTELLA"), d.path()}});
    const QString jnl = QDir(dati(d.path())).filePath(Journal::fileName());
    EXPECT_TRUE(sopravviveAlloSpegnimento(t, d.path() + QStringLiteral("/Dati.ini"), jnl));
    EXPECT_TRUE(sopravviveAlloSpegnimento(t, d.path() + QStringLiteral("/archivio/RIBA.TXT"), jnl));
    EXPECT_TRUE(same(snapshotProgramma(d.path()), dopo));
}

TEST(FileSostituitiChild, Run)
{
    const QString program = cartellaFiglio();
    if (program.isEmpty())
        GTEST_SKIP() << "runs only as the child of the test that traces it";
    salva(program);
}

// Inside the save a reader sees the new content at once; after a rollback the old one again, and
// a file the save would have made is not there.
TEST(FileSostituitiInMemoria, ReadersSeeTheOpenSaveAndARollbackForgetsIt)
{
    QTemporaryDir d;
    faiProgramma(d.path());
    const QString ini = d.path() + QStringLiteral("/Dati.ini");
    const QString nuovo = d.path() + QStringLiteral("/archivio/NUOVO.TXT");
    Database db(d.path() + QStringLiteral("/DATI"));
    EXPECT_THROW(db.replaceFile(ini, kIniDopo), DbError); // outside a save
    {
        Transaction tx(db);
        db.replaceFile(ini, "[A]\r\nB=1\r\n");
        db.replaceFile(ini, kIniDopo); // the last content counts
        db.replaceFile(nuovo, "x");
        EXPECT_EQ(Journal::staged(ini), kIniDopo);
        EXPECT_EQ(Journal::staged(d.path() + QStringLiteral("/./archivio/../Dati.ini")), kIniDopo);
        EXPECT_EQ(readAll(ini), kIniPrima); // nothing on disk before the commit
    }
    EXPECT_FALSE(Journal::staged(ini));
    EXPECT_EQ(readAll(ini), kIniPrima);
    EXPECT_FALSE(QFileInfo::exists(nuovo));
    {
        Transaction tx(db);
        db.replaceFile(ini, kIniDopo);
        tx.commit();
    }
    EXPECT_EQ(readAll(ini), kIniDopo);
    EXPECT_FALSE(QFileInfo::exists(ini + Journal::tempSuffix()));

    // A folder in the way of the file: refused before anything is written.
    QDir().mkpath(nuovo);
    Transaction tx(db);
    EXPECT_THROW(db.replaceFile(nuovo, "x"), DbError);
}

// A save taken back puts its replaced file back with its tables, unless the file was written
// again since: then nothing is taken back.
TEST(FileSostituitiRipresi, ASaveTakenBackPutsTheFileBackUnlessWrittenSince)
{
    for (const bool scrittoDopo : {false, true}) {
        SCOPED_TRACE(scrittoDopo ? "written since" : "untouched since");
        QTemporaryDir d;
        faiProgramma(d.path());
        const Snapshot prima = snapshotProgramma(d.path());
        const QString ini = d.path() + QStringLiteral("/Dati.ini");
        Database db(d.path() + QStringLiteral("/DATI"));
        Table c(&db, QStringLiteral("COUNTERS"));
        c.open();
        db.beginTransaction();
        c.first();
        c.edit();
        c["ACQUISTI"].setInteger(101);
        c.post();
        db.replaceFile(ini, kIniDopo);
        const auto salvato = commitUndoable(db);
        ASSERT_TRUE(salvato);
        if (scrittoDopo) {
            Transaction tx(db);
            db.replaceFile(ini, "[ALTRO]\r\nX=1\r\n");
            tx.commit();
        }
        EXPECT_EQ(undoSave(db, *salvato), !scrittoDopo);
        if (!scrittoDopo) {
            EXPECT_TRUE(same(snapshotProgramma(d.path()), prima));
            EXPECT_EQ(c["ACQUISTI"].asInteger(), 100);
        } else {
            EXPECT_EQ(readAll(ini), QByteArray("[ALTRO]\r\nX=1\r\n"));
            EXPECT_EQ(c["ACQUISTI"].asInteger(), 101);
        }
    }
}

namespace {

// A save that replaced a file on a stick, ended after the file's rename, the stick out at the next
// start: what the journal held for that file is kept until the stick is back, told at every start
// meanwhile, and put back then, or before a save replaces that file again, whose own undo then
// holds last month's file.
class FileInAttesa : public ::testing::Test {
  protected:
    QTemporaryDir base;
    QString programma = base.path() + QStringLiteral("/programma");
    QString chiavetta = base.path() + QStringLiteral("/chiavetta");
    QString fuori = base.path() + QStringLiteral("/chiavetta-fuori");
    QString banca = chiavetta + QStringLiteral("/RIBA.TXT");
    QString attesa = programma + QStringLiteral("/DATI/") + Journal::waitingFileName();
    const QByteArray vecchio = "ULTIMO FILE\r\n";

    void salvaSullaChiavetta(const QByteArray &bytes)
    {
        Database db(programma + QStringLiteral("/DATI"));
        Transaction tx(db, QStringLiteral("file per la banca"));
        db.replaceFile(programma + QStringLiteral("/Dati.ini"), kIniDopo);
        db.replaceFile(banca, bytes);
        tx.commit();
    }

    void SetUp() override
    {
        faiProgramma(programma);
        QDir().mkpath(chiavetta);
        writeAll(banca, vecchio);
        // The first step after which the stick holds the new file and the journal is still there.
        for (long k = 1;; ++k) {
            ASSERT_LT(k, 200);
            QTemporaryDir prova;
            copiaCartella(base.path(), prova.path());
            const QString p = prova.path() + QStringLiteral("/programma");
            const QString c = prova.path() + QStringLiteral("/chiavetta/RIBA.TXT");
            const int esito = finitoAlPasso(
                [&] {
                    Database db(p + QStringLiteral("/DATI"));
                    Transaction tx(db, QStringLiteral("file per la banca"));
                    db.replaceFile(p + QStringLiteral("/Dati.ini"), kIniDopo);
                    db.replaceFile(c, kBanca);
                    tx.commit();
                },
                k);
            ASSERT_EQ(esito, 77);
            if (readAll(c) == kBanca && QFile::exists(p + QStringLiteral("/DATI/") + Journal::fileName())) {
                QDir(base.path()).removeRecursively();
                copiaCartella(prova.path(), base.path());
                break;
            }
        }
        ASSERT_EQ(readAll(banca), kBanca);
    }

    QStringList avvio(QString *annullato = nullptr)
    {
        QString nome;
        QStringList detti;
        EXPECT_NO_THROW(Journal::recover(programma + QStringLiteral("/DATI"), &nome, &detti));
        if (annullato)
            *annullato = nome;
        return detti;
    }
};

} // namespace

TEST_F(FileInAttesa, TheStickBackAtALaterStartGetsItsFileBack)
{
    ASSERT_TRUE(QDir().rename(chiavetta, fuori));
    QString annullato;
    QStringList detti = avvio(&annullato);
    EXPECT_EQ(annullato, QStringLiteral("file per la banca"));
    EXPECT_EQ(readAll(programma + QStringLiteral("/Dati.ini")), kIniPrima);
    ASSERT_EQ(detti.size(), 1);
    EXPECT_TRUE(detti[0].startsWith(QStringLiteral("Il file \"%1\" non è stato rimesso com'era prima di quel "
                                                   "salvataggio: la cartella")
                                        .arg(QDir::toNativeSeparators(banca))))
        << detti[0].toStdString();
    EXPECT_TRUE(QFile::exists(attesa));
    EXPECT_FALSE(QFile::exists(programma + QStringLiteral("/DATI/") + Journal::fileName()));

    detti = avvio(&annullato); // a later start, the stick still out
    EXPECT_TRUE(annullato.isEmpty());
    ASSERT_EQ(detti.size(), 1);
    EXPECT_TRUE(detti[0].contains(QStringLiteral("non è stato ancora rimesso"))) << detti[0].toStdString();

    ASSERT_TRUE(QDir().rename(fuori, chiavetta));
    detti = avvio();
    EXPECT_EQ(readAll(banca), vecchio);
    EXPECT_EQ(detti, QStringList{QStringLiteral("Il file \"%1\" è stato rimesso com'era prima del salvataggio non "
                                                "concluso.")
                                     .arg(QDir::toNativeSeparators(banca))});
    EXPECT_FALSE(QFile::exists(attesa));
    EXPECT_TRUE(avvio().isEmpty());
}

TEST_F(FileInAttesa, ASaveOfTheSameFileWithTheStickBackPutsItBackFirst)
{
    ASSERT_TRUE(QDir().rename(chiavetta, fuori));
    avvio();
    ASSERT_TRUE(QDir().rename(fuori, chiavetta));
    // A save of the file again, not finished: undone, it leaves last month's file, not the file of
    // the save undone before.
    {
        Database db(programma + QStringLiteral("/DATI"));
        Transaction tx(db, QStringLiteral("file per la banca"));
        db.replaceFile(banca, "ALTRO\r\n");
        EXPECT_FALSE(QFile::exists(attesa));
        EXPECT_EQ(readAll(banca), vecchio);
    }
    EXPECT_EQ(readAll(banca), vecchio);
    salvaSullaChiavetta("ALTRO\r\n");
    EXPECT_EQ(readAll(banca), QByteArray("ALTRO\r\n"));
    EXPECT_TRUE(avvio().isEmpty());
}
