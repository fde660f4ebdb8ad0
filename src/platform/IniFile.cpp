#include "IniFile.h"

#include "db/Dbf.h"
#include "db/Journal.h"
#include "db/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <limits>
#include <optional>
#include <vector>

namespace plat {

namespace {

// One line of the file (without its line end), with what it means.
struct Line {
    enum Kind { Other, Section, Key };
    QString text;
    Kind kind = Other;
    QString name;     // section name or key, trimmed
    QString value;    // Key: trimmed raw value
    qsizetype eq = 0; // Key: position of '=' in text
};

Line classify(const QString &text)
{
    Line l;
    l.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close < 0)
            close = trimmed.size();
        l.kind = Line::Section;
        l.name = trimmed.mid(1, close - 1).trimmed();
        return l;
    }
    if (trimmed.startsWith(QLatin1Char(';')))
        return l;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return l;
    l.kind = Line::Key;
    l.eq = eq;
    l.name = text.left(eq).trimmed();
    l.value = text.mid(eq + 1).trimmed();
    if (l.name.isEmpty())
        l.kind = Line::Other;
    return l;
}

// The file whatever the case of its name ("DATI.INI" from a copied installation), as the tables
// are found; the name as given when there is none yet.
QString onDisk(const QString &path)
{
    if (QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return path;
}

QString fromUtf16(const char *p, qsizetype bytes, bool little)
{
    QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    return decoder(QByteArrayView(p, bytes - bytes % 2));
}

// UTF-16 without a byte-order mark: a settings file is nearly all Latin letters, whose second
// (little-endian) or first (big-endian) byte is NUL, while 8-bit text has no NUL at all.
std::optional<bool> utf16WithoutMark(const QByteArray &bytes)
{
    const qsizetype units = bytes.size() / 2;
    if (units == 0)
        return std::nullopt;
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < units * 2; ++i)
        if (bytes.at(i) == '\0')
            ++(i % 2 ? odd : even);
    if (odd * 2 >= units && even * 16 <= units)
        return true;
    if (even * 2 >= units && odd * 16 <= units)
        return false;
    return std::nullopt;
}

// UTF-8 without a mark: some byte above 127 and every such byte part of a valid multi-byte run.
// Windows-1252 text ("citt\xE0 ") almost never is.
bool validUtf8(const QByteArray &bytes, QString &text)
{
    bool high = false;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            high = true;
            break;
        }
    if (!high)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder(bytes);
    return !decoder.hasError();
}

// The text of the file in whatever form an editor saved it: UTF-8 or UTF-16 with a byte-order
// mark, UTF-16 without one (by its NUL bytes), UTF-8 without one (by its valid multi-byte runs),
// else the program's own Windows-1252.
QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return fromUtf16(bytes.constData() + 2, bytes.size() - 2, bytes.at(0) == '\xFF');
    if (const std::optional<bool> little = utf16WithoutMark(bytes))
        return fromUtf16(bytes.constData(), bytes.size(), *little);
    QString text;
    if (validUtf8(bytes, text))
        return text;
    return db::fromCodepage(bytes.constData(), static_cast<int>(bytes.size()));
}

// What a save writes: Windows-1252 with CR LF, the form the old program reads and writes, whatever
// form the file was read in. Text that code page cannot hold (a folder name in another script)
// is never turned into '?': the file is then written in UTF-8 without a mark, which this reader
// recognises and the old one reads the same wherever the text is plain ASCII.
QByteArray encode(const QString &text)
{
    if (db::outsideCodepage(text).isEmpty())
        return db::toCodepage(text);
    return text.toUtf8();
}

// The file's bytes as this process sees them: what an open save has put into it, else the disk.
// A missing or unreadable file reads as empty: every key gives its default.
QByteArray current(const QString &path)
{
    const QString file = onDisk(path);
    if (const std::optional<QByteArray> staged = db::Journal::staged(file))
        return *staged;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The lines, ended by CR LF, LF or a CR alone alike.
std::vector<Line> parse(const QByteArray &all)
{
    std::vector<Line> lines;
    const QString text = decode(all);
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.push_back(classify(text.mid(from, i - from)));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    if (from < n)
        lines.push_back(classify(text.mid(from)));
    return lines;
}

std::vector<Line> load(const QString &path)
{
    return parse(current(path));
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first header line of `section`, or -1.
qsizetype findSection(const std::vector<Line> &lines, const QString &section)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Section && same(lines[i].name, section))
            return static_cast<qsizetype>(i);
    return -1;
}

// Index of the key line inside the section starting at `header`, or -1.
qsizetype findKey(const std::vector<Line> &lines, qsizetype header, const QString &key)
{
    for (size_t i = static_cast<size_t>(header) + 1; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Section)
            break;
        if (lines[i].kind == Line::Key && same(lines[i].name, key))
            return static_cast<qsizetype>(i);
    }
    return -1;
}

const Line *lookup(const std::vector<Line> &lines, const QString &section, const QString &key)
{
    const qsizetype s = findSection(lines, section);
    if (s < 0)
        return nullptr;
    const qsizetype k = findKey(lines, s, key);
    return k < 0 ? nullptr : &lines[static_cast<size_t>(k)];
}

// The old reader dropped one pair of matching quotes around a value.
QString unquote(const QString &v)
{
    if (v.size() >= 2) {
        const QChar first = v.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

bool parseInteger(const QString &text, int &out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty())
        return false;
    for (QChar c : t) // no blanks or signs inside the number
        if (!(c.isDigit() || (base == 16 && QStringLiteral("abcdefABCDEF").contains(c))))
            return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong s = negative ? -v : v;
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(s);
    return true;
}

QByteArray serialize(const std::vector<Line> &lines)
{
    QString out;
    for (const Line &l : lines) {
        out += l.text;
        out += QLatin1String("\r\n");
    }
    return encode(out);
}

// One key set in the lines, by the rules of the old writer; false when the lines stay as they were.
bool put(std::vector<Line> &lines, const QString &section, const QString &key, const QString &value)
{
    // A line break inside a value would split it into lines of their own.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));

    const qsizetype s = findSection(lines, section);
    if (s < 0) {
        lines.push_back(classify(QLatin1Char('[') + section + QLatin1Char(']')));
        lines.push_back(classify(key + QLatin1Char('=') + clean));
        return true;
    }
    const qsizetype k = findKey(lines, s, key);
    if (k >= 0) {
        Line &l = lines[static_cast<size_t>(k)];
        if (unquote(l.value) == unquote(clean.trimmed()))
            return false; // the value reads the same: its line keeps its bytes ("VisUtile = 1")
        l = classify(l.text.left(l.eq + 1) + clean); // the key keeps its spelling
        return true;
    }
    // A new key goes after the last key of its section (blank lines and comments before the
    // next section stay with that section).
    qsizetype at = s + 1;
    for (qsizetype i = s + 1; i < static_cast<qsizetype>(lines.size()); ++i) {
        const Line &l = lines[static_cast<size_t>(i)];
        if (l.kind == Line::Section)
            break;
        if (l.kind == Line::Key)
            at = i + 1;
    }
    lines.insert(lines.begin() + at, classify(key + QLatin1Char('=') + clean));
    return true;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const std::vector<Line> lines = load(m_path);
    const Line *l = lookup(lines, section, key);
    return l ? unquote(l->value) : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const std::vector<Line> lines = load(m_path);
    const Line *l = lookup(lines, section, key);
    int v = 0;
    return l && parseInteger(unquote(l->value), v) ? v : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    const std::vector<Line> lines = load(m_path);
    const Line *l = lookup(lines, section, key);
    if (!l)
        return defaultValue;
    QString t = unquote(l->value).trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? v : defaultValue;
}

bool IniFile::exists() const
{
    return db::Journal::staged(onDisk(m_path)) || QFileInfo::exists(onDisk(m_path));
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(load(m_path), section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const std::vector<Line> lines = load(m_path);
    return lookup(lines, section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line &l : load(m_path))
        if (l.kind == Line::Section && !out.contains(l.name, Qt::CaseInsensitive))
            out << l.name;
    return out;
}

QString IniFile::notSettings(const QByteArray &bytes)
{
    const QString text = decode(bytes);
    if (text.trimmed().isEmpty())
        return QStringLiteral("è vuoto");
    for (const QChar c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n') &&
            c.unicode() != 0x1A) // the old end-of-file mark
            return QStringLiteral("non è un file di testo");
    for (const Line &l : parse(bytes))
        if (l.kind == Line::Section)
            return {};
    return QStringLiteral("non contiene alcuna sezione di impostazioni");
}

IniBatch::IniBatch(QString path) : m_path(std::move(path)) {}

void IniBatch::writeString(const QString &section, const QString &key, const QString &value)
{
    m_changes.push_back({section, key, value});
}

void IniBatch::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniBatch::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniBatch::writeFloat(const QString &section, const QString &key, double value)
{
    // Written as the old program did, with the regional decimal separator.
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    writeString(section, key, text);
}

QByteArray IniBatch::bytes() const
{
    std::vector<Line> lines = load(m_path);
    for (const Change &c : m_changes)
        put(lines, c.section, c.key, c.value);
    return serialize(lines);
}

namespace {
std::vector<std::pair<QString, std::vector<IniBatch::Change>>> &newFileKeys()
{
    static std::vector<std::pair<QString, std::vector<IniBatch::Change>>> keys;
    return keys;
}
} // namespace

void IniBatch::setNewFileKeys(const QString &fileName, std::vector<Change> keys)
{
    for (auto &k : newFileKeys())
        if (k.first.compare(fileName, Qt::CaseInsensitive) == 0) {
            k.second = std::move(keys);
            return;
        }
    newFileKeys().emplace_back(fileName, std::move(keys));
}

void IniBatch::save(db::Database &db, const QString &label) const
{
    const QString file = onDisk(m_path);
    const QByteArray before = current(file);
    std::vector<Line> lines = parse(before);
    if (!IniFile(m_path).exists())
        for (const auto &k : newFileKeys())
            if (k.first.compare(QFileInfo(m_path).fileName(), Qt::CaseInsensitive) == 0)
                for (const Change &c : k.second)
                    put(lines, c.section, c.key, c.value);
    for (const Change &c : m_changes)
        put(lines, c.section, c.key, c.value);
    // A file another editor saved in another form (encoding, line ends) is written back whole in
    // the program's, even when no key changed.
    const QByteArray after = serialize(lines);
    if (after == before || (after.chopped(qMin<qsizetype>(2, after.size())) == before && !before.isEmpty()))
        return; // every key already reads as asked: the file keeps its bytes
    db::SaveScope scope(db, label);
    db.replaceFile(file, after);
    scope.commit();
}

} // namespace plat
