#pragma once

// An exclusive hold on a data folder for as long as the object lives: the kernel's lock on the
// folder itself, so a copy of the program that ends in any way (a crash, a kill) lets it go with
// its process, and a read-only folder can be held too.

#include <QString>

namespace db {

class FolderLock {
  public:
    enum class Result { Held, Busy, Failed };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Busy when another process (or another FolderLock) holds `folder`; Failed, with `error`,
    // when the folder cannot be opened. Taking a folder this object already holds changes nothing.
    Result acquire(const QString &folder, QString *error = nullptr);
    void release();
    bool held() const { return m_fd >= 0; }
    const QString &folder() const { return m_folder; }

  private:
    int m_fd = -1;
    QString m_folder;
};

} // namespace db
