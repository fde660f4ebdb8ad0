#pragma once

// The handheld folder as the poll sees it: order files "OR*.txt" and load files "CR*.txt"
// (any case). A file is handed over only once its size and time have stayed the same since the
// previous pass, since on Linux a file the terminal is still writing can already be opened.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

class HandheldFolder {
public:
    void setFolder(const QString &folder) { m_folder = folder; }
    const QString &folder() const { return m_folder; }

    // Full paths of the files of one kind ("OR" or "CR") that are ready, in name order.
    QStringList readyFiles(const QString &prefix);
    // A file that was imported and deleted.
    void forget(const QString &path) { m_seen.remove(path); }
    // A file refused whole and left in the folder: not handed over again until its size or time
    // changes (the owner was told once).
    void refuse(const QString &path);

private:
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Seen &) const = default;
    };
    QString m_folder;
    QHash<QString, Seen> m_seen;
    QHash<QString, Seen> m_refused;
};
