#pragma once

// The pack-and-reindex table of the archive verification: one dBASE table of a database, packed
// (deleted rows dropped) or with its index tags rebuilt. Both need exclusive use; each leaves the
// table open or closed as it found it and answers false, never throws, when the engine refuses.

#include "db/Table.h"

#include <QString>

class TBSPktbl {
  public:
    explicit TBSPktbl(db::Database *database);

    void setTableName(const QString &name); // closes the table first
    QString tableName() const { return m_name; }
    void setExclusive(bool on) { m_exclusive = on; }
    bool exclusive() const { return m_exclusive; }

    void open();
    void close();
    bool active() const { return m_table.active(); }

    bool Pack();
    bool RegenIndexes();
    QString lastError() const { return m_error; } // why the last operation answered false

  private:
    bool run(bool pack);
    db::Database *m_database;
    db::Table m_table;
    QString m_name;
    QString m_error;
    bool m_exclusive = true;
};
