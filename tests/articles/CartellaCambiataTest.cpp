// The article card open on an article that another program (a process of its own writing
// ARTICOLI.DBF in place) changes meanwhile: ARCHIVIO → ARTICOLI over more than one block of
// articles, an article chosen in the grid → "Modifica", its price written as 77 by the other
// program two turns before "Salva", in the same turn before the program first looks at the file, or
// after that look; " MOD" typed after the description → "Salva". The save is refused with the
// message, the file keeps the other program's price and the old description (read back with
// dbfread), and the card shows the article as the file holds it now; " MOD" typed again and saved,
// the file holds both.

#include "AltroProgramma.h"
#include "FormInput.h"
#include "StartupFixture.h"
#include "app/Archivio.h"
#include "articles/ArcArticoli.h"
#include "articles/Cartella.h"
#include "articles/Dettaglio.h"
#include "foundation/shared/Counters.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace cartellacambiata {

constexpr int kArticoli = 17000; // the first 16,384 rows mapped from the file

QString descrizione(int n)
{
    return QStringLiteral("ARTICOLO %1").arg(n, 5, 10, QLatin1Char('0'));
}

// When the other program writes, as the owner's turns go.
enum class Quando {
    DueTurniPrima,      // before the typing that precedes "Salva"
    StessoTurno,        // as "Salva" is clicked, before anything of that turn reads the file
    StessoTurnoDopoLook // as "Salva" is clicked, after a read of that turn has looked at the file
};

class CartellaCambiataTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        makeConfig();
        db::Transaction tx(FDB->Database, QStringLiteral("articoli di prova"));
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        for (int n = 1; n <= kArticoli; ++n) {
            t.append();
            t["NUMREG"].setInteger(n);
            t["CODICE"].setString(QString::number(n));
            t["CODEDUE"].setString(QStringLiteral("C%1").arg(n));
            t["BARCODE"].setString(QStringLiteral("B%1").arg(n));
            t["DESCRIZION"].setString(descrizione(n));
            t["IVA"].setFloat(22);
            t["PRZBASE1"].setFloat(10);
            t["PREZZO1"].setFloat(10);
            t["CHECKIVA1"].setBoolean(false);
            t["MISURA"].setString(QStringLiteral("PZ"));
            t.post();
        }
        tx.commit();
        SetCounter(FDB->Database, QStringLiteral("ARTICOLI"), kArticoli);
        FDB->Database.close(); // read again from the file: its first rows mapped in place
        Fcartella = new TFcartella;
        pm = new QWidget;
        pm->resize(1000, 640);
        FArcArticoli = new TFArcArticoli(&FDB->Database, pm);
        FDettaglio = new TFDettaglio(&FDB->Database, pm);
        FArchivio = new TFArchivio(pm);
        pm->show();
        FArchivio->show();
        FArchivio->b11->click(); // ARCHIVIO → ARTICOLI
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        delete pm;
        delete Fcartella;
        Fcartella = nullptr;
        StartupFixture::TearDown();
    }

    QString file() const { return dir.file(QStringLiteral("DATI/ARTICOLI.DBF")); }

    // The article chosen in the grid with a click, as the owner does.
    void scegli(int n)
    {
        plat::DBGrid *g = FArcArticoli->gArticoli;
        const QModelIndex i = g->model()->index(n - 1, 2); // in order of description
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(g->cellText(n - 1, 2).toStdString(), descrizione(n).toStdString());
        ASSERT_EQ(FArcArticoli->TArticoli->fieldByName("DESCRIZION").asString().toStdString(),
                  descrizione(n).toStdString());
    }

    plat::DBEdit *campo(const char *nome)
    {
        return Fcartella->findChild<plat::DBEdit *>(QLatin1String(nome));
    }

    // " MOD" typed after the description: a turn for each key.
    void aggiungiMod()
    {
        plat::DBEdit *d = campo("DESCRIZION");
        d->setFocus();
        QTest::keyClick(d, Qt::Key_End);
        QTest::keyClicks(d, QStringLiteral(" MOD"));
        QCoreApplication::processEvents();
    }

    QWidget *pm = nullptr;
};

} // namespace cartellacambiata

using namespace cartellacambiata;

TEST_F(CartellaCambiataTest, ASaveOverAnArticleAnotherProgramChangedIsRefusedAndTheCardShowsItAgain)
{
    // Articles inside the first block of the file and past it.
    const std::pair<Quando, int> casi[] = {{Quando::DueTurniPrima, 9000},
                                           {Quando::StessoTurno, 9100},
                                           {Quando::StessoTurnoDopoLook, 9200},
                                           {Quando::DueTurniPrima, 16900}};
    for (const auto &[quando, n] : casi) {
        SCOPED_TRACE(::testing::Message() << "article " << n << ", case " << int(quando));
        ASSERT_NO_FATAL_FAILURE(scegli(n));
        const int riga = n - 1; // its row in the file
        const auto altro = [&] {
            altro::scriviCelle(file(), riga, {QStringLiteral("PREZZO1=77"), QStringLiteral("PRZBASE1=77")});
        };
        bool giro = false;
        QTimer::singleShot(0, Fcartella, [&] {
            giro = true;
            ASSERT_TRUE(Fcartella->isVisible());
            EXPECT_EQ(campo("DESCRIZION")->text().toStdString(), descrizione(n).toStdString());
            EXPECT_EQ(campo("PRZBASE1")->text(), QStringLiteral("10,00"));
            std::unique_ptr<altro::PrimaDelRilascio> filtro;
            if (quando == Quando::DueTurniPrima)
                altro();
            else
                filtro = std::make_unique<altro::PrimaDelRilascio>(Fcartella->BSalva, [&] {
                    if (quando == Quando::StessoTurnoDopoLook) {
                        db::Table letto(&FDB->Database, QStringLiteral("ARTICOLI"));
                        letto.open();
                        letto.first(); // this turn's look at the file, before the change
                    }
                    altro();
                });
            aggiungiMod();
            dialogs.clear();
            const qsizetype giaDetti = dialogs.texts().size();
            dialogs.setFailureHandler([](const QString &) {}); // the notices of the change are read below
            QTest::mouseClick(Fcartella->BSalva, Qt::LeftButton);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });

            // Refused, with the message; the card still open on the article as the file holds it.
            const QStringList detti = dialogs.texts().mid(giaDetti);
            EXPECT_FALSE(detti.isEmpty());
            for (const QString &t : detti)
                EXPECT_TRUE(
                    t.startsWith(QStringLiteral("ARTICOLI.DBF è stato cambiato da un altro programma: ")))
                    << t.toStdString();
            EXPECT_TRUE(std::any_of(detti.begin(), detti.end(), [](const QString &t) {
                return t.contains(QStringLiteral("nulla è stato"));
            })) << detti.join(QLatin1Char('\n')).toStdString();
            const QJsonObject dopo = altro::rigaLetta(file(), "CODICE", QString::number(n));
            EXPECT_EQ(dopo["DESCRIZION"].toString().toStdString(), descrizione(n).toStdString());
            EXPECT_DOUBLE_EQ(dopo["PREZZO1"].toDouble(), 77);
            ASSERT_TRUE(Fcartella->isVisible());
            EXPECT_EQ(campo("DESCRIZION")->text().toStdString(), descrizione(n).toStdString());
            EXPECT_EQ(campo("PRZBASE1")->text(), QStringLiteral("77,00"));

            // Typed again over what the card shows now, and saved.
            aggiungiMod();
            QTest::mouseClick(Fcartella->BSalva, Qt::LeftButton);
            QCoreApplication::processEvents();
            EXPECT_FALSE(Fcartella->isVisible());
            if (Fcartella->isVisible())
                Fcartella->BAnnullaClick();
        });
        QTest::mouseClick(FArcArticoli->BModifica, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(giro);
        const QJsonObject salvata = altro::rigaLetta(file(), "CODICE", QString::number(n));
        EXPECT_EQ(salvata["DESCRIZION"].toString().toStdString(),
                  (descrizione(n) + QStringLiteral(" MOD")).toStdString());
        EXPECT_DOUBLE_EQ(salvata["PREZZO1"].toDouble(), 77);
        EXPECT_DOUBLE_EQ(salvata["PRZBASE1"].toDouble(), 77);
    }
}
