// The customer, supplier and agent cards open on a row that another program (a process of its own
// writing the table in place) changes meanwhile: ARCHIVIO → CLIENTI, FORNITORI or AGENTI over more
// than one block of rows, a row chosen in the grid → "Modifica", a phone number (an agent's note)
// written by the other program two turns before "Salva" or in the same turn, " MOD" typed after the
// name → "Salva". The save is refused with the message, the file keeps what the other program wrote
// and the old name (read back with dbfread), and the card shows the row as the file holds it now;
// " MOD" typed again and saved, the file holds both.

#include "AltroProgramma.h"
#include "FormInput.h"
#include "StartupFixture.h"
#include "app/Archivio.h"
#include "foundation/accounts/Clienti.h"
#include "foundation/accounts/Fornitori.h"
#include "foundation/cards/Agente.h"
#include "foundation/cards/Agenti.h"
#include "foundation/cards/Cliente.h"
#include "foundation/cards/Fornitor.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"

#include <QCoreApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace schedecambiate {

constexpr int kRighe = 17000; // the first 16,384 rows mapped from the file

// One card as the test drives it.
struct Scheda {
    const char *nome;
    const char *tabella; // the archive's table
    const char *chiave;  // its code column
    const char *colonnaNome;
    const char *colonnaAltra; // what the other program writes
    const char *archivio;     // the ARCHIVIO button
    QWidget *(*lista)();      // the archive screen
    plat::DBGrid *(*griglia)();
    QDialog *(*dialogo)(); // the card
    QWidget *(*salva)();
    plat::DBEdit *(*campoNome)();
    plat::DBEdit *(*campoAltro)();
};

QString nome(const char *tipo, int n)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(tipo)).arg(n, 5, 10, QLatin1Char('0'));
}

const Scheda kSchede[] = {
    {"CLIENTE", "CLIENTI", "CODICE", "NOME", "TELEFONO", "b12",
     [] { return static_cast<QWidget *>(FClienti); }, [] { return FClienti->g1; },
     [] { return static_cast<QDialog *>(FCliente); }, [] { return static_cast<QWidget *>(FCliente->BSalva); },
     [] { return FCliente->DbNome; }, [] { return FCliente->dbtelefono; }},
    {"FORNITORE", "FORNITOR", "CODICE", "NOME", "TELEFONO", "b13",
     [] { return static_cast<QWidget *>(FFornitori); }, [] { return FFornitori->g1; },
     [] { return static_cast<QDialog *>(FFornitore); },
     [] { return static_cast<QWidget *>(FFornitore->BSalva); }, [] { return FFornitore->DbNome; },
     [] { return FFornitore->dbtelefono; }},
    {"AGENTE", "AGENTI", "NUMREG", "AGENTE", "COMMENTO", "b14",
     [] { return static_cast<QWidget *>(FAgenti); }, [] { return FAgenti->g1; },
     [] { return static_cast<QDialog *>(FAgente); }, [] { return static_cast<QWidget *>(FAgente->BSalva); },
     [] { return FAgente->DBAgente; }, [] { return FAgente->DBCommento; }},
};

class SchedeCambiateTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        makeConfig();
        FCliente = new TFCliente;
        FFornitore = new TFFornitore;
        FAgente = new TFAgente;
    }
    void TearDown() override
    {
        delete pm;
        for (QDialog *d : std::initializer_list<QDialog *>{FCliente, FFornitore, FAgente})
            delete d;
        FCliente = nullptr;
        FFornitore = nullptr;
        FAgente = nullptr;
        StartupFixture::TearDown();
    }

    void riempi(const Scheda &s)
    {
        db::Transaction tx(FDB->Database, QStringLiteral("righe di prova"));
        db::Table t(&FDB->Database, QLatin1String(s.tabella));
        t.open();
        for (int n = 1; n <= kRighe; ++n) {
            t.append();
            t[s.chiave].setInteger(n);
            t[s.colonnaNome].setString(nome(s.nome, n));
            t.post();
        }
        tx.commit();
    }

    void apri(const Scheda &s)
    {
        pm = new QWidget;
        pm->resize(1000, 640);
        FClienti = new TFClienti(pm);
        FFornitori = new TFFornitori(pm);
        FAgenti = new TFAgenti(pm);
        FArchivio = new TFArchivio(pm);
        pm->show();
        FArchivio->show();
        FArchivio->findChild<QToolButton *>(QLatin1String(s.archivio))->click();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The row of `n` chosen with a click, as the owner does (the lists are in order of name).
    void scegli(const Scheda &s, int n)
    {
        plat::DBGrid *g = s.griglia();
        ASSERT_EQ(g->model()->rowCount(), kRighe);
        int colonna = -1;
        for (int c = 0; c < g->model()->columnCount() && colonna < 0; ++c)
            if (g->cellText(n - 1, c) == nome(s.nome, n))
                colonna = c;
        ASSERT_GE(colonna, 0);
        const QModelIndex i = g->model()->index(n - 1, colonna);
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        QCoreApplication::processEvents();
    }

    QString file(const Scheda &s) const
    {
        return dir.file(QStringLiteral("DATI/%1.DBF").arg(QLatin1String(s.tabella)));
    }

    void aggiungiMod(const Scheda &s)
    {
        plat::DBEdit *e = s.campoNome();
        e->setFocus();
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, QStringLiteral(" MOD"));
        QCoreApplication::processEvents();
    }

    QWidget *pm = nullptr;
};

} // namespace schedecambiate

using namespace schedecambiate;

TEST_F(SchedeCambiateTest, ASaveOverARowAnotherProgramChangedIsRefusedAndTheCardShowsItAgain)
{
    for (const schedecambiate::Scheda &s : kSchede) {
        SCOPED_TRACE(s.nome);
        riempi(s);
    }
    FDB->Database.close(); // read again from the files: their first rows mapped in place
    for (const schedecambiate::Scheda &s : kSchede) {
        apri(s);
        QToolButton *modifica = s.lista()->findChild<QToolButton *>(QStringLiteral("RxSpeedButton6"));
        ASSERT_NE(modifica, nullptr);
        // Rows inside the first block of the file and past it; the change two turns before "Salva"
        // or in its turn.
        for (const auto &[n, stessoTurno] :
             {std::pair{9000, false}, std::pair{9100, true}, std::pair{16900, false}}) {
            SCOPED_TRACE(::testing::Message() << s.nome << " " << n << (stessoTurno ? ", same turn" : ""));
            ASSERT_NO_FATAL_FAILURE(scegli(s, n));
            const QString scritto = QStringLiteral("0511234%1").arg(n);
            const auto altro = [&] {
                altro::scriviCelle(file(s), n - 1,
                                   {QLatin1String(s.colonnaAltra) + QLatin1Char('=') + scritto});
            };
            bool giro = false;
            QTimer::singleShot(0, s.dialogo(), [&] {
                giro = true;
                ASSERT_TRUE(s.dialogo()->isVisible());
                EXPECT_EQ(s.campoNome()->text().toStdString(), nome(s.nome, n).toStdString());
                EXPECT_EQ(s.campoAltro()->text(), QString());
                std::unique_ptr<altro::PrimaDelRilascio> filtro;
                if (stessoTurno)
                    filtro = std::make_unique<altro::PrimaDelRilascio>(s.salva(), altro);
                else
                    altro();
                aggiungiMod(s);
                dialogs.clear();
                const qsizetype giaDetti = dialogs.texts().size();
                dialogs.setFailureHandler([](const QString &) {}); // the notices of the change are read below
                QTest::mouseClick(s.salva(), Qt::LeftButton);
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });

                const QStringList detti = dialogs.texts().mid(giaDetti);
                const QString cambiato = QStringLiteral("%1.DBF è stato cambiato da un altro programma: ")
                                             .arg(QLatin1String(s.tabella));
                EXPECT_FALSE(detti.isEmpty());
                for (const QString &t : detti)
                    EXPECT_TRUE(t.startsWith(cambiato)) << t.toStdString();
                const QJsonObject dopo = altro::rigaLetta(file(s), s.chiave, QString::number(n));
                EXPECT_EQ(dopo[QLatin1String(s.colonnaNome)].toString().toStdString(),
                          nome(s.nome, n).toStdString());
                EXPECT_EQ(dopo[QLatin1String(s.colonnaAltra)].toString().toStdString(),
                          scritto.toStdString());
                ASSERT_TRUE(s.dialogo()->isVisible());
                EXPECT_EQ(s.campoNome()->text().toStdString(), nome(s.nome, n).toStdString());
                EXPECT_EQ(s.campoAltro()->text(), scritto);

                aggiungiMod(s);
                QTest::mouseClick(s.salva(), Qt::LeftButton);
                QCoreApplication::processEvents();
                EXPECT_FALSE(s.dialogo()->isVisible());
                if (s.dialogo()->isVisible())
                    s.dialogo()->done(QDialog::Rejected);
            });
            QTest::mouseClick(modifica, Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_TRUE(giro);
            const QJsonObject salvata = altro::rigaLetta(file(s), s.chiave, QString::number(n));
            EXPECT_EQ(salvata[QLatin1String(s.colonnaNome)].toString().toStdString(),
                      (nome(s.nome, n) + QStringLiteral(" MOD")).toStdString());
            EXPECT_EQ(salvata[QLatin1String(s.colonnaAltra)].toString().toStdString(), scritto.toStdString());
        }
        delete pm;
        pm = nullptr;
    }
}
