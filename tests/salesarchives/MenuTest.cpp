// The archives menu opens each sales archive in the work panel.
#include "ArchiviFixture.h"
#include "app/Archivio.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

namespace {

// Clicks through the archives menu and checks that each button opens its own browser over the
// whole work panel, and that leaving it hides the browser and closes its table. The browsers and
// the menu are globals, created with the fixture's panel as parent. A second test covers the
// receipt heading, which depends on a setting.
class Menu : public ArchiviFixture {
  protected:
    void TearDown() override
    {
        // These go before the base teardown. A deleted Qt child leaves its parent's list, so the
        // panel will not delete it again.
        for (TFArchivioBrowser *a : {FArcAcqVnd, FNoteAccredito, FBolle, FArcBanco, FRicevute})
            delete a;
        delete FArchivio;
        ArchiviFixture::TearDown();
    }
};

TEST_F(Menu, EachButtonShowsItsArchiveInTheWorkPanel)
{
    CreaArchiviVendita(&pannello);
    FArchivio = new TFArchivio(&pannello);
    pannello.show();
    FArchivio->show();
    // The table copies the pointer values, so it must come after the browsers and the menu have
    // been created.
    const struct {
        QToolButton *pulsante;
        TFArchivioBrowser *archivio;
        const char *titolo;
    } voci[] = {{FArchivio->b21, FArcAcqVnd, "Archivio Fatture"},
                {FArchivio->b22, FBolle, "Archivio Documenti di Trasporto"},
                {FArchivio->b23, FArcBanco, "Archivio Vendite al Banco"},
                {FArchivio->b24, FRicevute, "Archivio Ricevute Fiscali"},
                {FArchivio->b35, FNoteAccredito, "Archivio Note d'Accredito"}};
    for (const auto &v : voci) {
        SCOPED_TRACE(v.titolo);
        ASSERT_NE(v.archivio, nullptr);
        EXPECT_TRUE(v.archivio->isHidden());
        v.pulsante->click();
        EXPECT_TRUE(v.archivio->isVisible());
        EXPECT_EQ(v.archivio->parentWidget(), &pannello);
        EXPECT_EQ(v.archivio->geometry(), QRect(QPoint(0, 0), pannello.size()));
        EXPECT_EQ(v.archivio->windowTitle(), QString::fromUtf8(v.titolo));
        EXPECT_TRUE(v.archivio->TTable.active());
        v.archivio->BUscitaClick();
        EXPECT_TRUE(v.archivio->isHidden());
        EXPECT_FALSE(v.archivio->TTable.active());
    }
}

TEST_F(Menu, TheReceiptArchiveHeadingFollowsTheDeliveryVoucherOption)
{
    apri(MembroRicevute());
    EXPECT_EQ(archivio->lname->text(), QStringLiteral("ARCHIVIO RICEVUTE FISCALI"));
    archivio->BUscitaClick();
    // The option changes while the archive is hidden, so the new heading must be picked up by the
    // next show().
    FConfig->buonicons->setChecked(true);
    archivio->show();
    EXPECT_EQ(archivio->lname->text(), QStringLiteral("ARCHIVIO BUONI DI CONSEGNA"));
}

} // namespace
