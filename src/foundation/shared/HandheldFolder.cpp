/*
 * Polls a folder and hands over a text file only when two passes in a row find it with the same
 * size and time. Two maps keyed by absolute path carry this between calls: m_seen keeps the last
 * stamp met, m_refused the stamp at refusal. An unchanged file is returned at each later pass
 * until forget or refuse is called for it.
 */
#include "foundation/shared/HandheldFolder.h"

#include <QDir>
#include <QFileInfo>

QStringList HandheldFolder::readyFiles(const QString &prefix)
{
    QStringList ready;
    if (m_folder.isEmpty())
        return ready;
    QDir dir(m_folder);
    if (!dir.exists())
        return ready;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries) {
        const QString name = fi.fileName();
        if (!name.startsWith(prefix, Qt::CaseInsensitive) || !name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            continue;
        const QString path = fi.absoluteFilePath();
        Seen now{fi.size(), fi.lastModified()};
        if (auto refused = m_refused.find(path); refused != m_refused.end()) {
            if (*refused == now)
                continue;
            m_refused.erase(refused); // changed: taken again once it is still
        }
        auto it = m_seen.find(path);
        if (it != m_seen.end() && it->size == now.size && it->modified == now.modified)
            ready << path;
        // Stored after the comparison: done before it, a file would match itself on its first
        // pass.
        m_seen.insert(path, now);
    }
    return ready;
}

void HandheldFolder::refuse(const QString &path)
{
    const QFileInfo fi(path);
    m_refused.insert(fi.absoluteFilePath(), Seen{fi.size(), fi.lastModified()});
}
