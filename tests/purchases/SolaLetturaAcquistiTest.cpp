// The purchase editors opened on an archive the user may not write: each says so once, in plain
// words, and closes, as the sales editors do; no empty editor is left behind to ask "Salvare i
// cambiamenti?" on the way out and then refuse every save.
#include "ArchiviAcquistiFixture.h"
#include "Children.h"
#include "foundation/startup/EditorRegistry.h"
#include "purchases/archives/AperturaEditori.h"
#include "purchases/deferred/ASemplice.h"
#include "purchases/editor/AAcqPage.h"
#include "purchases/ordini/AcqPage.h"

#include <QToolButton>

#include <functional>

namespace {
class SolaLetturaAcquistiChild : public AcquistiFixture {};
} // namespace

// Run only as the child of the test below, as an ordinary user on an archive it may not write.
TEST_F(SolaLetturaAcquistiChild, Run)
{
    if (qEnvironmentVariableIsEmpty("ZEST_RO_CHILD"))
        GTEST_SKIP() << "runs only as the child of the read-only archive test";
    const QString data = QStringLiteral("05/03/2026");
    acquisto(QStringLiteral("ACQUISTI"), {1, 40, "A/1", "F", 1, "ACME SRL", data, 122, 22});
    acquisto(QStringLiteral("ACQUISTI"), {2, 41, "D/1", "S", 1, "ACME SRL", data, 61, 11});
    acquisto(QStringLiteral("ACQUISTI"), {3, 5, "5", "R", 1, "ACME SRL", data, 12.2, 2.2});
    acquisto(QStringLiteral("BOLLEACQ"), {4, 7, "B/1", "B", 1, "ACME SRL", data, 61, 11});
    acquisto(QStringLiteral("ORDINI"), {5, 6, "", "O", 1, "ACME SRL", data, 24.4, 4.4});
    const QString dati = dir.dati();
    ASSERT_NO_FATAL_FAILURE(rendiSolaLettura(dati));
    const ScrivibileAllaFine ripristina(dati);

    const auto fattureAcquisto = [] { return MembroFattureAcquisto(); };
    const auto ordiniFornitore = [] { return MembroOrdiniFornitore(false); };
    const struct {
        const char *caso;
        std::function<MembroArchivio()> membro;
        int numReg;           // the document "Modifica" opens; 0: "Nuovo"
        const char *pulsante; // a button of the archive's own instead
        std::function<QWidget *()> editor;
    } casi[] = {
        {"new invoice", fattureAcquisto, 0, nullptr, [] { return FAAcqPage; }},
        {"invoice", fattureAcquisto, 1, nullptr, [] { return FAAcqPage; }},
        {"deferred invoice", fattureAcquisto, 2, nullptr, [] { return FASemplice; }},
        {"new delivery note", MembroDdtAcquisto, 0, nullptr, [] { return FAAcqPage; }},
        {"delivery note", MembroDdtAcquisto, 4, nullptr, [] { return FAAcqPage; }},
        {"new deferred invoice", MembroDdtAcquisto, 0, "BF", [] { return FASemplice; }},
        {"new supplier order", ordiniFornitore, 0, nullptr, [] { return FAcqPage; }},
        {"supplier order", ordiniFornitore, 5, nullptr, [] { return FAcqPage; }},
        {"new return", MembroResi, 0, nullptr, [] { return FAcqPage; }},
        {"return", MembroResi, 3, nullptr, [] { return FAcqPage; }},
    };
    const QString testo = QStringLiteral("L'archivio è in sola lettura");
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        apri(c.membro());
        dialogs.expectError(testo);
        if (c.pulsante) {
            auto *b = archivio->findChild<QToolButton *>(QLatin1String(c.pulsante));
            ASSERT_NE(b, nullptr);
            b->click();
        } else if (c.numReg) {
            archivio->cdata->setCurrentIndex(0);
            scegli(c.numReg);
            archivio->BModificaClick();
        } else {
            archivio->BNuovo->click();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_NE(c.editor(), nullptr);
        EXPECT_FALSE(c.editor()->isVisible());
        EXPECT_FALSE(EditorRegistry::anyUnsaved());
        // The way out has nothing to ask about.
        EXPECT_TRUE(EditorRegistry::leaveAll());
        EXPECT_EQ(dialogs.pending(), 0);
        chiudiEditoriAcquisto(*archivio);
    }
}

TEST(SolaLetturaAcquisti, OgniEditoreLoDiceUnaVoltaESiChiude)
{
    const ChildResult r = runChildAsUser(QStringLiteral("SolaLetturaAcquistiChild.*"),
                                         {{QStringLiteral("ZEST_RO_CHILD"), QStringLiteral("1")}});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("[  PASSED  ] 1 test")) << r.out.toStdString();
}
