#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A fresh program folder for one test, with DATI made by maketables when asked.
class TempFolder {
public:
    explicit TempFolder(bool withTables = false);
    QString path() const { return m_dir.path() + QLatin1Char('/'); } // trailing separator, like PathProgramma
    QString dati() const { return path() + QStringLiteral("DATI"); }
    QString file(const QString &name) const { return path() + name; }

private:
    QTemporaryDir m_dir;
};
