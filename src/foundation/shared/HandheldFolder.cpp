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
        auto it = m_seen.find(path);
        if (it != m_seen.end() && it->size == now.size && it->modified == now.modified)
            ready << path;
        m_seen.insert(path, now);
    }
    return ready;
}
