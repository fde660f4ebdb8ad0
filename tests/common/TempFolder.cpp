#include "TempFolder.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>


namespace {

// maketables writes the same files for the same program, shipped data and day (the tables' headers
// carry the date). It runs once for them into a folder shared by every test program, which the
// tests' DATI folders are copied from: one run instead of one per test and per child process.
QString tablesKey()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    auto add = [&h](const QFileInfo &f) {
        h.addData(f.absoluteFilePath().toUtf8());
        h.addData(QByteArray::number(f.size()));
        h.addData(QByteArray::number(f.lastModified().toMSecsSinceEpoch()));
    };
    add(QFileInfo(QStringLiteral(ZEST_MAKETABLES)));
    QDirIterator data(QStringLiteral(ZEST_SOURCE_DIR "/data"), QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (data.hasNext())
        files << data.next();
    files.sort();
    for (const QString &f : files)
        add(QFileInfo(f));
    h.addData(QDate::currentDate().toString(Qt::ISODate).toUtf8());
    return QString::fromLatin1(h.result().toHex().left(16));
}

// The shared folder of fresh tables, made when missing: written beside and renamed into place
// whole, so a test program running at the same time sees it complete or not at all.
QString freshTables()
{
    const QString tmp = qEnvironmentVariableIsEmpty("ZEST_TEST_TMP_COMUNE")
                            ? QDir::tempPath()
                            : QString::fromLocal8Bit(qgetenv("ZEST_TEST_TMP_COMUNE"));
    const QString shared = tmp + QStringLiteral("/zest-tables-") + tablesKey();
    if (QFileInfo::exists(shared))
        return shared;
    QTemporaryDir staging(shared + QStringLiteral(".XXXXXX"));
    staging.setAutoRemove(true);
    const QString dati = staging.path() + QStringLiteral("/DATI");
    const int rc =
        QProcess::execute(QStringLiteral(ZEST_MAKETABLES), {dati, QStringLiteral(ZEST_SOURCE_DIR "/data")});
    if (rc != 0) {
        ADD_FAILURE() << "maketables failed with " << rc;
        return {};
    }
    if (!QDir().rename(dati, shared) && !QFileInfo::exists(shared)) {
        ADD_FAILURE() << "cannot put the fresh tables in " << shared.toStdString();
        return {};
    }
    return shared;
}

} // namespace

TempFolder::TempFolder(bool withTables)
{
    if (!m_dir.isValid())
        ADD_FAILURE() << "cannot make a temporary folder";
    if (withTables) {
        const QString from = freshTables();
        if (from.isEmpty())
            return;
        QDir().mkpath(dati());
        for (const QString &name : QDir(from).entryList(QDir::Files))
            if (!QFile::copy(from + QLatin1Char('/') + name, dati() + QLatin1Char('/') + name))
                ADD_FAILURE() << "cannot copy the fresh table " << name.toStdString();
    }
}
