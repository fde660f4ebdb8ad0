// A document editor's "Salva" over every kind (the sales editor, the purchase editor) is
// all-or-nothing: interrupted at every write step it leaves every table and "Dati.ini" as before,
// shows the error and keeps the document open to be saved again; a process saving and ended at any
// step leaves the document whole or absent. The sales editor's own cases follow: the head written
// for a print, and a process killed at random moments while saving.

#include "AcquistoFixture.h"
#include "Children.h"
#include "FileBytes.h"
#include "GuastiAcquisto.h"
#include "Peers.h"
#include "VenditaFixture.h"
#include "db/Journal.h"
#include "foundation/startup/Config.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "sales/editor/OverlayRighe.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <climits>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <type_traits>

#include <unistd.h>

namespace {

enum { cDescrizione = 2, cQuantita = 4, cPrezzo = 5 };

// The sales kind: invoice 1 with three lines, no down payment, stored before each case.
class VenditaGuasti : public GuastiFixture<VenditaFixture> {
  protected:
    void SetUp() override
    {
        VenditaFixture::SetUp();
        opzioni();
        primoDocumento(
            QStringLiteral("ROSSI MARIO"),
            {QStringLiteral("8001234567890"), QStringLiteral("8009999999990"), QStringLiteral("PENN01")});
    }

  public:
    void opzioni() {}

    // A new invoice: three lines, one of them free, and a down payment (both counters move).
    void nuova()
    {
        apri(0);
        scegliCliente(QStringLiteral("BIANCHI SRL"));
        perBarcode(QStringLiteral("8009999999990"));
        page->AddPicked(3);
        primaRigaVuota();
        page->cmanuale->setChecked(true);
        cella(cDescrizione, QStringLiteral("MANODOPERA"));
        cella(cQuantita, 3);
        cella(cPrezzo, 18.5);
        cella(8, 22);
        page->TElementi.post();
        page->ppagamento->isacconti->click();
        type(page->ppagamento->eacconto, QStringLiteral("20"));
        type(page->dbannotaz, QStringLiteral("Consegna al magazzino"));
    }

    // Invoice 1 changed: a line removed, two added, a down payment added (only the down payments'
    // counter moves).
    void modifica()
    {
        apri(0, 0, 1);
        page->TElementi.first();
        page->bEliminaClick();
        primaRigaVuota();
        perBarcode(QStringLiteral("8001234567890"));
        page->AddPicked(3);
        page->ppagamento->isacconti->click();
        type(page->ppagamento->eacconto, QStringLiteral("15"));
    }

    // The new invoice printed (its head written), then a line added: the head is not written
    // again, its changed totals go with the lines.
    void stampataPoiCambiata()
    {
        nuova();
        ASSERT_TRUE(page->WriteDocumentHead());
        primaRigaVuota();
        perBarcode(QStringLiteral("8001234567890"));
    }

    // Nothing left half-typed: what "Salva" reads is in place before the snapshot.
    void assesta()
    {
        if (page->TElementi.state() != db::Table::State::Browse)
            page->TElementi.post();
        page->RecalcTable();
        page->ppagamento->RecalcRate();
    }

    std::vector<CasoGuasti<VenditaGuasti>> casi()
    {
        return {{"new invoice", &VenditaGuasti::nuova},
                {"changed invoice", &VenditaGuasti::modifica},
                {"printed invoice changed", &VenditaGuasti::stampataPoiCambiata}};
    }

    QString nomeSalvataggio() const { return QStringLiteral("fattura immediata N° 2"); }
    QString filtroFiglio() const { return QStringLiteral("VenditaChild.*"); }
    void dopoFiglio(const QString &, const QByteArray &, bool) {}

    // What the editor shows of the header.
    std::string schermo()
    {
        return QStringList{page->numfat->text(),           page->datafat->text(),
                           page->DBCliente->currentText(), page->dbannotaz->text(),
                           page->dbtotale->text(),         page->ppagamento->eacconto->text()}
            .join(QLatin1Char('|'))
            .toStdString();
    }
};

// The purchase kind: invoice 1 with two lines stored before each case, the load number at 41, the
// article's prices following the purchase price.
class AcquistoGuasti : public GuastiAcquisto<AcquistoFixture> {
  protected:
    void SetUp() override
    {
        AcquistoFixture::SetUp();
        writeIni("[ACQUISTI]\r\nNUMERO=41\r\n");
        opzioni();
        primoDocumento(QStringLiteral("FERRAMENTA NORD"),
                       {QStringLiteral("8001234567890"), QStringLiteral("8009999999990")},
                       QStringLiteral("F1"));
    }

  public:
    void opzioni()
    {
        setOpzione(&TFConfig::AGGPRZACQ, true);
        setOpzione(&TFConfig::CalcPrzVnd, true);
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
        primaRigaCambiata();
    }

    // A supplier delivery note.
    void bolla()
    {
        apri(1);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        perBarcode(QStringLiteral("8009999999990"));
        numero(QStringLiteral("D1"));
    }

    std::vector<CasoGuasti<AcquistoGuasti>> casi()
    {
        return {{"new invoice", &AcquistoGuasti::nuova},
                {"changed invoice", &AcquistoGuasti::modifica},
                {"delivery note", &AcquistoGuasti::bolla}};
    }

    std::string schermo() { return testataMostrata(true); }

    QString nomeSalvataggio() const { return QStringLiteral("fattura d'acquisto N° N2 di COLORIFICIO SUD"); }
    QString filtroFiglio() const { return QStringLiteral("AcquistoChild.*"); }
    void dopoFiglio(const QString &dati, const QByteArray &ini, bool salvato)
    {
        // The load number moves with the invoice, in its save: never behind a stored invoice.
        EXPECT_TRUE(ini.contains(salvato ? "NUMERO=43" : "NUMERO=42")) << ini.toStdString();
        nessunaRigaOrfana(dati, QStringLiteral("ACQUISTI"), QStringLiteral("ARCART_A"));
    }
};

// Each kind's tests named by the kind.
struct NomeGenere {
    template <class T> static std::string GetName(int)
    {
        return std::is_same_v<T, VenditaGuasti> ? "Vendita" : "Acquisto";
    }
};

using Generi = ::testing::Types<VenditaGuasti, AcquistoGuasti>;

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Documento, SalvaGuasti, Generi, NomeGenere);

namespace {

using VenditaChild = FiglioGuasti<VenditaGuasti>;
using AcquistoChild = FiglioGuasti<AcquistoGuasti>;
using SaveKilled = VenditaFixture;

QProcess *avviaFiglio(const QString &cartella, const QString &lavoro, const QString &seme = {})
{
    auto *figlio = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZEST_SAVE_FOLDER"), cartella);
    env.insert(QStringLiteral("ZEST_SAVE_JOB"), lavoro);
    env.insert(QStringLiteral("ZEST_SAVE_SEED"), seme);
    figlio->setProcessEnvironment(env);
    figlio->start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=VenditaChild.*")});
    return figlio;
}

} // namespace

// The purchase child: the new invoice saved, ended at the step of its job.
TEST_F(AcquistoChild, Run)
{
    SalvaComeFiglio(*this, lavoro()[1].toLong());
}

TEST_F(VenditaGuasti, HeadWrittenForAPrintKeepsTheDocumentWhenItFails)
{
    ripristina();
    nuova();
    assesta();
    const Snapshot prima = snapshotDati(dir.dati());
    const std::string testataPrima = campi(*testata);
    dialogs.expectError();
    db::faults::arm(2, db::faults::Mode::Throw);
    EXPECT_FALSE(page->WriteDocumentHead());
    db::faults::disarm();
    EXPECT_TRUE(same(snapshotDati(dir.dati()), prima));
    EXPECT_EQ(page->Emesso, 0);
    EXPECT_EQ(campi(*testata), testataPrima);
    // Written again it is the next number, and the first invoice is untouched.
    ASSERT_TRUE(page->WriteDocumentHead());
    page->BSalvaClick();
    EXPECT_TRUE(page->isHidden());
    const QJsonArray teste = leggi(QStringLiteral("VENDITE"));
    ASSERT_EQ(teste.size(), 2);
    EXPECT_EQ(teste[0].toObject()["CLIENTE"].toString(), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(teste[1].toObject()["CLIENTE"].toString(), QStringLiteral("BIANCHI SRL"));
    EXPECT_EQ(teste[1].toObject()["NUMREG"].toInt(), 2);
}

// ---------------------------------------------------------------------------------------------
// Processes killed at random moments while saving sales documents.

// The sales child: the new invoice saved ended at the step of its job ("fail-at n"), or documents
// saved in a loop until it is killed.
TEST_F(VenditaChild, Run)
{
    const QStringList compito = lavoro();
    if (compito[0] == QLatin1String("fail-at"))
        SalvaComeFiglio(*this, compito[1].toLong());
    const unsigned seed = qgetenv("ZEST_SAVE_SEED").toUInt();
    std::mt19937 rng(seed);
    for (int i = 1;; ++i) {
        const int variante = int(seed) * 10000 + i;
        int ultimo = 0;
        {
            db::Table contatori(&FDB->Database, QStringLiteral("COUNTERS"));
            contatori.open();
            ultimo = contatori["VENDITE"].asInteger();
        }
        const bool nuovo = ultimo == 0 || rng() % 3 == 0;
        const int numero = nuovo ? 0 : int(1 + rng() % unsigned(ultimo));
        if (nuovo) {
            apri(0);
            scegliCliente(QStringLiteral("ROSSI MARIO"));
        } else {
            apri(0, 0, numero);
            // Every old line out.
            page->TElementi.first();
            while (!page->TElementi["DESCRIZION"].asString().isEmpty())
                page->bEliminaClick();
        }
        if (HasFatalFailure())
            childFailed(QStringLiteral("opening the document"));
        const int quante = int(rng() % 7);
        page->cmanuale->setChecked(true);
        page->TElementi.first();
        for (int r = 1; r <= quante; ++r) {
            cella(cDescrizione, QStringLiteral("V%1 R%2").arg(variante).arg(r));
            cella(cQuantita, r);
            cella(cPrezzo, 1.5);
            page->TElementi.post();
            page->TElementi.next();
        }
        type(page->dbannotaz, QStringLiteral("V%1 N%2").arg(variante).arg(quante));
        if (!page->ppagamento->isacconti->isChecked())
            page->ppagamento->isacconti->click();
        type(page->ppagamento->eacconto, QString::number(variante % 1000 + 1));
        if (HasFatalFailure())
            childFailed(QStringLiteral("typing the document"));
        std::printf("SAVING\n");
        std::fflush(stdout);
        page->BSalvaClick();
        if (!page->isHidden())
            childFailed(QStringLiteral("the editor stayed open after saving"));
        std::printf("SAVED %d %d\n", page->NumReg, variante);
        std::fflush(stdout);
    }
}

TEST_F(SaveKilled, EveryDocumentStaysWhole)
{
    FDB->Database.close(); // the children own the folder
    const QString dati = dir.dati();
    const QString check = QStringLiteral(R"PY(
import sys, re, dbfread
d = sys.argv[1]
def rows(n):
    return list(dbfread.DBF(d + '/' + n + '.DBF', encoding='cp1252', char_decode_errors='strict'))
heads, lines, counters, deposits = rows('VENDITE'), rows('ARCART_V'), rows('COUNTERS'), rows('ACCONTI')
errors = []
last = int(counters[0]['VENDITE'] or 0)
numbers = sorted(int(h['NUMREG']) for h in heads)
if numbers != list(range(1, last + 1)):
    errors.append('documents %s, counter %d' % (numbers, last))
if deposits and max(int(a['NUMREG']) for a in deposits) > int(counters[0]['ACCONTI'] or 0):
    errors.append('down payment numbers past their counter')
by_doc = {}
for l in lines:
    by_doc.setdefault(int(l['NUMREG']), []).append(l['DESCRIZION'])
done = []
for h in heads:
    n = int(h['NUMREG'])
    m = re.fullmatch(r'V(\d+) N(\d+)', h['ANNOTAZ'] or '')
    if not m:
        errors.append('document %d: note %r' % (n, h['ANNOTAZ']))
        continue
    v, count = int(m.group(1)), int(m.group(2))
    mine = sorted(by_doc.pop(n, []))
    if mine != sorted('V%d R%d' % (v, r) for r in range(1, count + 1)):
        errors.append('document %d of save %d: lines %s' % (n, v, mine))
    dep = [a for a in deposits if int(a['NUMREG']) == int(h['NUMACC'] or 0)]
    if not h['ISACCONTI'] or len(dep) != 1 or round(float(dep[0]['ACCONTO'])) != v % 1000 + 1:
        errors.append('document %d of save %d: down payment %s' % (n, v, [a['ACCONTO'] for a in dep]))
    done.append('%d %d' % (n, v))
if by_doc:
    errors.append('lines without a document: %s' % sorted(by_doc))
print('\n'.join(errors) or 'OK')
if not errors:
    print('\n'.join(done))
)PY");
    std::mt19937 rng(20261214);
    std::map<int, int> reported; // document -> the last save the child reported done
    int documenti = 0;
    for (int round = 1; round <= 40; ++round) {
        std::unique_ptr<QProcess> figlio(
            avviaFiglio(dir.path(), QStringLiteral("loop"), QString::number(round)));
        QProcess &child = *figlio;
        ASSERT_TRUE(child.waitForStarted());
        // Once it has saved, let it run on a little and kill it wherever it is; in three rounds of
        // four soon after it starts a save, where the writes are.
        QByteArray out;
        const auto aspetta = [&](const char *riga, qsizetype da) {
            for (int attesa = 0;
                 attesa < 24 && out.indexOf(riga, da) < 0 && child.state() == QProcess::Running; ++attesa) {
                child.waitForReadyRead(5000);
                out += child.readAllStandardOutput();
            }
            return out.indexOf(riga, da) >= 0;
        };
        ASSERT_TRUE(aspetta("SAVED", 0)) << out.toStdString() << child.readAllStandardError().toStdString();
        if (round % 4 != 1) {
            ASSERT_TRUE(aspetta("SAVING", out.indexOf("SAVED"))) << out.toStdString();
            ::usleep(useconds_t(rng() % 40000));
        } else {
            ::usleep(useconds_t(rng() % 400000));
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(30000));
        out += child.readAllStandardOutput();
        ASSERT_FALSE(out.contains("FAILED")) << "round " << round << ": " << out.toStdString();
        for (const QByteArray &l : out.split('\n')) {
            const QList<QByteArray> w = l.split(' ');
            if (w.size() == 3 && w[0] == "SAVED")
                reported[w[1].toInt()] = w[2].toInt();
        }

        {
            db::Database db(dati);
            db.open(); // rolls back what the killed save left
            // Only the scratch table of the lines being typed may be caught mid-write.
            QStringList riparate = db.repairedTables();
            riparate.removeAll(QStringLiteral("ELEMENTI"));
            EXPECT_TRUE(riparate.isEmpty())
                << "round " << round << ": " << riparate.join(QLatin1Char(' ')).toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(QDir(dati).filePath(db::Journal::fileName())));
        const peers::Result res = peers::python(check, {dati});
        ASSERT_EQ(res.exitCode, 0) << res.err.toStdString();
        ASSERT_TRUE(res.out.startsWith("OK")) << "round " << round << ":\n" << res.out.toStdString();
        std::map<int, int> stored = peers::NumberPairs(res.out);
        // A save reported done is on disk: its document holds that save or a later one.
        for (const auto &[numreg, variante] : reported)
            EXPECT_GE(stored[numreg], variante) << "round " << round << ", document " << numreg;
        documenti = int(stored.size());
    }
    EXPECT_GT(documenti, 5);
}
