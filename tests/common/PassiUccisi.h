#pragma once

// A save run again in child processes, each in its own copy of a program folder and ended at one
// of the save's write steps (the last child runs it to its end), and what each child left as the
// next start finds it.
//
//     const long passi = contaPassi([&] { ...the save... });   // here, with the folder put back after
//     const auto figli = uccidiAOgniPasso(programma, passi, "MioFiglio.*");
//     for (const Figlio &f : figli) ...Avvio a(f.cartella)...
// and the child test `MioFiglio.Run` starts with `if (!passoDelFiglio(cartella, passo)) GTEST_SKIP()`,
// arms db::faults with Mode::Exit at `passo` and runs the same save on `cartella`.

#include "Children.h"
#include "FileBytes.h"
#include "db/Journal.h"
#include "db/Table.h"
#include "platform/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include <unistd.h>

// The write steps of a save, counted by running it here.
inline long contaPassi(const std::function<void()> &salva)
{
    db::faults::arm(LONG_MAX, db::faults::Mode::Throw);
    salva();
    const long passi = db::faults::passed();
    db::faults::disarm();
    return passi;
}

// Every file of the program folder's DATI (the journal left out, each table's day of last write
// masked: a save done on another day writes another one) and "Dati.ini".
inline Snapshot statoArchivio(const QString &programma)
{
    Snapshot s;
    const QDir dati(QDir(programma).filePath(QStringLiteral("DATI")));
    for (const QString &name : dati.entryList(QDir::Files | QDir::Hidden)) {
        if (name == db::Journal::fileName())
            continue;
        QByteArray bytes = readAll(dati.filePath(name));
        if (name.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive) && bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        s[QStringLiteral("DATI/") + name] = bytes;
    }
    s[QStringLiteral("Dati.ini")] = readAll(QDir(programma).filePath(QStringLiteral("Dati.ini")));
    return s;
}

// The program folder `a` made a copy of `da`: its DATI and "Dati.ini".
inline void copiaProgramma(const QString &da, const QString &a)
{
    const QDir verso(QDir(a).filePath(QStringLiteral("DATI")));
    ASSERT_TRUE(QDir().mkpath(verso.path()));
    for (const QString &name : verso.entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::remove(verso.filePath(name)));
    const QDir dati(QDir(da).filePath(QStringLiteral("DATI")));
    for (const QString &name : dati.entryList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(dati.filePath(name), verso.filePath(name)));
    const QString ini = QDir(da).filePath(QStringLiteral("Dati.ini"));
    QFile::remove(QDir(a).filePath(QStringLiteral("Dati.ini")));
    if (QFile::exists(ini)) {
        ASSERT_TRUE(QFile::copy(ini, QDir(a).filePath(QStringLiteral("Dati.ini"))));
    }
}

struct Figlio {
    long passo = 0;
    QString cartella; // its program folder, with a trailing '/'
    ChildResult esito;
};

// One copy of `programma` per step, 1 to passi + 1, and a child in each ended at that step.
// The copies live as long as the returned holder.
struct Figli {
    std::unique_ptr<QTemporaryDir> copie = std::make_unique<QTemporaryDir>();
    std::vector<Figlio> figli;
};

inline Figli uccidiAOgniPasso(const QString &programma, long passi, const QString &filtro)
{
    Figli out;
    std::vector<std::map<QString, QString>> lavori;
    for (long k = 1; k <= passi + 1; ++k) {
        const QString cartella = out.copie->path() + QStringLiteral("/%1/").arg(k);
        copiaProgramma(programma, cartella);
        lavori.push_back({{QStringLiteral("ZEST_KILL_FOLDER"), cartella},
                          {QStringLiteral("ZEST_KILL_STEP"), QString::number(k)}});
        out.figli.push_back({k, cartella, {}});
    }
    const std::vector<ChildResult> esiti = runChildren(filtro, lavori);
    for (size_t i = 0; i < esiti.size(); ++i)
        out.figli[i].esito = esiti[i];
    return out;
}

// In a child: the program folder and the step to end at; false when the test runs on its own.
inline bool passoDelFiglio(QString &cartella, long &passo)
{
    cartella = QString::fromLocal8Bit(qgetenv("ZEST_KILL_FOLDER"));
    passo = qgetenv("ZEST_KILL_STEP").toLong();
    return !cartella.isEmpty();
}

// The fixture of a child test that uccidiAOgniPasso starts: its program folder and step, and the
// dialogs scripted so that any message fails the child. Skipped when the test runs on its own.
class FiglioUcciso : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!passoDelFiglio(programma, passo))
            GTEST_SKIP() << "runs only as the child of the test that ends it";
        dialoghi.install();
    }

    // Runs the save with db::faults set to end the process at the child's step; `fallito` is
    // reported when the save says it did not save. Then the child ends (0: the save ran whole).
    [[noreturn]] void salvaAlPasso(const std::function<bool()> &salva, const QString &fallito = {})
    {
        db::faults::arm(passo, db::faults::Mode::Exit);
        const bool salvato = salva();
        db::faults::disarm();
        if (!salvato)
            childFailed(fallito);
        std::fflush(stdout);
        ::_exit(0);
    }

    QString programma; // with its trailing separator
    long passo = 0;
    plat::ScriptedDialogs dialoghi{childFailed};
};

// A child's end: 77 when ended at its step, 0 when the save ran to its end.
inline void checkFiglio(const Figlio &f, long passi)
{
    EXPECT_FALSE(f.esito.out.contains("FAILED")) << "step " << f.passo << ": " << f.esito.out.toStdString();
    EXPECT_EQ(f.esito.exitCode, f.passo <= passi ? 77 : 0) << "step " << f.passo;
}

// The next start of a child's folder as the engine sees it: what it rolled back and repaired.
struct Avvio {
    explicit Avvio(const QString &programma) : db(QDir(programma).filePath(QStringLiteral("DATI")))
    {
        db.open();
        annullato = db.undoneSave();
        riparate = db.repairedTables();
        db.close();
        giornale = QFile::exists(QDir(programma).filePath(QStringLiteral("DATI/")) + db::Journal::fileName());
    }
    db::Database db;
    QString annullato;
    QStringList riparate;
    bool giornale = false;
};

// The save run here on a copy of `programma`, its steps counted, and the copy as it left it.
struct Misura {
    long passi = 0;
    Snapshot dopo;
    std::unique_ptr<QTemporaryDir> copia = std::make_unique<QTemporaryDir>();
    QString cartella() const { return copia->path() + QStringLiteral("/"); }
};

inline Misura misuraSalvataggio(const QString &programma, const std::function<void(db::Database &)> &salva)
{
    Misura m;
    copiaProgramma(programma, m.cartella());
    {
        db::Database base(m.cartella() + QStringLiteral("DATI"));
        m.passi = contaPassi([&] { salva(base); });
    }
    m.dopo = statoArchivio(m.cartella());
    return m;
}

// Each child's folder as the next start finds it: no table to repair, no journal left, and wholly
// as `prima` or wholly as `dopo`, never back to `prima` once a child reached `dopo`, which one
// did. `vedi` looks further at a folder, told which of the two it holds.
inline void interoPrimaODopo(const Figli &figli, long passi, const Snapshot &prima, const Snapshot &dopo,
                             const std::function<void(const QString &cartella, bool salvato)> &vedi = {})
{
    bool raggiunto = false;
    for (const Figlio &f : figli.figli) {
        SCOPED_TRACE("step " + std::to_string(f.passo));
        checkFiglio(f, passi);
        const Avvio avvio(f.cartella);
        EXPECT_TRUE(avvio.riparate.isEmpty()) << avvio.riparate.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(avvio.giornale);
        const Snapshot ora = statoArchivio(f.cartella);
        const bool salvato = !same(ora, prima);
        if (salvato) {
            EXPECT_TRUE(same(ora, dopo));
            raggiunto = true;
        } else {
            EXPECT_FALSE(raggiunto) << "back to before after the save was whole";
        }
        if (vedi)
            vedi(f.cartella, salvato);
    }
    EXPECT_TRUE(raggiunto);
}
