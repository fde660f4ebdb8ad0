#pragma once

// Pictures kept in binary columns (logos, article photos) and the page files sent by mail.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace plat {

class Pictures {
  public:
    // A BMP, GIF or JPEG picture from the bytes of a binary column; a null image when the bytes
    // are empty or no picture.
    static QImage fromBytes(const QByteArray &bytes);

    // A page as a monochrome (1 bit per pixel) Windows bitmap: light pixels white, dark ones black.
    static QByteArray monochromeBmp(const QImage &page);
    // Writes it to `path`, replacing a file of that name. False when the file cannot be written.
    static bool saveMonochromeBmp(const QImage &page, const QString &path);
};

} // namespace plat
