// The purchase editor's "Salva" is all-or-nothing: interrupted at every write step it leaves every
// table and the load number as before, shows the error and keeps the document open to be saved
// again; a process saving and ended at any step leaves the document whole or absent.

#include "AcquistoFixture.h"
#include "Peers.h"
#include "SalvaGuasti.h"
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

class AcquistoFault : public GuastiFixture<AcquistoFixture> {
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
        tieniArchivio();
    }

  public:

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

    // What the save reads is settled before the snapshot.
    void assesta()
    {
        PostaRiga(page->TElementi);
        page->RecalcTable();
        page->PP->RecalcRate();
    }

    struct Caso {
        const char *nome;
        void (AcquistoFault::*prepara)();
    };
    std::vector<Caso> casi()
    {
        return {{"new invoice", &AcquistoFault::nuova},
                {"changed invoice", &AcquistoFault::modifica},
                {"delivery note", &AcquistoFault::bolla}};
    }

    // What the editor shows of the header.
    std::string schermo()
    {
        return QStringList{page->numfat->text(), page->datafat->text(), page->DBCliente->currentText(),
                           page->DBTotale->text(), page->PP->eacconto->text()}
            .join(QLatin1Char('|'))
            .toStdString();
    }

    // The child below saves the new invoice in `folder`, ended at `step`.
    QString filtroFiglio() const { return QStringLiteral("AcquistoChild.*"); }
    std::map<QString, QString> lavoroFiglio(const QString &folder, long step) const
    {
        return {{QStringLiteral("ZEST_ACQ_FOLDER"), folder + QLatin1Char('/')},
                {QStringLiteral("ZEST_ACQ_STEP"), QString::number(step)}};
    }
    void dopoFiglio(const QString &dati, const QByteArray &ini, bool salvato)
    {
        // The load number moves with the invoice, in its save: never behind a stored invoice.
        EXPECT_TRUE(ini.contains(salvato ? "NUMERO=43" : "NUMERO=42")) << ini.toStdString();
        // No lines without their header, checked by an independent reader.
        const peers::Result r = peers::python(QStringLiteral(R"PY(
import sys
from dbfread import DBF
teste = {h['NUMREG'] for h in DBF(sys.argv[1] + '/ACQUISTI.DBF')}
orfane = [l['NUMREG'] for l in DBF(sys.argv[1] + '/ARCART_A.DBF') if l['NUMREG'] not in teste]
print('orfane', len(orfane))
)PY"),
                                              {dati});
        EXPECT_TRUE(r.out.contains("orfane 0")) << r.out.toStdString() << r.err.toStdString();
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Acquisto, SalvaGuasti, ::testing::Types<AcquistoFault>);

// This test program run again as a child that saves the new invoice of AcquistoFault in the
// program folder given by the environment, ended at the step given (ZEST_ACQ_STEP).
class AcquistoChild : public AcquistoFault {
  protected:
    void SetUp() override
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("ZEST_ACQ_FOLDER"));
        if (folder.isEmpty())
            GTEST_SKIP() << "runs only as the child of the test that ends it";
        avviaComeFiglio(folder);
        setOpzione(&TFConfig::AGGPRZACQ, true);
        setOpzione(&TFConfig::CalcPrzVnd, true);
    }
};

TEST_F(AcquistoChild, Run)
{
    SalvaComeFiglio(*this, qgetenv("ZEST_ACQ_STEP").toLong());
}
