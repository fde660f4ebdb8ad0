/*
 * Turns rows of cells into tab-separated text, asks where to save it and writes it. RigaExport
 * cleans the cells before joining them, ScegliFileExport gives the path, and ScriviExport takes
 * that path with the finished lines. The file is plain text even though its proposed name ends in
 * ".XLS".
 */
#include "foundation/shared/Esporta.h"

#include "foundation/startup/ConfigGlobals.h"
#include "db/Dbf.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QSaveFile>

QString CellaNumeroExport(const QString &value)
{
    QString cell = value;
    for (QChar &c : cell) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return cell;
}

QString CellaExport(const QString &value)
{
    QString cell = CellaNumeroExport(value);
    // Tested after the blanks are put in, on the first character only: "-10 giorni" becomes "'-10
    // giorni", while "A-10" stays.
    if (!cell.isEmpty() && (cell[0] == u'=' || cell[0] == u'+' || cell[0] == u'-' || cell[0] == u'@'))
        cell.prepend(u'\'');
    return cell;
}

QString RigaExport(const QStringList &cells, const QList<int> &numeri)
{
    QStringList clean;
    clean.reserve(cells.size());
    for (int i = 0; i < cells.size(); ++i)
        clean << (numeri.contains(i) ? CellaNumeroExport(cells[i]) : CellaExport(cells[i]));
    return clean.join(u'\t');
}

QString RigaExport(const QStringList &cells, std::initializer_list<int> numeri)
{
    return RigaExport(cells, QList<int>(numeri));
}

QString ScegliFileExport(const QString &prefix)
{
    const QString folder = PathProgramma + QStringLiteral("archivio/");
    QDir().mkpath(folder);
    plat::FileRequest request;
    request.filter = QStringLiteral("XLS Formato EXCEL|*.XLS");
    request.initialFolder = folder;
    request.fileName =
        prefix + plat::Clock::today().toString(QStringLiteral("ddMMyy")) + QStringLiteral(".XLS");
    QString chosen;
    if (!plat::dialogs().saveFile(request, chosen))
        return {};
    return chosen;
}

bool ScriviExport(const QString &fileName, const QStringList &lines)
{
    // The inner block ends the hourglass before a message opens.
    bool written = false;
    {
        const plat::BusyCursor busy;
        QSaveFile file(fileName);
        if (file.open(QIODevice::WriteOnly)) {
            // The single writes go unchecked because QSaveFile remembers a failed one and commit
            // then returns false. The target is replaced only at commit, so a failed export leaves
            // an earlier file in place.
            for (const QString &line : lines)
                file.write(db::toCodepage(line) + "\r\n");
            written = file.commit();
        }
    }
    if (!written) {
        plat::dialogs().message(QStringLiteral("ERRORE creazione file\r") + fileName);
        return false;
    }
    plat::dialogs().information(QStringLiteral("Esportazione dati eseguita con successo."));
    return true;
}
