// The README is what a newcomer reads first: its layout names every source folder there is.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString readme()
{
    QFile f(QStringLiteral(ZEST_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

TEST(Readme, LayoutNamesEverySourceFolder)
{
    const QString text = readme();
    ASSERT_FALSE(text.isEmpty());
    const qsizetype layout = text.indexOf(QStringLiteral("## Layout"));
    ASSERT_GE(layout, 0);
    const QString block = text.mid(layout, text.indexOf(QStringLiteral("\n## "), layout + 1) - layout);

    // The six subsystems stand on one line of their own; every other folder has a line.
    const QStringList subsystems{QStringLiteral("foundation"), QStringLiteral("articles"),
                                 QStringLiteral("sales"), QStringLiteral("salesarchives"),
                                 QStringLiteral("purchases"), QStringLiteral("reports")};
    const QDir src(QStringLiteral(ZEST_SOURCE_DIR "/src"));
    for (const QString &folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const bool named = subsystems.contains(folder)
                               ? block.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(folder)))
                               : block.contains(QStringLiteral("src/%1/").arg(folder));
        EXPECT_TRUE(named) << "src/" << folder.toStdString() << " is not in the README's layout";
    }
}
