// Every document editor, left as an owner leaves it (an overlay or a cell editor still open on
// the grid, a value half typed, an article typed into an overlay and not confirmed, a row just
// added by the picker) and saved with "Salva" or through "Uscita" → Sì: the stored document, read
// back by dbfread, holds the lines, quantities, prices and totals the screen showed just before
// (with the article typed handed over as Enter hands it), and the grid never changes row while it
// is read.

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

    // What the screen shows just before the owner leaves. An article typed into an overlay and not
    // confirmed is handed over by the save as Enter would: one more line, of quantity 1 at the price
    // its choice gives.
    QList<schermo::RigaMostrata> mostrate = righeMostrate();
    if (schermo::digitataColla(caso.stato)) {
        mostrate = righeNelleCelle();
        mostrate << schermo::RigaMostrata{QStringLiteral("COLLA VINILICA"), 1, e.prezzoColla, 0};
    }
    const QString totaleMostrato = figlio<QLineEdit>(form, e.totale)->text();
    const bool assestato = caso.stato != schermo::Stato::QuantitaDigitata &&
                           caso.stato != schermo::Stato::PrezzoDigitato &&
                           !schermo::digitataColla(caso.stato);
    if (e.righe != schermo::Righe::Nessuna) {
        ASSERT_EQ(mostrate.size(),
                  caso.stato == schermo::Stato::Picker || schermo::digitataColla(caso.stato) ? 3 : 2);
    }

    // Nothing the grid does on a change of row may run while the document is stored.
    int cambiRiga = 0;
    if (plat::DBGrid *g = griglia())
        QObject::connect(g->selectionModel(), &QItemSelectionModel::currentChanged, g,
                         [&](const QModelIndex &ora, const QModelIndex &prima) {
                             if (ora.isValid() && prima.isValid() && ora.row() != prima.row())
                                 ++cambiRiga;
                         });
    const int cambiDellaConsegna = schermo::digitataColla(caso.stato) ? 1 : 0; // the line handed over
    if (caso.uscita == schermo::Uscita::Salva) {
        QTest::mouseClick(figlio<QAbstractButton>(form, e.salva), Qt::LeftButton);
    } else {
        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                       plat::Answer::Yes);
        QTimer::singleShot(0, FQuit, [this] {
            if (FQuit->isVisible())
                premi(FQuit, "btninfo");
        });
        premi(FMain, "RxSpeedButton4");
    }
    QCoreApplication::processEvents();
    EXPECT_LE(cambiRiga, cambiDellaConsegna);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(form->isVisible());

    // The stored document, read back.
    const double totale = controllaSalvato(e, mostrate);
    if (assestato) {
        EXPECT_NEAR(totale, schermo::numero(totaleMostrato), 0.005) << totaleMostrato.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(OgniEditore, SchermoSalvatoTest, ::testing::ValuesIn(schermo::casi()),
                         [](const ::testing::TestParamInfo<schermo::Caso> &i) {
                             return schermo::nomeCaso(i);
                         });
