// Every document editor, left as an owner leaves it (an overlay or a cell editor still open on
// the grid, a value half typed, a row just added by the picker) and saved with "Salva" or through
// "Uscita" → Sì: the stored document, read back by dbfread, holds the lines, quantities, prices
// and totals the screen showed just before, and the grid never changes row while it is read.

#include "SchermoSalvatoFixture.h"

using schermo::SchermoSalvatoTest;

TEST_P(SchermoSalvatoTest, StoredDocumentIsWhatTheScreenShowed)
{
    const schermo::Caso caso = GetParam();
    const schermo::Editore &e = schermo::editore(caso.editore);
    QWidget *f = e.apri(*this);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->isVisible());
    form = f;
    dueRighe(e.righe);
    if (HasFatalFailure())
        return;
    lascia(caso.stato);
    if (HasFatalFailure())
        return;

    // What the screen shows just before the owner leaves.
    const QList<schermo::RigaMostrata> mostrate = righeMostrate();
    const QString totaleMostrato = figlio<QLineEdit>(form, e.totale)->text();
    const bool assestato =
        caso.stato != schermo::Stato::QuantitaDigitata && caso.stato != schermo::Stato::PrezzoDigitato;
    if (e.righe != schermo::Righe::Nessuna) {
        ASSERT_EQ(mostrate.size(), caso.stato == schermo::Stato::Picker ? 3 : 2);
    }

    // Nothing the grid does on a change of row may run while the document is stored.
    int cambiRiga = 0;
    if (plat::DBGrid *g = griglia())
        QObject::connect(g->selectionModel(), &QItemSelectionModel::currentChanged, g,
                         [&](const QModelIndex &ora, const QModelIndex &prima) {
                             if (ora.isValid() && prima.isValid() && ora.row() != prima.row())
                                 ++cambiRiga;
                         });
    if (caso.uscita == schermo::Uscita::Salva) {
        QTest::mouseClick(figlio<QAbstractButton>(form, e.salva), Qt::LeftButton);
    } else {
        dialogs.expectConfirm(QStringLiteral("Salvare i cambiamenti?"), true);
        QTimer::singleShot(0, FQuit, [this] {
            if (FQuit->isVisible())
                premi(FQuit, "btninfo");
        });
        premi(FMain, "RxSpeedButton4");
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(cambiRiga, 0);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(form->isVisible());

    // The stored document, read back.
    const QJsonArray teste = leggi(QLatin1String(e.testata));
    ASSERT_FALSE(teste.isEmpty());
    const QJsonObject testa = teste.last().toObject();
    const int numReg = testa["NUMREG"].toInt();
    double merce = 0;
    if (e.tabellaRighe) {
        QList<QJsonObject> salvate;
        for (const QJsonValue &v : leggi(QLatin1String(e.tabellaRighe)))
            if (v.toObject()["NUMREG"].toInt() == numReg)
                salvate << v.toObject();
        ASSERT_EQ(salvate.size(), mostrate.size());
        for (int i = 0; i < int(mostrate.size()); ++i) {
            SCOPED_TRACE(i);
            const schermo::RigaMostrata &m = mostrate[i];
            const QJsonObject &s = salvate[i];
            const double importo = schermo::arrotonda2(m.quantita * m.prezzo * (1 - m.sconto / 100));
            merce += importo;
            EXPECT_EQ(s["DESCRIZION"].toString(), m.descrizione);
            EXPECT_NEAR(s["QUANTITA"].toDouble(), m.quantita, 1e-6);
            EXPECT_NEAR(s[QLatin1String(e.prezzo)].toDouble(), m.prezzo, 1e-6);
            EXPECT_NEAR(s["SCONTO"].toDouble(), m.sconto, 1e-6);
            EXPECT_NEAR(s[QLatin1String(e.importo)].toDouble(), importo, 0.005);
        }
        // One VAT rate, no discount nor costs on the header: the total follows from the lines.
        const double totale = e.ivati ? merce : merce + schermo::arrotonda2(merce * 0.22);
        EXPECT_NEAR(testa["TOTALE"].toDouble(), totale, 0.005);
    }
    if (assestato) {
        EXPECT_NEAR(testa["TOTALE"].toDouble(), schermo::numero(totaleMostrato), 0.005)
            << totaleMostrato.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, SchermoSalvatoTest, ::testing::ValuesIn(schermo::casi()),
                         [](const ::testing::TestParamInfo<schermo::Caso> &i) {
                             return schermo::nomeCaso(i);
                         });
