#pragma once

// The settings file "Dati.ini" with the rules the shop's files were written by:
// sections and keys without regard to case, values as raw text, Booleans "1"/"0",
// a missing file or key gives the caller's default, no key is ever deleted, every
// other line (comments, unknown keys and sections) is kept byte for byte.
// The file is 8-bit Windows-1252 text with CR LF line ends.
//
// Every call goes to the file: a read reads it, a write rewrites it at once through a
// temporary file that replaces the old one, so what one routine writes the next one reads.

#include <QString>
#include <QStringList>

namespace plat {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString &path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal text (also "$1F" and "0x1F", as the old reader took); anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // True when the value reads as a whole number other than 0; unreadable text gives the default.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    // Either decimal separator is accepted.
    double readFloat(const QString &section, const QString &key, double defaultValue) const;

    // Each write returns false when the file could not be written (the old file is then untouched).
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value); // "1" / "0"
    bool writeFloat(const QString &section, const QString &key, double value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const; // in file order, as spelled there

private:
    QString m_path;
};

} // namespace plat
