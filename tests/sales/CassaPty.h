#pragma once

// A pseudo-terminal pair for the cash-register tests: the test keeps the master side (the
// register), the link opens the slave side as it would open /dev/ttyS0.

#include <QString>

class CassaPty {
  public:
    CassaPty();
    ~CassaPty();
    CassaPty(const CassaPty &) = delete;
    CassaPty &operator=(const CassaPty &) = delete;

    bool ok() const { return m_master >= 0; }
    int master() const { return m_master; }
    QString slave() const { return m_slave; }
    // The baud rate the link set, as the master side sees it.
    int baud() const;

  private:
    int m_master = -1;
    QString m_slave;
};
