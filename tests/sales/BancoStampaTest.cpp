// "Stam&pa" of the till: the slip to PDF read back by pdftotext, then the save.
#include "BancoFixture.h"
#include "foundation/printing/Stampa.h"
#include "platform/Canvas.h"
#include "sales/till/Bolletta.h"

#include <QJsonArray>

namespace {

class BancoStampaTest : public BancoFixture {
  protected:
    // Returns the path whether or not a file was written; callers check for it. The name is the
    // same at each call, so a second print in one test aims at the same file.
    QString stampa(TFBanco *f)
    {
        const QString pdf = dir.file(QStringLiteral("bolletta.pdf"));
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
        f->SpeedButton3Click();
        return pdf;
    }
};

// A canvas where every letter is 10 pixels wide.
class Righello : public plat::Canvas {
  public:
    int pageWidth() const override { return 1000; }
    int pageHeight() const override { return 1000; }
    int dpiX() const override { return 600; }
    int dpiY() const override { return 600; }
    // Makes cuts easy to count: in 55 pixels five letters (50) fit and a sixth (60) does not.
    int textWidth(const QString &t) const override { return 10 * int(t.size()); }
    int textHeight(const QString &) const override { return 10; }
    void textOut(int, int, const QString &) override {}
    void line(int, int, int, int) override {}
    void rectangle(int, int, int, int) override {}
    void roundRect(int, int, int, int, int, int) override {}
    void fillRect(const QRect &) override {}
    void stretchDraw(const QRect &, const QImage &) override {}
    void newPage() override {}
};

} // namespace

TEST(Bolletta, DescriptionsAreCutAtAnyCharacterAndAlwaysMoveOn)
{
    // The 14 characters split as 5 + 5 + 4, and the space stays inside "LLO R": nothing is dropped
    // and no word boundary is sought.
    Righello c;
    EXPECT_EQ(TagliaDescrizione(c, QStringLiteral("MARTELLO ROSSO"), 55),
              (QStringList{"MARTE", "LLO R", "OSSO"}));
    EXPECT_EQ(TagliaDescrizione(c, QStringLiteral("ABC"), 5),
              (QStringList{"A", "B", "C"})); // narrower than a letter
    // Even with a negative width each piece takes one character, which is what lets the cutting
    // come to an end.
    EXPECT_EQ(TagliaDescrizione(c, QStringLiteral("ABC"), -20), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(TagliaDescrizione(c, QString(), 50).isEmpty());
}

TEST_F(BancoStampaTest, SlipPrintedThenSaleSaved)
{
    TFBanco *f = apriBanco();
    scansiona(QStringLiteral("8001234567890"));
    scansiona(QStringLiteral("8000000000027")); // a description longer than its column
    scansiona(QStringLiteral("2001230004509"));
    // The discount goes on the first line only: 12.20 less 10 % = 10.98. The hammer is 15.00 net +
    // 22 % = 18.30, and the bread takes 4.50 from its label.
    f->TElementi.first();
    cellaBanco(TFBanco::cSconto, 10);
    f->TElementi.post();
    const QString pdf = stampa(f);
    EXPECT_TRUE(f->isHidden());

    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 1u);
    // Compares the words with their boxes, so a shift in the layout fails here even when the text
    // is unchanged.
    expectGolden(QStringLiteral("sales/golden/bolletta.txt"), pdfBoxesText(words));
    const QString testo = pageText(words[0]);
    EXPECT_TRUE(testo.contains(QStringLiteral("BOLLETTA DI VENDITA AL BANCO")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Scontrino N. _____")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Tel 02 1234567")));
    EXPECT_FALSE(testo.contains(QStringLiteral("Fax")));
    EXPECT_TRUE(testo.contains(QStringLiteral("TOTALE VENDITA (EURO)")));
    EXPECT_TRUE(findWord(words[0], QStringLiteral("33,78"))); // 10.98 + 18.30 + 4.50
    EXPECT_TRUE(findWord(words[0], QStringLiteral("VIT10"))); // the user code without the barcode option

    const QJsonArray teste = leggi(QStringLiteral("BANCO"));
    ASSERT_EQ(teste.size(), 1);
    EXPECT_DOUBLE_EQ(teste[0].toObject()["TOTALE"].toDouble(), 33.78);
    // The description cut over several printed lines is still one stored row.
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_D"), 1).size(), 3);
}

TEST_F(BancoStampaTest, LongSaleGoesOnASecondPageWithTheHeaderAgain)
{
    TFBanco *f = apriBanco();
    // Repeated scans of one article do not merge, so 30 rounds of two scans give 60 rows, enough
    // to overflow the first page.
    for (int i = 0; i < 30; ++i) {
        scansiona(QStringLiteral("8000000000027"));
        scansiona(QStringLiteral("8000000000010"));
    }
    const QString pdf = stampa(f);
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 2u);
    expectGolden(QStringLiteral("sales/golden/bolletta-due-pagine.txt"), pdfBoxesText(words));
    for (const auto &pagina : words)
        EXPECT_TRUE(pageText(pagina).contains(QStringLiteral("DESCRIZIONE ARTICOLO")));
    // The column headings return on page two, the slip's title does not.
    EXPECT_FALSE(pageText(words[1]).contains(QStringLiteral("BOLLETTA")));
    EXPECT_TRUE(pageText(words[1]).contains(QStringLiteral("TOTALE VENDITA (EURO)")));
    EXPECT_EQ(leggi(QStringLiteral("BANCO")).size(), 1);
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_D"), 1).size(), 60);
}

TEST_F(BancoStampaTest, NothingPrintedForAnEmptySaleOrABadDate)
{
    TFBanco *f = apriBanco();
    // With no line there is neither a file nor a message: no dialog is expected here.
    const QString pdf = stampa(f);
    EXPECT_FALSE(QFile::exists(pdf));
    scansiona(QStringLiteral("8001234567890"));
    // setText does not emit textEdited, so the signal is sent by hand to make the form see the
    // date as typed.
    f->datafat->setText(QStringLiteral("31/02/2026x"));
    emit f->datafat->textEdited(f->datafat->text());
    dialogs.expectInformation(QStringLiteral("Data documento non valida!"));
    // The path is the one already in `pdf`. The refused date must stop both the print and the save
    // that follows it, and leave the form open.
    stampa(f);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(f->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("BANCO")).size(), 0);
}
