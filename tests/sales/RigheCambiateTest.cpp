// Every document editor, sales and purchase, open on a stored document whose lines another program
// (a process of its own writing the line table in place) changes meanwhile, the line table larger
// than one block (the first 16,384 rows mapped from the file): a line's quantity written as 77 two
// turns before "Salva", then a line added in the same turn as "Salva". The owner has typed a new
// quantity on the second line each time. The save is refused with the message and nothing of it is
// written (the lines and the header read back with dbfread are the other program's); the editor
// shows the document as the file holds it now; typed again and saved, the stored document is what
// the screen showed. The deferred purchase invoice, which has no lines, the same with its header and
// with the supplier's note it gathers.

#include "AltroProgramma.h"
#include "FileBytes.h"
#include "SchermoSalvatoFixture.h"

#include "db/Journal.h"

#include <QJsonArray>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace righecambiate {

using schermo::Righe;

constexpr int kRigheAltre = 17000; // lines of other documents, before the document's own

class RigheCambiateTest : public schermo::SchermoSalvatoTest {
  public:
    void TearDown() override
    {
        schermo::SchermoSalvatoTest::TearDown(); // the editors go first
        riaperta.reset();
    }

    // Lines of other documents, written before the editor first opens the table.
    void altreRighe(const char *tabella)
    {
        db::Transaction tx(FDB->Database, QStringLiteral("righe di prova"));
        db::Table t(&FDB->Database, QLatin1String(tabella));
        t.open();
        for (int i = 0; i < kRigheAltre; ++i) {
            t.append();
            t["NUMREG"].setInteger(900000 + i);
            t["DESCRIZION"].setString(QStringLiteral("ALTRA %1").arg(i));
            t["QUANTITA"].setFloat(1);
            t.post();
        }
        tx.commit();
    }

    // The stored document opened again as its archive opens it.
    QWidget *riapri(const schermo::Editore &e, int numReg)
    {
        riaperta =
            std::make_unique<db::Table>(&FDB->Database, QLatin1String(e.testata), QStringLiteral("NUMREG"));
        riaperta->open();
        EXPECT_TRUE(riaperta->findKey(numReg));
        const std::string n = e.nome;
        const auto vendita = [&](TEditorDocumento *editore) -> QWidget * {
            editore->Apri({riaperta.get(), false, editore->modo()});
            return editore;
        };
        QWidget *f = nullptr;
        if (n == "Fattura" || n == "Ddt" || n == "Preventivo" || n == "ConfermaOrdine")
            f = vendita(FVendPage);
        else if (n == "FatturaDifferita")
            f = vendita(FSemplice);
        else if (n == "Ricevuta")
            f = vendita(FRicepage);
        else if (n == "Banco")
            f = vendita(FBanco);
        else if (n == "NotaAccredito") {
            nota->FormActivate(numReg);
            nota->show();
            QApplication::setActiveWindow(nota);
            f = nota;
        } else if (n == "FatturaAcquisto" || n == "DdtFornitore")
            f = ApriAcquisto(FMain->pm, *riaperta, n == "FatturaAcquisto" ? 0 : 1);
        else if (n == "OrdineFornitore" || n == "Reso")
            f = ApriOrdineReso(FMain->pm, *riaperta, n == "OrdineFornitore" ? 1 : 2, numReg);
        else if (n == "FatturaDifferitaAcquisto")
            f = ApriFatturaDifferitaAcquisto(FMain->pm, *riaperta);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        form = f;
        return f;
    }

    // The document's stored lines, as dbfread reads them, in file order; with their record numbers
    // in the file, rows marked deleted counted (dbfread leaves them out).
    QList<QJsonObject> righeSalvate(const schermo::Editore &e, int numReg, QList<int> *file = nullptr)
    {
        QList<QJsonObject> out;
        for (const QJsonValue &v : leggi(QLatin1String(e.tabellaRighe)))
            if (v.toObject()["NUMREG"].toInt() == numReg)
                out << v.toObject();
        if (file)
            *file = recordDi(dir.file(QStringLiteral("DATI/%1.DBF").arg(QLatin1String(e.tabellaRighe))), numReg);
        return out;
    }

    // The record numbers of the live rows whose NUMREG is `numReg`, read from the file's bytes.
    static QList<int> recordDi(const QString &dbf, int numReg)
    {
        const QByteArray b = readAll(dbf);
        const auto u16 = [&](int at) { return int(uchar(b[at])) | int(uchar(b[at + 1])) << 8; };
        const int count = u16(4) | u16(6) << 16, hlen = u16(8), rlen = u16(10);
        int offset = 1, campo = -1, larghezza = 0;
        for (int d = 32; d + 32 <= hlen && b[d] != '\x0d'; d += 32) {
            if (b.mid(d, 11).split('\0').first() == "NUMREG") {
                campo = offset;
                larghezza = uchar(b[d + 16]);
            }
            offset += uchar(b[d + 16]);
        }
        EXPECT_GE(campo, 0);
        QList<int> out;
        for (int r = 0; campo >= 0 && r < count; ++r) {
            const int at = hlen + r * rlen;
            if (b[at] != '*' && b.mid(at + campo, larghezza).trimmed().toInt() == numReg)
                out << r;
        }
        return out;
    }

    // The second line's quantity typed over, as the owner does.
    void nuovaQuantita(const QString &q)
    {
        doppioClic(1, cQuantita());
        sovrascrivi(q);
        invio();
    }

    // "Salva" with the other program's `cambio` run two turns before or in its turn: refused with
    // the message, nothing written. Returns what was said.
    QStringList salvaRifiutato(const schermo::Editore &e, const std::function<void()> &cambio,
                               bool stessoTurno, bool nelSalvataggio = false)
    {
        QAbstractButton *salva = figlio<QAbstractButton>(form, e.salva);
        // What is said is read below: a change made before the owner's typing may be told as
        // soon as the owner's first key or click looks at the tables.
        const qsizetype giaDetti = dialogs.texts().size();
        dialogs.setFailureHandler([](const QString &) {});
        std::unique_ptr<altro::PrimaDelRilascio> filtro;
        bool fatto = false;
        if (stessoTurno)
            filtro = std::make_unique<altro::PrimaDelRilascio>(salva, cambio);
        else if (nelSalvataggio)
            db::faults::setMoments([&](const char *m) {
                if (!fatto && std::strcmp(m, "journal on disk") == 0) {
                    fatto = true;
                    cambio();
                }
            });
        else
            cambio();
        if (e.righe != Righe::Nessuna)
            nuovaQuantita(QStringLiteral("6"));
        else
            figlio(form, "datafat")->setFocus();
        QTest::mouseClick(salva, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        db::faults::setMoments({});
        EXPECT_TRUE(fatto || !nelSalvataggio) << "the save never reached the journal's flush";
        dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
        return dialogs.texts().mid(giaDetti);
    }

    std::unique_ptr<db::Table> riaperta;
};

} // namespace righecambiate

using righecambiate::RigheCambiateTest;

TEST_P(RigheCambiateTest, ASaveOverLinesAnotherProgramChangedIsRefusedAndTheEditorShowsThemAgain)
{
    const schermo::Editore &e = schermo::editore(GetParam().editore);
    const bool conRighe = e.righe != schermo::Righe::Nessuna;
    if (conRighe)
        altreRighe(e.tabellaRighe);
    // The document made and stored through its editor.
    QWidget *f = e.apri(*this);
    ASSERT_NE(f, nullptr);
    form = f;
    dueRighe(e.righe);
    lascia(schermo::Stato::Chiusa);
    if (HasFatalFailure())
        return;
    QTest::mouseClick(figlio<QAbstractButton>(form, e.salva), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_FALSE(form->isVisible());
    const QJsonObject testa = leggi(QLatin1String(e.testata)).last().toObject();
    const int numReg = testa["NUMREG"].toInt();
    ASSERT_GT(numReg, 0);
    const QString fileRighe =
        conRighe ? dir.file(QStringLiteral("DATI/%1.DBF").arg(QLatin1String(e.tabellaRighe))) : QString();
    const QString fileTesta = dir.file(QStringLiteral("DATI/%1.DBF").arg(QLatin1String(e.testata)));
    const QString cambiato = QStringLiteral("%1.DBF è stato cambiato da un altro programma: ")
                                 .arg(QLatin1String(conRighe ? e.tabellaRighe : e.testata));

    // Two turns before "Salva", then in its turn, then inside the save once its journal is on disk
    // (the last moment before the writes).
    for (const int momento : {0, 1, 2}) {
        const bool stessoTurno = momento == 1, nelSalvataggio = momento == 2;
        // Each change writes a value the cell does not hold yet.
        const QString quantita = nelSalvataggio ? QStringLiteral("55") : QStringLiteral("77");
        const QString telefono = nelSalvataggio ? QStringLiteral("0519999") : QStringLiteral("0517777");
        SCOPED_TRACE(stessoTurno      ? "the change in the turn of Salva"
                     : nelSalvataggio ? "the change once the journal is on disk"
                                      : "the change two turns before");
        ASSERT_NE(riapri(e, numReg), nullptr);
        ASSERT_TRUE(form->isVisible());
        QList<int> righeFile;
        const QList<QJsonObject> prima =
            conRighe ? righeSalvate(e, numReg, &righeFile) : QList<QJsonObject>{};
        if (conRighe) {
            ASSERT_GE(prima.size(), 2);
            EXPECT_GE(righeFile.first(), righecambiate::kRigheAltre);
        }
        // The other program: a line's quantity, then a line added; on the invoice without lines, its
        // header's phone number, then the phone number of the supplier's note it gathers.
        const QString fileBolle = dir.file(QStringLiteral("DATI/BOLLEACQ.DBF"));
        const std::function<void()> cambio = [&] {
            if (!conRighe && !stessoTurno)
                altro::scriviCelle(fileTesta, int(leggi(QLatin1String(e.testata)).size()) - 1,
                                   {QStringLiteral("TELEFONO=") + telefono});
            else if (!conRighe)
                altro::scriviCelle(fileBolle, 0, {QStringLiteral("TELEFONO=0511234")});
            else if (!stessoTurno)
                altro::scriviCelle(fileRighe, righeFile.first(), {QStringLiteral("QUANTITA=") + quantita});
            else
                altro::aggiungiRiga(fileRighe, righeFile.first(), {QStringLiteral("QUANTITA=2")});
        };
        const QByteArray testataPrima = readAll(fileTesta);
        const QStringList detti = salvaRifiutato(e, cambio, stessoTurno, nelSalvataggio);
        if (HasFatalFailure())
            return;

        // Refused with the message; nothing of the save written.
        EXPECT_FALSE(detti.isEmpty());
        const QString tabellaCambiata =
            conRighe || !stessoTurno
                ? cambiato
                : QStringLiteral("BOLLEACQ.DBF è stato cambiato da un altro programma: ");
        for (const QString &t : detti)
            EXPECT_TRUE(t.startsWith(tabellaCambiata)) << t.toStdString();
        if (conRighe) {
            const QList<QJsonObject> ora = righeSalvate(e, numReg);
            ASSERT_EQ(ora.size(), prima.size() + (stessoTurno ? 1 : 0));
            for (int i = 0; i < prima.size(); ++i) {
                EXPECT_EQ(ora[i]["DESCRIZION"].toString().toStdString(),
                          prima[i]["DESCRIZION"].toString().toStdString());
                EXPECT_NEAR(ora[i]["QUANTITA"].toDouble(),
                            i == 0 && !stessoTurno ? quantita.toDouble() : prima[i]["QUANTITA"].toDouble(), 1e-9);
            }
            EXPECT_TRUE(readAll(fileTesta) == testataPrima) << "the header was written";
            // The editor shows the lines as the file holds them now.
            ASSERT_TRUE(form->isVisible());
            const QList<schermo::RigaMostrata> mostrate = righeMostrate();
            ASSERT_EQ(mostrate.size(), ora.size());
            for (int i = 0; i < ora.size(); ++i) {
                EXPECT_EQ(mostrate[i].descrizione.toStdString(),
                          ora[i]["DESCRIZION"].toString().toStdString());
                EXPECT_NEAR(mostrate[i].quantita, ora[i]["QUANTITA"].toDouble(), 1e-9);
            }
        } else {
            const QJsonObject ora = leggi(QLatin1String(e.testata)).last().toObject();
            EXPECT_EQ(ora["TELEFONO"].toString().toStdString(), telefono.toStdString());
            if (stessoTurno) {
                EXPECT_TRUE(readAll(fileTesta) == testataPrima) << "the header was written";
                const QJsonObject bolla = leggi(QStringLiteral("BOLLEACQ")).first().toObject();
                EXPECT_EQ(bolla["TELEFONO"].toString().toStdString(), "0511234");
                EXPECT_EQ(bolla["NRIFPERBOL"].toInt(), numReg);
            }
            ASSERT_TRUE(form->isVisible());
        }

        // Typed again over what the editor shows now, and saved: what the screen showed is stored.
        if (conRighe)
            nuovaQuantita(QStringLiteral("6"));
        const QList<schermo::RigaMostrata> mostrate = righeMostrate();
        QTest::mouseClick(figlio<QAbstractButton>(form, e.salva), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(form->isVisible());
        if (conRighe) {
            controllaSalvato(e, mostrate);
        } else {
            EXPECT_EQ(leggi(QLatin1String(e.testata)).last().toObject()["TELEFONO"].toString().toStdString(),
                      telefono.toStdString());
            const QJsonObject bolla = leggi(QStringLiteral("BOLLEACQ")).first().toObject();
            EXPECT_EQ(bolla["NRIFPERBOL"].toInt(), numReg);
            if (stessoTurno) {
                EXPECT_EQ(bolla["TELEFONO"].toString().toStdString(), "0511234");
            }
        }
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

namespace righecambiate {

std::vector<schermo::Caso> casi()
{
    std::vector<schermo::Caso> out;
    for (int e = 0; e < schermo::numeroEditori(); ++e)
        out.push_back({e, schermo::Stato::Chiusa, schermo::Uscita::Salva});
    return out;
}

} // namespace righecambiate

INSTANTIATE_TEST_SUITE_P(OgniEditore, RigheCambiateTest, ::testing::ValuesIn(righecambiate::casi()),
                         [](const ::testing::TestParamInfo<schermo::Caso> &i) {
                             return std::string(schermo::editore(i.param.editore).nome);
                         });
