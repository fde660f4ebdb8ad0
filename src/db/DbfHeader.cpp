/*
 * Turns the start of a table file into a checked column list with the place of each column in a
 * row. The fixed 32-byte head is read first, because its header length says how many descriptor
 * bytes follow. Each descriptor is then decoded and given the next free offset, and the final
 * offset must equal the declared row length. The first failed check ends the reading, with its
 * reason in `why`.
 */
#include "DbfHeader.h"

#include "DbfImpl.h"

#include <QByteArray>
#include <QSet>

namespace db {

namespace {

// One 32-byte descriptor; the reason in `why` when its kind or width is wrong.
bool descriptorColumn(const unsigned char *d, FieldDef &f, QString &why)
{
    int nameLen = 0;
    while (nameLen < 11 && d[nameLen] != 0)
        ++nameLen;
    // Upper case here makes the check for repeated names ignore case: "Nome" and "NOME" collide.
    f.name = QString::fromLatin1(reinterpret_cast<const char *>(d), nameLen).trimmed().toUpper();
    const char kind = char(d[11]);
    f.width = d[16];
    f.decimals = d[17];
    switch (kind) {
    case 'C':
        f.type = FieldType::Character;
        // Low byte first: 44 and 1 give 44 + 256 = 300.
        f.width = d[16] | (d[17] << 8); // Clipper and BDE keep long text widths in both bytes
        f.decimals = 0;
        break;
    case 'N':
        f.type = FieldType::Numeric;
        break;
    case 'F':
        f.type = FieldType::Float;
        break;
    case 'L':
        f.type = FieldType::Logical;
        break;
    case 'D':
        f.type = FieldType::Date;
        break;
    case 'M':
        f.type = FieldType::Memo;
        break;
    case 'B':
        f.type = FieldType::Binary;
        break;
    default:
        // The kind is shown in hex because the byte may not be printable.
        why = QStringLiteral("colonna \"%1\" di tipo sconosciuto '%2'")
                  .arg(f.name, QString::fromLatin1(QByteArray(1, kind).toHex()));
        return false;
    }
    if (!f.isNumber())
        f.decimals = 0;
    if (f.width < 1 || (f.type == FieldType::Date && f.width != 8) || (f.isBlob() && f.width != 10)) {
        why = QStringLiteral("colonna \"%1\" di larghezza non valida (%2)").arg(f.name).arg(f.width);
        return false;
    }
    return true;
}

} // namespace

bool readDbfHeader(int fd, uint64_t fileSize, DbfHeader &header, QString &why)
{
    unsigned char h[32];
    if (fileSize < 32 || !preadAll(fd, h, 32, 0)) {
        why = QStringLiteral("file troncato: manca l'intestazione");
        return false;
    }
    header.version = h[0];
    header.count = le32(h + 4);
    header.headerLength = le16(h + 8);
    header.recordLength = le16(h + 10);
    // 33 is the head plus one byte, so the buffer below is never empty; the file size bounds its
    // allocation.
    if (header.headerLength < 33 || uint64_t(header.headerLength) > fileSize) {
        why = QStringLiteral("lunghezza dell'intestazione (%1) non valida per un file di %2 byte")
                  .arg(header.headerLength)
                  .arg(fileSize);
        return false;
    }
    // The deletion flag and at least one byte of data.
    if (header.recordLength < 2) {
        why = QStringLiteral("lunghezza della riga (%1) non valida").arg(header.recordLength);
        return false;
    }
    std::vector<unsigned char> desc(size_t(header.headerLength - 32));
    if (!preadAll(fd, desc.data(), desc.size(), 32)) {
        why = QStringLiteral("file troncato nell'intestazione");
        return false;
    }
    header.fields.clear();
    QSet<QString> names;
    int offset = 1;
    // Stops at the 0x0D mark or when less than a whole descriptor is left, so a missing mark
    // cannot cause a read past the buffer.
    for (size_t at = 0; at + 32 <= desc.size() && desc[at] != 0x0D; at += 32) {
        FieldDef f;
        if (!descriptorColumn(&desc[at], f, why))
            return false;
        if (f.name.isEmpty() || names.contains(f.name)) {
            why = QStringLiteral("nome di colonna vuoto o ripetuto \"%1\"").arg(f.name);
            return false;
        }
        names.insert(f.name);
        f.offset = offset;
        offset += f.width;
        header.fields.push_back(f);
    }
    if (header.fields.empty()) {
        why = QStringLiteral("intestazione senza colonne");
        return false;
    }
    // With columns of 20 and 8 bytes the offset ends at 1 + 20 + 8 = 29, which must be the
    // declared length; otherwise cells would be read from the wrong bytes.
    if (offset != header.recordLength) {
        why = QStringLiteral("la lunghezza della riga (%1) non corrisponde alle colonne (%2)")
                  .arg(header.recordLength)
                  .arg(offset);
        return false;
    }
    return true;
}

} // namespace db
