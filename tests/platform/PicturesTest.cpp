// Pictures from binary columns and page bitmaps for mail.

#include "platform/Pictures.h"
#include "Peers.h"
#include "TempFolder.h"
#include "platform/ImageCanvas.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// The format becomes the output prefix: "gif" gives "gif:-", a GIF written to standard output. The
// check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
QByteArray convertTo(const QString &format)
{
    const peers::Result r = peers::run(QStringLiteral("/usr/bin/convert"),
                                       {QStringLiteral("-size"), QStringLiteral("5x3"),
                                        QStringLiteral("xc:#ff0000"), format + QStringLiteral(":-")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

} // namespace

TEST(Pictures, LogosStoredAsBytesLoad)
{
    QFile bmp(QStringLiteral(ZEST_SOURCE_DIR "/data/pictures/top.BMP"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QImage top = Pictures::fromBytes(bmp.readAll());
    EXPECT_EQ(top.size(), QSize(800, 60));

    for (const QString &format : {QStringLiteral("gif"), QStringLiteral("jpeg"), QStringLiteral("bmp3")}) {
        SCOPED_TRACE(format.toStdString());
        const QImage img = Pictures::fromBytes(convertTo(format));
        ASSERT_EQ(img.size(), QSize(5, 3));
        const QColor c = img.pixelColor(2, 1);
        // JPEG is lossy, so pure red may come back slightly off; limits take the place of exact
        // 255 and 0.
        EXPECT_GT(c.red(), 230);
        EXPECT_LT(c.green(), 25);
    }
}

TEST(Pictures, NoPictureGivesANullImage)
{
    EXPECT_TRUE(Pictures::fromBytes({}).isNull());
    EXPECT_TRUE(Pictures::fromBytes(QByteArray("non è una figura")).isNull());
    // The length is given because the bytes hold a NUL, where a plain literal would end.
    EXPECT_TRUE(Pictures::fromBytes(QByteArray("BM\x10\x00", 4)).isNull()); // cut short
}

TEST(Pictures, PageIsSavedAsAOneBitBitmap)
{
    ImageCanvas canvas;
    canvas.setBrushColor(QColor(0, 0, 0));
    canvas.fillRect(QRect(10, 20, 30, 40)); // black
    canvas.setBrushColor(QColor(217, 236, 255));
    canvas.fillRect(QRect(100, 20, 30, 40)); // light: white on the bitmap
    canvas.setBrushColor(QColor(0, 0, 128));
    canvas.fillRect(QRect(200, 20, 30, 40)); // dark: black
    TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("D15_1.bmp"));
    QFile::remove(path);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than the new bitmap, whose pixels take 1150 rows of 100 bytes, or 115000: a tail
        // left from the old file would break the script's size check.
        old.write(QByteArray(300000, 'x'));
    }
    ASSERT_TRUE(Pictures::saveMonochromeBmp(canvas.image(), path)); // replaces the older file

    // Rows are stored bottom up, padded to 4 bytes, leftmost pixel in the highest bit. Pixel (15,
    // 30) is in stored row 1150 - 1 - 30 = 1119, byte 1, lowest bit.
    const QString script = QStringLiteral(R"(
import struct, sys
d = open(sys.argv[1], 'rb').read()
assert d[:2] == b'BM'
size, _, offset = struct.unpack('<IIi', d[2:14])
assert size == len(d), (size, len(d))
hsize, w, h, planes, bpp, comp = struct.unpack('<IiiHHI', d[14:34])
pal = d[54:62]
row = ((w + 31) // 32) * 4
def px(x, y):
    b = d[offset + (h - 1 - y) * row + x // 8]
    return (b >> (7 - x % 8)) & 1
print(w, h, bpp, comp, pal.hex(), px(15, 30), px(115, 30), px(215, 30), px(500, 500))
)");
    const peers::Result r = peers::python(script, {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Palette entry 0 is black and 1 is white, so the four pixels read black, light, dark and
    // untouched background as 0 1 0 1.
    EXPECT_EQ(QString::fromLatin1(r.out).trimmed(), QStringLiteral("776 1150 1 0 00000000ffffff00 0 1 0 1"));

    const peers::Result id =
        peers::run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%z %w %h"), path});
    EXPECT_EQ(QString::fromLatin1(id.out).trimmed(), QStringLiteral("1 776 1150"));
}
