#pragma once

// The settings file "Dati.ini" with the rules the shop's files were written by:
// sections and keys without regard to case, values as raw text, Booleans "1"/"0",
// a missing file or key gives the caller's default, no key is ever deleted, every
// other line (comments, unknown keys and sections) is kept byte for byte.
// The file is 8-bit Windows-1252 text with CR LF line ends, as the old program wrote it. A file
// another editor saved in another form reads the same: UTF-8 or UTF-16 with or without a
// byte-order mark (told apart by their content), lines ended by CR LF, LF or CR alone. A save
// writes the whole file back in Windows-1252 with CR LF, so that the old program reads it too;
// only text that code page cannot hold makes it UTF-8 (without a mark), so nothing is lost.
//
// Every read goes to the file (or to what a save still open in this process has put into it), so
// what one routine writes the next one reads. Writes go through IniBatch: many keys, one write of
// the whole file, inside the engine's save with the tables, never beside it.

#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Database;
}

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

    // The file is there (empty or unreadable included): a setting it lacks is the owner's to know.
    bool exists() const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const; // in file order, as spelled there

    // Why these bytes are no settings file (Italian, "è vuoto"), in whatever form an editor saved
    // them; empty when they are one: text with at least one section.
    static QString notSettings(const QByteArray &bytes);

private:
    QString m_path;
};

// Changes of keys gathered and written in one go. Each change follows the file's rules: a key
// keeps its spelling and its line, a new key goes after the last key of its section, a new
// section at the end, a value that reads the same leaves its line byte for byte, and a line
// break inside a value becomes a blank. The changes are applied, in order, to the file as it is
// when the batch is saved.
class IniBatch {
public:
    explicit IniBatch(QString path);

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value); // "1" / "0"
    void writeFloat(const QString &section, const QString &key, double value);

    // The whole file with the changes, as it would be written now.
    QByteArray bytes() const;
    // The new file goes into the save open on `db` (committed, flushed and rolled back with its
    // tables), or into a save of its own named `label` when none is open. Nothing is written when
    // the changes leave the file as it is. db::DbError when the file cannot be written: then it is
    // as before (and a larger save that was open fails as a whole).
    void save(db::Database &db, const QString &label = {}) const;

    struct Change {
        QString section, key, value;
    };
    // The keys a batch writes first into the file named `fileName` (any case) when it creates it:
    // the settings the program uses while there is no file, so that the file made for one setting
    // holds them too and is never read later as one that lost them.
    static void setNewFileKeys(const QString &fileName, std::vector<Change> keys);

private:
    QString m_path;
    std::vector<Change> m_changes;
};

} // namespace plat
