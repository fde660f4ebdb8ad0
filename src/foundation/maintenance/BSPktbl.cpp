/*
 * Wraps one table so that packing and reindexing run while this object's own handle on it is
 * closed; both operations share run(), which turns an engine exception into a false result with a
 * text for lastError().
 */
#include "foundation/maintenance/BSPktbl.h"

#include <exception>

TBSPktbl::TBSPktbl(db::Database *database) : m_database(database), m_table(database) {}

void TBSPktbl::setTableName(const QString &name)
{
    m_table.close();
    m_name = name;
    // A name without extension is a dBASE table.
    const QString file = name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".DBF");
    m_table.setTableName(file);
}

void TBSPktbl::open()
{
    m_table.setExclusive(m_exclusive);
    m_table.open();
}

void TBSPktbl::close()
{
    m_table.close();
}

bool TBSPktbl::Pack()
{
    return run(true);
}

bool TBSPktbl::RegenIndexes()
{
    return run(false);
}

bool TBSPktbl::run(bool pack)
{
    m_error.clear();
    if (!m_exclusive) {
        m_error = QStringLiteral("Tabella %1: serve l'uso esclusivo").arg(m_name);
        return false;
    }
    const bool wasOpen = m_table.active();
    bool ok = true;
    try {
        m_table.close(); // the engine works on a table nobody has open
        if (pack)
            m_database->packTable(m_table.tableName());
        else
            m_database->rebuildTags(m_table.tableName());
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
        ok = false;
    }
    // The table is reopened even after a failed operation. An error here replaces the message only
    // when the operation itself succeeded, so lastError() gives the first cause.
    if (wasOpen) {
        try {
            open();
        } catch (const std::exception &e) {
            if (ok)
                m_error = QString::fromUtf8(e.what());
            ok = false;
        }
    }
    return ok;
}
