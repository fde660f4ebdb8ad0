// The program started over the archive a shop brings along, damaged: every table and memo file of a
// fresh set, each kind of damage, one start in a child process each. A start either goes on or stops
// with a message naming the file; it never aborts; whatever it writes, the owner is told about.
// "Dati.ini" with settings out of their range, or without the decimals, is told at start with the
// values used.
#include "Children.h"
#include "FileBytes.h"
#include "TempFolder.h"

#include "app/Program.h"
#include "db/Table.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/ScriptedDialogs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

const char *const kCartella = "ZEST_AVVIO_DANNEGGIATO";

// The child: the program's start in the folder given, every dialog answered as Cancel or No and
// written out, then what the start left for the message loop (a damaged memo's notice).
TEST(AvvioDanneggiatoChild, Run)
{
    const QString folder = qEnvironmentVariable(kCartella);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by AvvioDanneggiatoTest";
    PathProgramma = folder;
    plat::ScriptedDialogs dialogs([](const QString &) {});
    dialogs.install();
    const std::optional<int> fine = startProgram();
    QTest::qWait(50);
    for (const plat::ScriptedDialogs::Shown &s : dialogs.shown()) {
        QString text = s.text;
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        std::printf("DIALOG %d %s\n", int(s.kind), qPrintable(text));
    }
    std::printf(fine ? "STOPPED %d\n" : "STARTED\n", fine.value_or(0));
    std::fflush(stdout);
    ::_exit(0);
}

struct Avvio {
    int exitCode = -1; // -1: the child did not end normally (an abort)
    QByteArray out;    // its output and error output
    bool started() const { return out.contains("\nSTARTED\n") || out.startsWith("STARTED\n"); }
    bool stopped() const { return out.contains("STOPPED "); }
    QStringList dialogs() const
    {
        QStringList d;
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("DIALOG "))
                d << QString::fromUtf8(line.mid(9));
        return d;
    }
    QString told() const { return dialogs().join(QLatin1Char('\n')); }
};

// The program started in each folder, a few at a time.
std::vector<Avvio> avvia(const QStringList &folders)
{
    std::vector<Avvio> results(size_t(folders.size()));
    const qsizetype atOnce = 4;
    for (qsizetype first = 0; first < folders.size(); first += atOnce) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (qsizetype i = first; i < folders.size() && i < first + atOnce; ++i) {
            auto child = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QLatin1String(kCartella), folders[i]);
            child->setProcessEnvironment(env);
            child->setProcessChannelMode(QProcess::MergedChannels);
            child->start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=AvvioDanneggiatoChild.Run")});
            running.push_back(std::move(child));
        }
        for (size_t j = 0; j < running.size(); ++j) {
            QProcess &child = *running[j];
            EXPECT_TRUE(child.waitForFinished(300000)) << folders[qsizetype(first) + qsizetype(j)].toStdString();
            Avvio &r = results[size_t(first) + j];
            r.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
            r.out = child.readAll();
        }
    }
    return results;
}

// Every file of the program folder (DATI, "Dati.ini", folders beside DATI) by name and bytes.
Snapshot fotografia(const QString &program)
{
    Snapshot all;
    QDirIterator it(program, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(program.size());
        all[name] = it.fileInfo().isDir() ? QByteArray("<cartella>") : readAll(path);
    }
    return all;
}

quint32 le(const QByteArray &b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint32(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}
void putLe(QByteArray &b, int at, int bytes, quint32 v)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A memo pointer cell of a table's file: the first row that has one, as (offset, width); none when
// the table has no memo column or no row pointing at a memo.
std::optional<std::pair<int, int>> primoPuntatore(const QByteArray &dbf)
{
    if (dbf.size() < 32)
        return std::nullopt;
    const int headerLength = int(le(dbf, 8, 2)), recordLength = int(le(dbf, 10, 2));
    const int rows = int(le(dbf, 4, 4));
    int offset = 1;
    for (int at = 32; at + 32 <= headerLength && dbf[at] != '\x0D'; at += 32) {
        const char type = dbf[at + 11];
        const int width = static_cast<unsigned char>(dbf[at + 16]);
        if (type == 'M' || type == 'B')
            for (int r = 0; r < rows; ++r) {
                const int cell = headerLength + r * recordLength + offset;
                if (cell + width <= dbf.size() && !dbf.mid(cell, width).trimmed().isEmpty())
                    return std::make_pair(cell, width);
            }
        offset += width;
    }
    return std::nullopt;
}

struct Caso {
    QString file;  // in DATI
    QString danno; // what was done to it
    QString cartella;
};

class AvvioDanneggiatoTest : public ::testing::Test {
  protected:
    // A fresh set with a few memos in every table that can hold them, started once.
    void SetUp() override
    {
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QBuffer bmp;
        bmp.open(QIODevice::WriteOnly);
        logo.save(&bmp, "BMP");
        db::Database base(fresco.dati());
        const std::pair<const char *, const char *> memo[] = {{"CLIENTI", "NOTE"},  {"CLIENTE", "NOTE"},
                                                              {"FORNITOR", "NOTE"}, {"ARTICOLI", "FOTO"},
                                                              {"ARTICOLO", "FOTO"}, {"TABLE6", "NOTE"}};
        for (const auto &[tabella, colonna] : memo) {
            db::Table t(&base, QLatin1String(tabella));
            t.open();
            for (int i = 1; i <= 3; ++i) {
                t.append();
                if (t.hasField(QStringLiteral("CODICE")))
                    t[QStringLiteral("CODICE")].setInteger(i);
                if (QLatin1String(colonna) == QLatin1String("FOTO"))
                    t[colonna].setBytes(bmp.data());
                else
                    t[colonna].setString(QStringLiteral("nota %1 di %2").arg(i).arg(QLatin1String(tabella)));
                t.post();
            }
        }
        db::Table config(&base, QStringLiteral("CONFIG"));
        config.open();
        if (config.isEmpty())
            config.append();
        else
            config.edit();
        config[QStringLiteral("RAGIONE")].setString(QStringLiteral("NEGOZIO DI PROVA"));
        config[QStringLiteral("ISLOGO")].setBoolean(true);
        config[QStringLiteral("LOGO")].setBytes(bmp.data());
        config.post();
        base.close();
        writeAll(fresco.file(QStringLiteral("Dati.ini")),
                 "[GENERALI]\r\nAUTOSAVE=0\r\n[DECIMALI]\r\nDECDET=2\r\nDECTOT=2\r\nDECQTA=2\r\n");
        // The first start does what any first start does; from then on a start on these files
        // writes nothing.
        const std::vector<Avvio> primo = avvia({fresco.path()});
        ASSERT_TRUE(primo[0].started()) << primo[0].out.toStdString();
        prima = fotografia(fresco.path());
        const std::vector<Avvio> secondo = avvia({fresco.path()});
        ASSERT_EQ(secondo[0].exitCode, 0) << secondo[0].out.toStdString();
        ASSERT_TRUE(secondo[0].started()) << secondo[0].out.toStdString();
        EXPECT_TRUE(secondo[0].dialogs().isEmpty()) << secondo[0].out.toStdString();
        ASSERT_TRUE(same(prima, fotografia(fresco.path())));
    }

    // A copy of the started fresh set, for one case.
    QString copia(int n)
    {
        const QString c = casi.path() + QStringLiteral("caso%1/").arg(n);
        const auto r = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), fresco.path(), c});
        EXPECT_EQ(r, 0);
        return c;
    }

    TempFolder fresco{true};
    TempFolder casi;
    Snapshot prima;
};

// Whether the child's start kept its promises over the case: no abort, started or stopped with
// the file named, and every file it changed told about.
void giudica(const Caso &c, const Avvio &a, const Snapshot &danneggiato)
{
    SCOPED_TRACE(QStringLiteral("%1: %2").arg(c.file, c.danno).toStdString());
    const QString tabella = QFileInfo(c.file).completeBaseName().toUpper();
    EXPECT_EQ(a.exitCode, 0) << a.out.toStdString();
    EXPECT_TRUE(a.started() != a.stopped()) << a.out.toStdString();
    if (a.stopped())
        EXPECT_TRUE(a.told().contains(tabella, Qt::CaseInsensitive)) << a.out.toStdString();
    const Snapshot dopo = fotografia(c.cartella);
    for (const auto &[name, bytes] : dopo) {
        const auto was = danneggiato.find(name);
        if (was != danneggiato.end() && was->second == bytes)
            continue;
        const QString base = QFileInfo(name).completeBaseName().section(QLatin1Char('-'), 0, 0);
        EXPECT_TRUE(a.told().contains(base, Qt::CaseInsensitive))
            << name.toStdString() << " written without a word: " << a.out.toStdString();
    }
    for (const auto &[name, bytes] : danneggiato)
        if (!dopo.count(name))
            EXPECT_TRUE(a.told().contains(QFileInfo(name).completeBaseName(), Qt::CaseInsensitive))
                << name.toStdString() << " removed without a word: " << a.out.toStdString();
}

TEST_F(AvvioDanneggiatoTest, EveryFileEachDamageStartsOrStopsNamingIt)
{
    std::mt19937 rng(57);
    auto tra = [&rng](int lo, int hi) { return hi <= lo ? lo : lo + int(rng() % quint32(hi - lo + 1)); };
    std::vector<Caso> elenco;
    std::vector<Snapshot> danneggiati;
    QStringList cartelle;
    const QStringList files = QDir(fresco.dati()).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 50);
    for (const QString &file : files) {
        const QByteArray bytes = readAll(fresco.dati() + QLatin1Char('/') + file);
        const bool dbf = file.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive);
        std::vector<std::pair<QString, std::function<void(const QString &)>>> danni;
        danni.emplace_back(QStringLiteral("mancante"), [](const QString &p) { QFile::remove(p); });
        danni.emplace_back(QStringLiteral("vuoto"), [](const QString &p) { QFile(p).resize(0); });
        const int header = dbf ? int(le(bytes, 8, 2)) : 512;
        const int cutHeader = tra(1, std::min<int>(header, int(bytes.size())) - 1);
        danni.emplace_back(QStringLiteral("tagliato nell'intestazione a %1 byte").arg(cutHeader),
                           [cutHeader](const QString &p) { QFile(p).resize(cutHeader); });
        if (dbf) {
            const int recordLength = int(le(bytes, 10, 2));
            const int rows = int(le(bytes, 4, 4));
            if (rows > 0) {
                const int row = tra(0, rows - 1);
                const int cut = header + row * recordLength + tra(1, recordLength - 1);
                danni.emplace_back(QStringLiteral("tagliato nella riga %1 a %2 byte").arg(row + 1).arg(cut),
                                   [cut](const QString &p) { QFile(p).resize(cut); });
            }
            const int lie = rng() % 2 ? rows + tra(1, 5) : std::max(0, rows - tra(1, 3));
            if (lie != rows)
                danni.emplace_back(QStringLiteral("intestazione che dice %1 righe invece di %2").arg(lie).arg(rows),
                                   [lie](const QString &p) {
                                       QByteArray b = readAll(p);
                                       putLe(b, 4, 4, quint32(lie));
                                       writeAll(p, b);
                                   });
            if (const auto cell = primoPuntatore(bytes)) {
                const int block = tra(1000, 99999999);
                danni.emplace_back(QStringLiteral("puntatore al memo %1 oltre la fine").arg(block),
                                   [cell, block](const QString &p) {
                                       QByteArray b = readAll(p);
                                       b.replace(cell->first, cell->second,
                                                 QByteArray::number(block).rightJustified(cell->second, ' '));
                                       writeAll(p, b);
                                   });
            }
        } else if (bytes.size() > 512) {
            const int cut = tra(513, int(bytes.size()) - 1);
            danni.emplace_back(QStringLiteral("tagliato in un memo a %1 byte").arg(cut),
                               [cut](const QString &p) { QFile(p).resize(cut); });
        }
        for (const auto &[danno, fai] : danni) {
            Caso c{file, danno, copia(int(elenco.size()))};
            fai(c.cartella + QStringLiteral("DATI/") + file);
            danneggiati.push_back(fotografia(c.cartella));
            cartelle << c.cartella;
            elenco.push_back(c);
        }
    }
    const std::vector<Avvio> avvii = avvia(cartelle);
    int partiti = 0;
    for (size_t i = 0; i < elenco.size(); ++i) {
        giudica(elenco[i], avvii[i], danneggiati[i]);
        partiti += avvii[i].started();
    }
    // Most damage is in tables the start does not need.
    EXPECT_GT(partiti, int(elenco.size()) / 2);
}

// The memo files a shop that copied only the ".DBF" files has not got, and the logo's memo
// pointer past the end: the program starts, and the owner is told which file and why.
TEST_F(AvvioDanneggiatoTest, ConfigurationMemoDamagedStartsAndSaysSo)
{
    const struct {
        const char *danno;
        std::function<void(const QString &dati)> fai;
        const char *detto;
    } casiMemo[] = {
        {"CONFIG.DBT mancante", [](const QString &d) { QFile::remove(d + QStringLiteral("/CONFIG.DBT")); },
         "mancante"},
        {"CONFIG.DBT vuoto", [](const QString &d) { QFile(d + QStringLiteral("/CONFIG.DBT")).resize(0); },
         "intestazione"},
        {"logo oltre la fine",
         [](const QString &d) {
             const QString p = d + QStringLiteral("/CONFIG.DBF");
             QByteArray b = readAll(p);
             const auto cell = primoPuntatore(b);
             ASSERT_TRUE(cell.has_value());
             b.replace(cell->first, cell->second, QByteArray("  99999999"));
             writeAll(p, b);
         },
         "oltre la fine"},
    };
    QStringList cartelle;
    int n = 0;
    for (const auto &c : casiMemo) {
        cartelle << copia(n++);
        c.fai(cartelle.back() + QStringLiteral("DATI"));
    }
    const std::vector<Avvio> avvii = avvia(cartelle);
    for (size_t i = 0; i < avvii.size(); ++i) {
        SCOPED_TRACE(casiMemo[i].danno);
        EXPECT_EQ(avvii[i].exitCode, 0) << avvii[i].out.toStdString();
        EXPECT_TRUE(avvii[i].started()) << avvii[i].out.toStdString();
        EXPECT_TRUE(avvii[i].told().contains(QStringLiteral("CONFIG.DBT"))) << avvii[i].out.toStdString();
        EXPECT_TRUE(avvii[i].told().contains(QString::fromLatin1(casiMemo[i].detto))) << avvii[i].out.toStdString();
    }
}

// Settings a hand or another program put outside what the configuration offers: the start says
// which, with the value it uses instead.
TEST_F(AvvioDanneggiatoTest, SettingsOutOfTheirRangeAreToldAtStart)
{
    const struct {
        const char *ini;
        QStringList detto;
    } casiIni[] = {
        {"[DECIMALI]\r\nDECTOT=-3\r\n", {"[DECIMALI] DECTOT=-3: fuori dai valori ammessi (da 2 a 5), si usa 2"}},
        {"[DECIMALI]\r\nDECTOT=99\r\nDECQTA=abc\r\n",
         {"DECTOT=99: fuori dai valori ammessi (da 2 a 5), si usa 5", "DECQTA=abc: non è un numero intero, si usa 2"}},
        {"[FATTURA]\r\nMARGSUP=0\r\n[PALMARE]\r\nFREQ=12\r\n[REGCASSA]\r\nMARCA=9\r\n",
         {"MARGSUP=0: fuori dai valori ammessi (da 5 a 30), si usa 5", "FREQ=12: fuori dai valori ammessi (da 0 a 6), si usa 3",
          "MARCA=9: fuori dai valori ammessi (da 1 a 7), si usa 1"}},
        {"[DECIMALI]\r\nDECTOT=4\r\nDECDET=5\r\nDECQTA=0\r\n", {}},
        // Lines ended by a CR alone are lines all the same.
        {"[DECIMALI]\rDECTOT=3\rDECDET=3\rDECQTA=1\r", {}},
        {"[GENERALI]\r\nAUTOSAVE=0\r\n",
         {"[DECIMALI] DECDET manca, si usa 2", "[DECIMALI] DECTOT manca, si usa 2", "[DECIMALI] DECQTA manca, si usa 2"}},
    };
    QStringList cartelle;
    int n = 0;
    for (const auto &c : casiIni) {
        cartelle << copia(n++);
        writeAll(cartelle.back() + QStringLiteral("Dati.ini"), c.ini);
    }
    const std::vector<Avvio> avvii = avvia(cartelle);
    for (size_t i = 0; i < avvii.size(); ++i) {
        SCOPED_TRACE(casiIni[i].ini);
        EXPECT_EQ(avvii[i].exitCode, 0) << avvii[i].out.toStdString();
        EXPECT_TRUE(avvii[i].started()) << avvii[i].out.toStdString();
        for (const QString &d : casiIni[i].detto)
            EXPECT_TRUE(avvii[i].told().contains(d)) << d.toStdString() << "\n" << avvii[i].out.toStdString();
        if (casiIni[i].detto.isEmpty())
            EXPECT_EQ(avvii[i].dialogs(), QStringList()) << avvii[i].out.toStdString();
        // Nothing is written at start: the values used reach the file with the next "Salva".
        EXPECT_EQ(readAll(cartelle[qsizetype(i)] + QStringLiteral("Dati.ini")), QByteArray(casiIni[i].ini));
    }
}

} // namespace
