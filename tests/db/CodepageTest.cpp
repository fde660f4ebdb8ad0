/*
 * Checks that text converts to one code page byte per character and back, and that characters the
 * page lacks turn into question marks.
 */
#include "db/Dbf.h"

#include <gtest/gtest.h>

TEST(Codepage, RoundTripsAccentsAndEuro)
{
    const QString text = QStringLiteral("Caffè € àèéìòù “x” Œ");
    const QByteArray bytes = db::toCodepage(text);
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(bytes.indexOf('\x80'))), 0x80);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(db::fromCodepage(bytes.constData(), bytes.size()), text);
}

TEST(Codepage, UnmappableBecomesQuestionMark)
{
    EXPECT_EQ(db::toCodepage(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
    // The emoji is two UTF-16 units but gives a single question mark.
    EXPECT_EQ(db::toCodepage(QString::fromUtf8("x\xF0\x9F\x98\x80y")), QByteArray("x?y"));
}
