// The header reader that the file layer and the whole-table readers share.
#include "db/DbfHeader.h"

#include "Columns.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

using namespace db;

namespace {

// Reads the header of `path` as the readers do.
bool leggiIntestazione(const QString &path, DbfHeader &h, QString &why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A failed open returns false with `why` untouched, so in the refusal test a missing file
    // cannot pass for a refused one: the check on the reason text fails.
    if (fd < 0)
        return false;
    const bool ok = readDbfHeader(fd, uint64_t(QFile(path).size()), h, why);
    ::close(fd);
    return ok;
}

// Overwrites bytes in the middle of an existing file. The function returns void because the ASSERT
// macros need it, and a failed one leaves only this helper: the calling test goes on.
void scriviByte(const QString &path, qint64 at, const QByteArray &bytes)
{
    QFile f(path);
    // ReadWrite keeps the rest of the file, where WriteOnly alone would cut it to nothing first.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace

TEST(DbfHeader, ColumnsAndOffsetsAsTheFileLayerSeesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RIGHE.DBF"));
    DbfFile::create(path, {col("CODICE", FieldType::Numeric, 6), col("DESCRIZION", FieldType::Character, 200),
                           col("PREZZO", FieldType::Float, 12, 3), col("DATAREG", FieldType::Date, 8),
                           col("NOTE", FieldType::Memo), col("FATTO", FieldType::Logical, 1)});
    DbfHeader h;
    QString why;
    ASSERT_TRUE(leggiIntestazione(path, h, why)) << why.toStdString();
    const auto file = DbfFile::open(path);
    EXPECT_EQ(h.recordLength, file->recordLength());
    // Fatal on a mismatch, because the loop indexes both lists with the same `i`.
    ASSERT_EQ(h.fields.size(), file->fields().size());
    for (size_t i = 0; i < h.fields.size(); ++i) {
        SCOPED_TRACE(h.fields[i].name.toStdString());
        EXPECT_EQ(h.fields[i].name, file->fields()[i].name);
        EXPECT_EQ(h.fields[i].type, file->fields()[i].type);
        EXPECT_EQ(h.fields[i].width, file->fields()[i].width);
        EXPECT_EQ(h.fields[i].decimals, file->fields()[i].decimals);
        EXPECT_EQ(h.fields[i].offset, file->fields()[i].offset);
    }
    // The loop shows only that the two readers agree; these values tie them to what was given to
    // `create`. A width of 200 does not fit a signed byte, which would give -56.
    EXPECT_EQ(h.fields[1].width, 200);
    EXPECT_EQ(h.fields[2].decimals, 3);
    EXPECT_EQ(h.count, 0u);
}

// Descriptors no reader may take: each is refused with its reason, by the shared reader and so by
// the file layer and the whole-table readers alike.
TEST(DbfHeader, UnsoundDescriptorsAreRefusedWithTheirReason)
{
    // Descriptor n starts at 32 + 32 n: name at +0, kind at +11, width at +16, decimals at +17.
    struct Case {
        const char *name;
        std::function<void(const QString &)> damage;
        const char *says;
    } cases[] = {
        {"unknown column kind", [](const QString &p) { scriviByte(p, 32 + 32 + 11, "X"); },
         "tipo sconosciuto"},
        {"date of another width",
         [](const QString &p) { scriviByte(p, 32 + 64 + 16, QByteArray("\x06\x00", 2)); },
         "larghezza non valida"},
        {"repeated name",
         [](const QString &p) { scriviByte(p, 32 + 32, QByteArray("CODICE\0\0\0\0\0", 11)); }, "ripetuto"},
        {"row length beyond the columns",
         [](const QString &p) { scriviByte(p, 10, QByteArray("\x40\x00", 2)); },
         "non corrisponde alle colonne"},
        {"no column", [](const QString &p) { scriviByte(p, 32, QByteArray(1, '\x0D')); }, "senza colonne"},
        {"row length too short", [](const QString &p) { scriviByte(p, 10, QByteArray("\x01\x00", 2)); },
         "non valida"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that one damage never adds to another.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("RIGHE.DBF"));
        // The damage offsets depend on this column order: NOME is descriptor 1, DATAREG descriptor
        // 2. The row takes 1 + 6 + 20 + 8 = 35 bytes, against the 64 (0x40) that one case writes
        // at offset 10.
        DbfFile::create(path, {col("CODICE", FieldType::Numeric, 6), col("NOME", FieldType::Character, 20),
                               col("DATAREG", FieldType::Date, 8)});
        c.damage(path);
        DbfHeader h;
        QString why;
        EXPECT_FALSE(leggiIntestazione(path, h, why));
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.says))) << why.toStdString();
        try {
            DbfFile::open(path);
            ADD_FAILURE() << "opened";
        } catch (const DbError &e) {
            // The file layer may put more text around the shared reason. An empty `why` would be
            // found in any message, so this check relies on the one against `c.says` above.
            EXPECT_TRUE(e.message().contains(why)) << e.what();
        }
    }
}
