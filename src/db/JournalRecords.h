#pragma once

// The journal's records and the files they describe, shared by the journal's writing and its
// undoing (see Journal.h for the layout).

#include "DbError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace db::journal {

extern const char kMark[8];

// CRC-32 of `n` bytes, going on from the sum of what came before (0 for a start).
uint32_t crc32(const char *data, size_t n, uint32_t before = 0);
void put32(QByteArray &out, uint32_t v);
void put64(QByteArray &out, uint64_t v);
void putBytes(QByteArray &out, const QByteArray &bytes);
QByteArray framed(const QByteArray &payload);

DbError journalError(const QString &path, const QString &what);
QByteArray encoded(const QString &path);
void syncFolderOrThrow(const QString &folder);

// How one file looked before the transaction: its size, its first bytes and, for a table, the
// bytes after its last counted row (the end mark an append overwrites).
struct FileState {
    QByteArray name; // in the folder
    uint64_t size = 0;
    QByteArray head;
    uint64_t tailAt = 0;
    QByteArray tail;
};

FileState captureFile(const QString &path, int headBytes, bool table);
FileState captureFrom(const QString &path, int headBytes, uint64_t from);
void putState(QByteArray &out, const FileState &s);

// A whole file outside the tables as it was before a save replaced it: whether it was there, its
// permissions and its bytes. `name` is its path from the journal's folder ("../Dati.ini").
struct WholeFile {
    QByteArray name;
    bool existed = false;
    uint32_t mode = 0;
    QByteArray bytes;
};

WholeFile captureWhole(const QString &path);
void putWhole(QByteArray &out, const WholeFile &w);
void putInPlace(const QString &target, const QByteArray &bytes, uint32_t mode);
uint32_t newFileMode();
QString absoluteFolder(const QString &folder);
QString replacedPath(const QString &folder, const QByteArray &name);

// The new content of the files that open saves replace, by absolute path.
std::map<QString, QByteArray> &stagedFiles();

// What a journal says to undo.
struct Plan {
    struct Table {
        FileState dbf;
        bool hasMemo = false;
        FileState dbt;
        std::vector<std::pair<uint32_t, QByteArray>> rows;
        QByteArray kept; // emptied in the save: the old file's name while it is kept aside
        bool dbfUntouched = false; // known unwritten by the save (its memo file is put back alone)
    };
    std::map<uint32_t, Table> tables;
    std::map<uint32_t, WholeFile> files; // replaced whole
    QString label;         // which save it was
    bool complete = false; // at least one write of the journal reached the disk whole
};

Plan parse(const QByteArray &log);
QString inFolder(const QString &folder, const QByteArray &name);
// A whole file outside the program's folder (the folder that holds the tables' folder) that could
// not be put back: where it is, why (in words), and what it is to be put back as.
struct NotRestored {
    QString path;
    QString why;
    WholeFile whole;
};
void restoreWhole(const QString &folder, const WholeFile &w);
// Why a whole file outside the program's folder cannot be put back, in words; empty when it lies
// inside the program's folder (its failure stops the rollback).
QString outsideWhy(const QString &folder, const QString &target, const DbError &e);
// Puts back everything the plan says. The tables are put back even when a whole file cannot be;
// then the first such failure is thrown, unless `outside` is given and the file lies outside the
// program's folder (a stick since removed): it is listed there and the rest goes on.
void undo(const QString &folder, const Plan &plan, std::vector<NotRestored> *outside = nullptr);

} // namespace db::journal
