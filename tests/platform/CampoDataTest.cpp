// The one date box: "dd/mm/yyyy" typed over a mask, key by key as the owner types, a date that acts
// once complete and confirmed, and the same box bound to a column.

#include "platform/CampoData.h"
#include "TempFolder.h"
#include "db/Dbf.h"
#include "db/Table.h"
#include "platform/DBEdit.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A form with a date box and a field after it, shown and active, so that the keys reach the box.
struct Modulo {
    QWidget w;
    plat::CampoData *data = new plat::CampoData("data", &w);
    QLineEdit *dopo = new QLineEdit(&w);
    Modulo()
    {
        auto *l = new QVBoxLayout(&w);
        l->addWidget(data);
        l->addWidget(dopo);
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // The box entered by Tab, as the owner does: its date selected, to be typed over.
    void entra()
    {
        dopo->setFocus(Qt::TabFocusReason);
        data->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(data->selectedText(), data->text());
    }
};

void tasti(QWidget *w, const QString &testo)
{
    for (const QChar c : testo) {
        if (c == QLatin1Char('<'))
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == QLatin1Char('>'))
            QTest::keyClick(w, Qt::Key_Delete);
        else
            QTest::keyClicks(w, QString(c));
    }
}

} // namespace

// Digits take the places of the digits under the cursor and step over the separators; what is not
// typed yet shows "_", so a half-typed date reads as no date (never as "15/12/20", a year 2020).
TEST(CampoData, DigitsAreTypedOverTheMask)
{
    struct Caso {
        const char *nome;
        const char *prima;
        int cursore;       // -1: the whole text selected, as Tab leaves it
        const char *tasti; // "<" Backspace, ">" Delete
        const char *dopo;
    };
    const Caso casi[] = {
        {"eight digits over a date, from its start", "10/03/2026", 0, "15122026", "15/12/2026"},
        {"eight digits over a date selected by Tab", "10/03/2026", -1, "15122026", "15/12/2026"},
        {"eight digits into an empty box", "", 0, "15122026", "15/12/2026"},
        {"a date with its separators", "10/03/2026", -1, "15/12/2026", "15/12/2026"},
        {"day and month of one digit", "", 0, "1/3/2026", "01/03/2026"},
        {"a month typed over", "10/03/2026", 3, "12", "10/12/2026"},
        {"half typed", "10/03/2026", -1, "1512", "15/12/____"},
        {"the year of two digits is half a year", "10/03/2026", -1, "151226", "15/12/26__"},
        {"letters and blanks are no part of it", "", 0, "1a5 1x2", "15/12/____"},
        {"digits past the year change nothing", "10/03/2026", 0, "1512202699", "15/12/2026"},
        {"Backspace leaves places blank", "15/12/2026", 10, "<<", "15/12/20__"},
        {"Backspace steps over a separator", "15/12/2026", 3, "<", "1_/12/2026"},
        {"Delete at the cursor", "15/12/2026", 0, ">", "_5/12/2026"},
        {"a selection deleted empties the box", "15/12/2026", -1, ">", ""},
        {"the last place blanked empties it", "1_/__/____", 1, "<", ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        Modulo m;
        m.data->setData(QString::fromLatin1(c.prima));
        m.entra();
        if (c.cursore >= 0) {
            m.data->deselect();
            m.data->setCursorPosition(c.cursore);
        } else {
            m.data->selectAll();
        }
        tasti(m.data, QString::fromLatin1(c.tasti));
        EXPECT_EQ(m.data->text(), QString::fromLatin1(c.dopo));
        const QDate attesa = QDate::fromString(QString::fromLatin1(c.dopo), QStringLiteral("dd/MM/yyyy"));
        EXPECT_EQ(m.data->data(), attesa);
    }
}

// A date pasted or put in some other way is laid out as the box shows it.
TEST(CampoData, APastedDateIsLaidOut)
{
    const std::pair<const char *, const char *> casi[] = {{"15122026", "15/12/2026"},
                                                          {"1.3.2026", "01/03/2026"},
                                                          {"1-3-26", "01/03/2026"},
                                                          {"1512", "15/12/____"}};
    for (const auto &[incollato, atteso] : casi) {
        SCOPED_TRACE(incollato);
        Modulo m;
        m.data->setFocus();
        m.data->selectAll();
        m.data->insert(QString::fromLatin1(incollato)); // as a paste does
        EXPECT_EQ(m.data->text(), QString::fromLatin1(atteso));
    }
    Modulo m;
    m.data->setData(QStringLiteral("10/03/2026"));
    m.data->selectAll();
    m.data->insert(QStringLiteral("domani"));
    EXPECT_EQ(m.data->text(), QStringLiteral("10/03/2026")) << "a text that is no date is refused";
}

// The box acts (dataCambiata) once a whole valid date other than the one in force is confirmed by
// Enter or by leaving the box; typing through other dates, a half date, an impossible one or the
// same date again do nothing.
TEST(CampoData, ADateActsOnceCompleteAndConfirmed)
{
    Modulo m;
    m.data->setData(QStringLiteral("10/03/2026"));
    QStringList agito;
    QObject::connect(m.data, &plat::CampoData::dataCambiata, [&] { agito << m.data->text(); });
    m.entra();
    tasti(m.data, QStringLiteral("1512"));
    QTest::keyClick(m.data, Qt::Key_Return);
    m.dopo->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(agito.isEmpty()) << "half typed";
    m.entra();
    tasti(m.data, QStringLiteral("31022026"));
    QTest::keyClick(m.data, Qt::Key_Return);
    EXPECT_TRUE(agito.isEmpty()) << "no such day";
    m.data->selectAll();
    tasti(m.data, QStringLiteral("15122026"));
    EXPECT_TRUE(agito.isEmpty()) << "typed, not yet confirmed";
    QTest::keyClick(m.data, Qt::Key_Return);
    EXPECT_EQ(agito, QStringList{QStringLiteral("15/12/2026")});
    QTest::keyClick(m.data, Qt::Key_Return);
    m.dopo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(agito.size(), 1) << "the same date again";
    m.entra();
    tasti(m.data, QStringLiteral("01012027"));
    m.dopo->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(agito, (QStringList{QStringLiteral("15/12/2026"), QStringLiteral("01/01/2027")}))
        << "leaving the box confirms";
}

// The same box bound to a column: a text column (the documents' "dd/mm/yyyy") and a date column
// take the whole date typed; a half-typed date is no date for either.
TEST(CampoData, ABoundBoxStoresTheWholeDate)
{
    TempFolder tmp;
    db::DbfFile::create(tmp.file(QStringLiteral("DOC.DBF")),
                        {{QStringLiteral("DATAFAT"), db::FieldType::Character, 10, 0},
                         {QStringLiteral("DRATA1"), db::FieldType::Date, 8, 0}});
    db::Database base(tmp.path());
    base.open();
    db::Table t(&base, QStringLiteral("DOC"));
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("DATAFAT")).setString(QStringLiteral("10/03/2026"));
    t.fieldByName(QStringLiteral("DRATA1")).setDate(QDate(2026, 3, 10));
    t.post();
    QWidget w;
    auto *testo = new plat::DBEdit(QStringLiteral("datafat"), &w);
    auto *data = new plat::DBEdit(QStringLiteral("d1"), &w);
    auto *l = new QVBoxLayout(&w);
    l->addWidget(testo);
    l->addWidget(data);
    testo->setDataSource(&t, QStringLiteral("DATAFAT"));
    data->setDataSource(&t, QStringLiteral("DRATA1"));
    plat::FormaData(testo);
    plat::FormaData(data);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // Each box entered by Tab, as the owner does: its date selected, typed over.
    const auto entra = [&](plat::DBEdit *e) {
        (e == testo ? data : testo)->setFocus(Qt::TabFocusReason);
        e->setFocus(Qt::TabFocusReason);
    };
    for (plat::DBEdit *e : {testo, data}) {
        entra(e);
        tasti(e, QStringLiteral("15122026"));
    }
    EXPECT_EQ(t.fieldByName(QStringLiteral("DATAFAT")).asString(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("DRATA1")).asDate(), QDate(2026, 12, 15));

    entra(testo);
    tasti(testo, QStringLiteral("151220"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("DATAFAT")).asString(), QStringLiteral("15/12/20__"))
        << "stored as shown, which no reading takes for a date";
    EXPECT_FALSE(t.fieldByName(QStringLiteral("DATAFAT")).asDate().isValid());
    entra(data);
    tasti(data, QStringLiteral("151220"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("DRATA1")).asDate(), QDate(2026, 12, 15)) << "the last whole date";
    testo->setFocus(Qt::TabFocusReason); // leaving it puts the date in force back on screen
    EXPECT_EQ(data->text(), QStringLiteral("15/12/2026"));
    t.cancel();
}
