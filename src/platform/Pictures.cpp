#include "Pictures.h"

#include <QSaveFile>
#include <QtEndian>

namespace plat {

QImage Pictures::fromBytes(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty())
        return image;
    if (!image.loadFromData(bytes)) // the format is told by the bytes themselves
        return QImage();
    return image;
}

namespace {

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

// Written here so that the palette is the usual black-then-white of Windows monochrome bitmaps and
// every colour goes to black or white by one fixed threshold on its grey level.
QByteArray Pictures::monochromeBmp(const QImage &page)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    const int rowBytes = ((w + 31) / 32) * 4;
    const quint32 offset = 14 + 40 + 8;
    const quint32 imageSize = quint32(rowBytes) * quint32(h);
    const quint32 dpmX = rgb.dotsPerMeterX() > 0 ? quint32(rgb.dotsPerMeterX()) : 3780;
    const quint32 dpmY = rgb.dotsPerMeterY() > 0 ? quint32(rgb.dotsPerMeterY()) : 3780;

    QByteArray out;
    out.reserve(int(offset + imageSize));
    out.append("BM", 2);
    put32(out, offset + imageSize);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, quint32(w));
    put32(out, quint32(h)); // positive: rows bottom-up
    put16(out, 1);
    put16(out, 1); // bits per pixel
    put32(out, 0); // no compression
    put32(out, imageSize);
    put32(out, dpmX);
    put32(out, dpmY);
    put32(out, 2);
    put32(out, 2);
    put32(out, 0x00000000); // index 0 black
    put32(out, 0x00FFFFFF); // index 1 white

    QByteArray row(rowBytes, '\0');
    for (int y = h - 1; y >= 0; --y) {
        row.fill('\0');
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qGray(line[x]) >= 128)
                row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

bool Pictures::saveMonochromeBmp(const QImage &page, const QString &path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = monochromeBmp(page);
    if (f.write(data) != data.size())
        return false;
    return f.commit();
}

} // namespace plat
