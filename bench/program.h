#pragma once

// The program as it is after start (database module, configuration, a work panel of the main
// window's size) on a scratch copy of the benchmark archive, so that cases which save leave the
// archive as it was.

#include "generator.h"

#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "app/Program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <exception>

namespace bench {

// A scratch program folder (trailing separator excluded) holding a copy of the archive's tables,
// so that cases which save leave the archive as it was.
inline QString scratchCopy(const QString &dati, const QString &name)
{
    const QString scratch =
        QDir::tempPath() +
        QStringLiteral("/zest-bench-%1-%2").arg(name).arg(QCoreApplication::applicationPid());
    QDir().mkpath(scratch + QStringLiteral("/DATI"));
    for (const QString &f : QDir(dati).entryList(QDir::Files))
        QFile::copy(dati + QLatin1Char('/') + f, scratch + QStringLiteral("/DATI/") + f);
    return scratch;
}

// The archive, made if missing, copied to a scratch folder; empty, with the reason on stderr, when
// the archive cannot be made.
inline QString scratchArchive(const QString &name)
{
    try {
        return scratchCopy(ensureArchive(), name);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return {};
    }
}

// A fresh work folder `name` beside the archive, holding a copy of the archive's tables in DATI;
// returns the folder with a trailing separator, or empty when the copy fails.
inline QString workFolder(const QString &name)
{
    const QString source = ensureArchive();
    const QString root = archiveFolder() + QLatin1Char('/') + name + QLatin1Char('/');
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    QProcess cp;
    cp.setStandardOutputFile(QProcess::nullDevice());
    cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), source, root + QStringLiteral("DATI")});
    cp.waitForFinished(-1);
    if (cp.exitStatus() != QProcess::NormalExit || cp.exitCode() != 0)
        return {};
    return root;
}

// Opens the database module and the configuration on the scratch folder; returns the work panel.
inline QWidget *openProgram(const QString &scratch)
{
    PathProgramma = scratch + QLatin1Char('/');
    ImpostaLocale(); // amounts shown as the program shows them
    // A benchmark lays its rows out straight into the tables, outside any save.
    db::Database::setOutsideSaveCheck([](const QString &) { return true; });
    FDB = new TFDB;
    FDB->FDBCreate();
    FConfig = new TFConfig;
    auto *pannello = new QWidget;
    pannello->resize(1000, 640);
    pannello->show();
    return pannello;
}

// The first barcodes of described articles, in barcode order, leaving out those that begin with
// `skipPrefix` when one is given. Needs openProgram first.
inline QStringList describedBarcodes(int count, const QString &skipPrefix = QString())
{
    QStringList out;
    db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("BARCODE"));
    a.open();
    for (a.first(); !a.eof() && out.size() < count; a.next()) {
        const QString b = a["BARCODE"].asString();
        if (!b.isEmpty() && (skipPrefix.isEmpty() || !b.startsWith(skipPrefix)) &&
            !a["DESCRIZION"].asString().isEmpty())
            out << b;
    }
    return out;
}

// Closes what openProgram opened and removes the scratch folder.
inline void closeProgram(QWidget *pannello, const QString &scratch)
{
    delete pannello;
    delete FConfig;
    FConfig = nullptr;
    delete FDB;
    FDB = nullptr;
    QDir(scratch).removeRecursively();
}

} // namespace bench
