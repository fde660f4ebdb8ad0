// A cash-book entry of PRIMA NOTA changed through "Modifica" while another program (a process of its
// own writing BANK1.DBF in place) changes the same row: the entry dialog's values are not written
// over the other program's, the owner is told, and the list shows the row as the file holds it now
// (read back with dbfread). Another row changed meanwhile does not stop the change.

#include "AltroProgramma.h"
#include "FormInput.h"
#include "ReportsFixture.h"
#include "reports/primanota/Inout.h"
#include "reports/primanota/Notam.h"
#include "reports/primanota/Primnota.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QToolButton>

namespace primanotacambiata {

class PrimaNotaCambiataTest : public ReportsFixture {
  protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        pm.resize(1000, 700);
        pm.show();
        FNotaM = new TFNotaM(&FDB->Database);
        FInOut = new TFInOut;
        form = new TFPrimaNota(&FDB->Database, &pm);
        form->hide();
        for (const char *descrizione : {"Versamento incassi", "Bonifico fornitore"}) {
            db::Table t(&FDB->Database, QStringLiteral("BANK1"));
            t.open();
            t.append();
            t["DESCRIZION"].setString(QLatin1String(descrizione));
            t["DATA"].setString(QStringLiteral("03/06/2026"));
            t["IMPORTOI"].setFloat(1250.5);
            t["MYDATA"].setString(QStringLiteral("20260603"));
            t.post();
        }
    }
    void TearDown() override
    {
        delete form;
        delete FNotaM;
        FNotaM = nullptr;
        delete FInOut;
        FInOut = nullptr;
        ReportsFixture::TearDown();
    }

    // "Modifica" on the first row of the bank's journal, the other program's `altro` run while the
    // entry dialog is open, then the dialog saved with a new description. What was said.
    QStringList modifica(const std::function<void()> &altro)
    {
        QStringList detti;
        form->show();
        QTimer::singleShot(0, [&] {
            ASSERT_EQ(QApplication::activeModalWidget(), FNotaM);
            QTimer::singleShot(0, [&] {
                ASSERT_EQ(QApplication::activeModalWidget(), FInOut);
                altro();
                FInOut->EDescrizione->setText(QStringLiteral("Versamento di giugno"));
                FInOut->BSalva->click();
            });
            FNotaM->TBanca.first();
            const qsizetype gia = dialogs.texts().size();
            dialogs.setFailureHandler([](const QString &) {}); // what is said is read below
            FNotaM->bmodifica->click();
            QCoreApplication::processEvents();
            dialogs.setFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
            detti = dialogs.texts().mid(gia);
            FNotaM->buscita->click();
        });
        form->RxSpeedButton2->click();
        return detti;
    }

    QString banca() const { return dir.file(QStringLiteral("DATI/BANK1.DBF")); }

    QWidget pm;
    TFPrimaNota *form = nullptr;
};

} // namespace primanotacambiata

using primanotacambiata::PrimaNotaCambiataTest;

TEST_F(PrimaNotaCambiataTest, AnEntryAnotherProgramChangedIsNotWrittenOver)
{
    const QStringList detti =
        modifica([&] { altro::scriviCelle(banca(), 0, {QStringLiteral("IMPORTOI=777")}); });
    ASSERT_FALSE(detti.isEmpty());
    for (const QString &t : detti)
        EXPECT_TRUE(t.startsWith(QStringLiteral("BANK1.DBF è stato cambiato da un altro programma: ")))
            << t.toStdString();
    const QJsonArray righe = readDbf(banca());
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].toObject()["DESCRIZION"].toString().toStdString(), "Versamento incassi");
    EXPECT_EQ(righe[0].toObject()["IMPORTOI"].toDouble(), 777);
}

TEST_F(PrimaNotaCambiataTest, AnotherRowChangedLetsTheEntryBeChanged)
{
    const QStringList detti =
        modifica([&] { altro::scriviCelle(banca(), 1, {QStringLiteral("IMPORTOI=777")}); });
    for (const QString &t : detti) // at most the notice that the file was read again
        EXPECT_TRUE(t.contains(QStringLiteral("il programma lo ha letto di nuovo"))) << t.toStdString();
    const QJsonArray righe = readDbf(banca());
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0].toObject()["DESCRIZION"].toString().toStdString(), "Versamento di giugno");
    EXPECT_EQ(righe[0].toObject()["IMPORTOI"].toDouble(), 1250.5);
    EXPECT_EQ(righe[1].toObject()["IMPORTOI"].toDouble(), 777);
}
