#include "IniFile.h"

#include "db/Dbf.h"
#include "db/Journal.h"
#include "db/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <limits>
#include <optional>
#include <vector>

namespace plat {

namespace {

// One line of the file as it is on disk (without its line end), with what it means.
struct Line {
    enum Kind { Other, Section, Key };
    QByteArray raw;
    Kind kind = Other;
    QString name;     // section name or key, trimmed
    QString value;    // Key: trimmed raw value
    qsizetype eq = 0; // Key: position of '=' in raw
};

QString decode(const QByteArray &bytes)
{
    return db::fromCodepage(bytes.constData(), static_cast<int>(bytes.size()));
}

Line classify(const QByteArray &raw)
{
    Line l;
    l.raw = raw;
    const QString text = decode(raw);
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
    const qsizetype eq = raw.indexOf('=');
    if (eq < 0)
        return l;
    l.kind = Line::Key;
    l.eq = eq;
    l.name = decode(raw.left(eq)).trimmed();
    l.value = decode(raw.mid(eq + 1)).trimmed();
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

// The text of a file another editor saved with a byte-order mark (UTF-8, UTF-16 either way round)
// in the program's own 8-bit code page; nothing when the file is in that code page already.
std::optional<QByteArray> fromForeignEncoding(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.at(0) == '\xFF';
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + 2;
        const qsizetype units = (bytes.size() - 2) / 2;
        QList<char16_t> utf16(units);
        for (qsizetype i = 0; i < units; ++i)
            utf16[i] = little ? char16_t(p[2 * i] | (p[2 * i + 1] << 8)) : char16_t((p[2 * i] << 8) | p[2 * i + 1]);
        text = QString::fromUtf16(utf16.constData(), units);
    } else {
        return std::nullopt;
    }
    return db::toCodepage(text);
}

// The file's bytes as this process sees them: what an open save has put into it, else the disk,
// in the program's code page whatever encoding another editor saved it in (`foreign` says which).
// A missing or unreadable file reads as empty: every key gives its default.
QByteArray current(const QString &path, bool *foreign = nullptr)
{
    if (foreign)
        *foreign = false;
    const QString file = onDisk(path);
    if (const std::optional<QByteArray> staged = db::Journal::staged(file))
        return *staged;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    std::optional<QByteArray> converted = fromForeignEncoding(bytes);
    if (!converted)
        return bytes;
    if (foreign)
        *foreign = true;
    return *converted;
}

std::vector<Line> parse(const QByteArray &all)
{
    std::vector<Line> lines;
    if (all.isEmpty())
        return lines;
    QList<QByteArray> parts = all.split('\n');
    if (parts.last().isEmpty())
        parts.removeLast(); // the line end of the last line
    lines.reserve(parts.size());
    for (QByteArray &p : parts) {
        if (p.endsWith('\r'))
            p.chop(1);
        lines.push_back(classify(p));
    }
    return lines;
}

std::vector<Line> load(const QString &path, bool *foreign = nullptr)
{
    return parse(current(path, foreign));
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
    QByteArray out;
    for (const Line &l : lines) {
        out += l.raw;
        out += "\r\n";
    }
    return out;
}

// One key set in the lines, by the rules of the old writer; false when the lines stay as they were.
bool put(std::vector<Line> &lines, const QString &section, const QString &key, const QString &value)
{
    // A line break inside a value would split it into lines of their own.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray bytes = db::toCodepage(clean);

    const qsizetype s = findSection(lines, section);
    if (s < 0) {
        lines.push_back(classify("[" + db::toCodepage(section) + "]"));
        lines.push_back(classify(db::toCodepage(key) + "=" + bytes));
        return true;
    }
    const qsizetype k = findKey(lines, s, key);
    if (k >= 0) {
        Line &l = lines[static_cast<size_t>(k)];
        if (unquote(l.value) == unquote(clean.trimmed()))
            return false; // the value reads the same: its line keeps its bytes ("VisUtile = 1")
        l = classify(l.raw.left(l.eq + 1) + bytes); // the key keeps its spelling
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
    lines.insert(lines.begin() + at, classify(db::toCodepage(key) + "=" + bytes));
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

void IniBatch::save(db::Database &db, const QString &label) const
{
    const QString file = onDisk(m_path);
    // A file another editor saved in its own encoding is written back whole in the program's.
    bool changed = false;
    std::vector<Line> lines = load(file, &changed);
    for (const Change &c : m_changes)
        changed = put(lines, c.section, c.key, c.value) || changed;
    if (!changed)
        return; // every key already reads as asked: the file keeps its bytes
    db::SaveScope scope(db, label);
    db.replaceFile(file, serialize(lines));
    scope.commit();
}

} // namespace plat
