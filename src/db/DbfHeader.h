#pragma once

// The header of a table file: the 32-byte head and the column descriptors that follow it. The
// file layer and the readers that scan a whole table straight from its file read it here, so
// that every one of them takes the same file the same way.

#include "Dbf.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace db {

struct DbfHeader {
    uint8_t version = 0;
    uint32_t count = 0; // rows the head declares
    int headerLength = 0;
    int recordLength = 0;
    std::vector<FieldDef> fields; // in order, offsets from 1 (byte 0 is the deletion flag)
};

// Reads the header of the table file open on `fd`, `fileSize` bytes long. False, with the reason
// in `why` (without the file's name), when it cannot be read or is not sound: a head or
// descriptors cut short, a header or row length out of range, a column of unknown kind, of a
// width wrong for its kind, with an empty or repeated name, no column, or a row length that
// disagrees with the columns.
bool readDbfHeader(int fd, uint64_t fileSize, DbfHeader &header, QString &why);

} // namespace db
