/*
 * Tests the sales menu: the layout and captions of its buttons, and the editor each one opens. A
 * click creates the editor that FVendPage points to and puts FVendita's own table, TVendita, in
 * insert state, so these tests click buttons and do not call apri. An event filter on the
 * application catches the first paint, and a hook on the database's named moments counts the saves
 * made while a document opens.
 */
#include "app/Vendita.h"
#include "VenditaFixture.h"

#include "db/Journal.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class VenditaTest : public VenditaFixture {
  protected:
    void SetUp() override
    {
        VenditaFixture::SetUp();
        FVendita = new TFVendita(&pannello);
        pannello.show();
    }
    void TearDown() override
    {
        // The menu goes first, while the database and the fixed clock that the base tears down are
        // still there.
        delete FVendita;
        VenditaFixture::TearDown();
    }
};

} // namespace

TEST_F(VenditaTest, ButtonLayoutFollowsThePanel)
{
    FVendita->LayoutButtons(1000, 600);
    const QToolButton *sinistra[] = {FVendita->b11, FVendita->b21, FVendita->b31, FVendita->b41};
    const QToolButton *destra[] = {FVendita->b12, FVendita->b22, FVendita->b32, FVendita->b42};
    // The columns are centred: 175 + 305 + 40 + 305 + 175 = 1000. Rows are 75 high with a gap of
    // 20, hence steps of 95.
    const int y[] = {150, 245, 340, 435};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sinistra[i]->geometry(), QRect(175, y[i], 305, 75)) << i;
        EXPECT_EQ(destra[i]->geometry(), QRect(520, y[i], 305, 75)) << i;
        EXPECT_EQ(sinistra[i]->font().pointSize(), 12);
    }
    // On a narrower panel the font drops a point, from 12 to 11.
    FVendita->LayoutButtons(800, 600);
    EXPECT_EQ(FVendita->b42->font().pointSize(), 11);
}

TEST_F(VenditaTest, ReceiptButtonCaptionFollowsTheOption)
{
    FVendita->show();
    // The caption as shown: the accelerator's mark is not part of it.
    EXPECT_EQ(FVendita->b41->text().remove(QLatin1Char('&')), QStringLiteral("RICEVUTA FISCALE"));
    // The option changes while the menu is hidden, so the new caption has to be taken up by the
    // next show.
    FVendita->hide();
    FConfig->buonicons->setChecked(true);
    FVendita->show();
    EXPECT_EQ(FVendita->b41->text().remove(QLatin1Char('&')), QStringLiteral("BUONO DI CONSEGNA"));
}

TEST_F(VenditaTest, EachKindOpensAFreshEditorOnItsTable)
{
    FVendita->show();
    struct Case {
        QToolButton *bottone;
        const char *tabella, *titolo;
        int modo;
    };
    // No editor is closed between clicks: each button has to replace the one before it and move
    // TVendita to another table.
    for (const Case &c : {Case{FVendita->b11, "VENDITE", "FATTURA IMMEDIATA", 0},
                          Case{FVendita->b31, "BOLLE", "DOCUMENTO DI TRASPORTO", 1},
                          Case{FVendita->b32, "PREVENTI", "PREVENTIVO", 2},
                          Case{FVendita->b42, "ORDINICL", "CONFERMA D'ORDINE", 3}}) {
        c.bottone->click();
        ASSERT_NE(FVendPage, nullptr);
        EXPECT_EQ(FVendPage->modo(), c.modo);
        EXPECT_EQ(FVendPage->lname->text(), QString::fromUtf8(c.titolo));
        EXPECT_EQ(FVendita->TVendita.tableName().toUpper(), QLatin1String(c.tabella));
        EXPECT_EQ(FVendita->TVendita.state(), db::Table::State::Insert);
    }
    // Pressed twice: the first editor goes and a fresh one opens on a new invoice.
    FVendita->b11->click();
    // QPointer turns null when its object is destroyed, so the check below wants the old editor
    // gone by the time click returns, not merely scheduled for deletion.
    QPointer<TFVendPage> primo = FVendPage;
    FVendita->b11->click();
    EXPECT_TRUE(primo.isNull());
    ASSERT_NE(FVendPage, nullptr);
    EXPECT_EQ(FVendPage->windowTitle(), QStringLiteral("Nuova"));

    // The new invoice saves from there like any other.
    page = FVendPage;
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    page->BSalvaClick();
    // Borrowed only for the helpers. TearDown deletes whatever `page` points to, and this editor
    // is not the fixture's.
    page = nullptr;
    // The invoice button was pressed three times in all, yet one row is stored: the two documents
    // left unsaved leave nothing behind.
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 1);
}

namespace {

// The text of the new document's number when any part of the editor is first painted.
class PrimoDisegno : public QObject {
  public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only the first paint counts. The filter runs before the widget gets the event, so the
        // number is read as it stands before that picture is drawn.
        if (!dipinto && e->type() == QEvent::Paint && FVendPage && o->isWidgetType() &&
            (o == FVendPage || FVendPage->isAncestorOf(static_cast<QWidget *>(o)))) {
            dipinto = true;
            numero = FVendPage->numfat->text();
        }
        // False lets every event go on to its widget.
        return false;
    }
    bool dipinto = false;
    QString numero;
};

} // namespace

TEST_F(VenditaTest, EveryEditorIsFirstPaintedWithItsDocumentLoaded)
{
    FVendita->show();
    for (QToolButton *b : {FVendita->b11, FVendita->b31, FVendita->b32, FVendita->b42}) {
        PrimoDisegno primo;
        // Installed before the click, so a paint that happens during the click itself is caught
        // too.
        qApp->installEventFilter(&primo);
        b->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return primo.dipinto; }, 5000)) << b->objectName().toStdString();
        qApp->removeEventFilter(&primo);
        ASSERT_NE(FVendPage, nullptr);
        // Never an empty editor first: the owner sees the number it proposes from the first picture.
        EXPECT_EQ(primo.numero, QStringLiteral("1")) << b->objectName().toStdString();
        EXPECT_EQ(FVendPage->numfat->text(), QStringLiteral("1"));
    }
}

TEST_F(VenditaTest, ANewDocumentsLinesAreMadeReadyInOneSave)
{
    FVendita->show();
    for (QToolButton *b : {FVendita->b11, FVendita->b31}) {
        int salvataggi = 0;
        // Set just before the click, so that only the saves made by opening the document are
        // counted.
        db::faults::setMoments([&](const char *m) {
            if (std::strcmp(m, "journal on disk") == 0)
                ++salvataggi;
        });
        b->click();
        // Removed before `salvataggi` leaves scope, since the lambda holds it by reference.
        db::faults::setMoments({});
        ASSERT_NE(FVendPage, nullptr);
        // The work table emptied and given its blank rows by one flush of the disk, not two.
        EXPECT_EQ(salvataggi, 1) << b->objectName().toStdString();
        const QJsonArray righe = leggi(QStringLiteral("ELEMENTI"));
        // On the second pass the table already holds the first document's 250 rows; 250 and not
        // 500 shows that it was emptied first.
        EXPECT_EQ(righe.size(), 250);
        int descritte = 0;
        for (const auto &r : righe)
            descritte +=
                r.toObject().value(QStringLiteral("DESCRIZION")).toString().trimmed().isEmpty() ? 0 : 1;
        EXPECT_EQ(descritte, 0);
    }
}
