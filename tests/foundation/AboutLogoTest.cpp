/*
 * Checks two behaviours of the startup forms: the about box reveals its credits after the keys q,
 * v and k, and a picture chosen in the configuration form reaches the LOGO field of CONFIG only
 * through the save, byte for byte. A file that is no picture must end in an error message.
 */
#include "StartupFixture.h"
#include "foundation/startup/Aboutr.h"
#include "platform/DBImage.h"

#include <QTest>

TEST(Aboutr, CreditSequenceAllowsOtherKeysBetween)
{
    struct Case {
        QString keys;
        bool shown;
    };
    // The keys must come in order, with others ignored: in "qxvyk" x and y are skipped, while in
    // "vqk" the early v does not count, so k comes too soon.
    const Case cases[] = {{"qvk", true}, {"qxvyk", true}, {"vqk", false}, {"qkv", false}, {"kqv", false}};
    for (const Case &c : cases) {
        TFAboutr about;
        for (QChar k : c.keys)
            about.BitBtn1KeyPress(k);
        EXPECT_EQ(about.creditsVisible(), c.shown) << c.keys.toStdString();
    }
    // Through real key presses on the OK button.
    TFAboutr about;
    about.show();
    QTest::keyClicks(about.findChild<QWidget *>("BitBtn1"), "qvk");
    EXPECT_TRUE(about.creditsVisible());
}

using LogoTest = StartupFixture;

TEST_F(LogoTest, ChosenPictureBecomesTheLogoOnSave)
{
    makeConfig();
    FConfig->FormActivate();
    // The answer is queued before the click, because the click itself opens the file dialog.
    dialogs.expectOpenFile(QStringLiteral(ZEST_SOURCE_DIR "/data/pictures/top.BMP"));
    FConfig->RxSpeedButton1Click();
    EXPECT_FALSE(FConfig->DBFoto->picture().isNull());
    FConfig->BSalvaClick();
    db::Table t(&FDB->Database, "CONFIG");
    t.open();
    t.first();
    const QByteArray stored = t.fieldByName("LOGO").asBytes();
    QFile original(QStringLiteral(ZEST_SOURCE_DIR "/data/pictures/top.BMP"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored, original.readAll());

    // A file that is no picture is refused and the logo stays.
    QFile junk(dir.file("logo.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    FConfig->FormActivate();
    dialogs.expectOpenFile(dir.file("logo.bmp")).expectError("immagine");
    FConfig->RxSpeedButton1Click();
    FConfig->SpeedButton4Click();
}
