#include "SharedTable.h"
#include "NumberText.h"
#include "Values.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace db {

namespace {

constexpr size_t kChunk = 1024;    // entries per chunk after a build or a split
constexpr size_t kChunkMax = 2048; // a chunk this full is split in two

// Doubles as unsigned integers in the same order.
uint64_t orderedBits(double d)
{
    if (d == 0)
        d = 0; // -0 and 0 are one key
    const auto bits = std::bit_cast<uint64_t>(d);
    return (bits & 0x8000000000000000ull) ? ~bits : (bits | 0x8000000000000000ull);
}

uint64_t textPrefix(const char *p, int len)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | (i < len ? static_cast<unsigned char>(p[i]) : 0u);
    return v;
}

int trimmedLength(const char *p, int width)
{
    while (width > 0 && (p[width - 1] == ' ' || p[width - 1] == '\0'))
        --width;
    return width;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tag

Tag::Tag(const TagDef &def, int field, const FieldDef &column)
    : m_def(def), m_field(field), m_column(column), m_text(!column.isNumber())
{
    m_def.name = m_def.name.toUpper();
}

uint64_t Tag::prefixOf(const char *record) const
{
    if (!m_text)
        return orderedBits(cell::number(record, m_column));
    const char *p = record + m_column.offset;
    return textPrefix(p, trimmedLength(p, m_column.width));
}

TagKey Tag::keyOf(const char *record) const
{
    TagKey k;
    k.prefix = prefixOf(record);
    if (m_text) {
        const char *p = record + m_column.offset;
        k.text = QByteArray(p, trimmedLength(p, m_column.width));
    }
    return k;
}

TagKey Tag::keyOf(const QVariant &value) const
{
    TagKey k;
    if (!m_text) {
        bool ok = false;
        const double d = values::toNumber(value, &ok);
        if (!ok)
            throw DbError(QStringLiteral("Indice %1: \"%2\" non è un numero").arg(m_def.name, value.toString()));
        k.prefix = orderedBits(d);
        return k;
    }
    k.text = m_column.type == FieldType::Date ? values::dateKey(value) : values::textKey(value);
    k.prefix = textPrefix(k.text.constData(), int(k.text.size()));
    return k;
}

int Tag::compareKeys(const DbfFile &file, const Entry &e, const TagKey &key) const
{
    int c = 0;
    if (e.prefix != key.prefix) {
        c = e.prefix < key.prefix ? -1 : 1;
    } else if (m_text && (m_column.width > 8 || key.text.size() > 8)) {
        const char *p = file.record(e.recno) + m_column.offset;
        const int len = trimmedLength(p, m_column.width);
        const int kl = int(key.text.size());
        c = values::compareBytes(p + std::min(len, 8), std::max(0, len - 8), key.text.constData() + std::min(kl, 8),
                                 std::max(0, kl - 8), false);
    }
    return m_def.descending ? -c : c;
}

int Tag::compareEntries(const DbfFile &file, const Entry &a, const Entry &b) const
{
    int c = 0;
    if (a.prefix != b.prefix) {
        c = a.prefix < b.prefix ? -1 : 1;
    } else if (m_text && m_column.width > 8) {
        const char *p = file.record(a.recno) + m_column.offset + 8;
        const char *q = file.record(b.recno) + m_column.offset + 8;
        c = values::compareBytes(p, trimmedLength(p, m_column.width - 8), q, trimmedLength(q, m_column.width - 8), false);
    }
    if (m_def.descending)
        c = -c;
    if (c != 0)
        return c;
    return a.recno < b.recno ? -1 : a.recno > b.recno ? 1 : 0;
}

void Tag::build(const DbfFile &file)
{
    std::vector<Entry> all;
    all.reserve(file.recordCount() - file.deletedCount());
    bool longKeys = false;
    for (uint32_t r = 0; r < file.recordCount(); ++r) {
        const char *rec = file.record(r);
        if (rec[0] != '*')
            collect(rec, r, all, longKeys);
    }
    build(file, std::move(all), longKeys);
}

void Tag::collect(const char *rec, uint32_t recno, std::vector<Entry> &into, bool &longKeys) const
{
    if (!m_text) {
        into.push_back({orderedBits(cell::number(rec, m_column)), recno});
        return;
    }
    const char *p = rec + m_column.offset;
    const int len = trimmedLength(p, m_column.width);
    longKeys = longKeys || len > 8;
    into.push_back({textPrefix(p, len), recno});
}

void Tag::build(const DbfFile &file, std::vector<Entry> all, bool longKeys)
{
    // By prefix and record number first; then runs of equal prefixes of long text keys are
    // ordered by the rest of the text (stable, so record order stays within equal keys).
    const bool desc = m_def.descending;
    std::sort(all.begin(), all.end(), [desc](const Entry &a, const Entry &b) {
        if (a.prefix != b.prefix)
            return desc ? a.prefix > b.prefix : a.prefix < b.prefix;
        return a.recno < b.recno;
    });
    if (m_text && longKeys) {
        const int tailWidth = m_column.width - 8;
        const int offset = m_column.offset + 8;
        for (size_t i = 0; i < all.size();) {
            size_t j = i + 1;
            while (j < all.size() && all[j].prefix == all[i].prefix)
                ++j;
            if (j - i > 1) {
                std::stable_sort(all.begin() + ptrdiff_t(i), all.begin() + ptrdiff_t(j),
                                 [&](const Entry &a, const Entry &b) {
                                     const char *p = file.record(a.recno) + offset;
                                     const char *q = file.record(b.recno) + offset;
                                     const int c = values::compareBytes(p, trimmedLength(p, tailWidth), q,
                                                                        trimmedLength(q, tailWidth), false);
                                     return desc ? c > 0 : c < 0;
                                 });
            }
            i = j;
        }
    }
    m_chunks.clear();
    m_size = all.size();
    for (size_t i = 0; i < all.size(); i += kChunk) {
        const size_t n = std::min(kChunk, all.size() - i);
        m_chunks.emplace_back(all.begin() + ptrdiff_t(i), all.begin() + ptrdiff_t(i + n));
    }
}

Tag::Pos Tag::lowerBound(const DbfFile &file, const TagKey &key, uint32_t recno) const
{
    auto before = [&](const Entry &e) {
        const int c = compareKeys(file, e, key);
        return c < 0 || (c == 0 && e.recno < recno);
    };
    // The first chunk whose last entry is not before the key.
    size_t lo = 0, hi = m_chunks.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (before(m_chunks[mid].back()))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == m_chunks.size())
        return end();
    const auto &c = m_chunks[lo];
    size_t a = 0, b = c.size();
    while (a < b) {
        const size_t mid = (a + b) / 2;
        if (before(c[mid]))
            a = mid + 1;
        else
            b = mid;
    }
    return {lo, a};
}

int Tag::compareAt(const DbfFile &file, const Pos &p, const TagKey &key) const
{
    return compareKeys(file, at(p), key);
}

bool Tag::advance(Pos &p) const
{
    if (atEnd(p))
        return false;
    if (++p.index >= m_chunks[p.chunk].size()) {
        ++p.chunk;
        p.index = 0;
    }
    return !atEnd(p);
}

bool Tag::retreat(Pos &p) const
{
    if (p.index > 0) {
        --p.index;
        return true;
    }
    if (p.chunk == 0 || m_chunks.empty())
        return false;
    p.chunk = std::min(p.chunk, m_chunks.size()) - 1;
    p.index = m_chunks[p.chunk].size() - 1;
    return true;
}

size_t Tag::ordinal(const Pos &p) const
{
    size_t n = 0;
    for (size_t c = 0; c < p.chunk && c < m_chunks.size(); ++c)
        n += m_chunks[c].size();
    return n + p.index;
}

void Tag::insert(const DbfFile &file, uint32_t recno, const char *record)
{
    const TagKey key = keyOf(record);
    const Entry e{key.prefix, recno};
    if (m_chunks.empty()) {
        m_chunks.push_back({e});
        m_size = 1;
        return;
    }
    Pos p = lowerBound(file, key, recno);
    if (atEnd(p)) {
        p.chunk = m_chunks.size() - 1;
        p.index = m_chunks.back().size();
    }
    auto &c = m_chunks[p.chunk];
    c.insert(c.begin() + ptrdiff_t(p.index), e);
    ++m_size;
    if (c.size() >= kChunkMax) {
        std::vector<Entry> tail(c.begin() + ptrdiff_t(c.size() / 2), c.end());
        c.resize(c.size() / 2);
        m_chunks.insert(m_chunks.begin() + ptrdiff_t(p.chunk) + 1, std::move(tail));
    }
}

void Tag::remove(const DbfFile &file, uint32_t recno, const char *record)
{
    Pos p = lowerBound(file, keyOf(record), recno);
    if (atEnd(p) || at(p).recno != recno) {
        // Not where its key says: look for it everywhere rather than leave a stale entry.
        bool found = false;
        for (size_t c = 0; c < m_chunks.size() && !found; ++c)
            for (size_t i = 0; i < m_chunks[c].size(); ++i)
                if (m_chunks[c][i].recno == recno) {
                    p = {c, i};
                    found = true;
                    break;
                }
        if (!found)
            return;
    }
    auto &c = m_chunks[p.chunk];
    c.erase(c.begin() + ptrdiff_t(p.index));
    --m_size;
    if (c.empty())
        m_chunks.erase(m_chunks.begin() + ptrdiff_t(p.chunk));
}

// ---------------------------------------------------------------------------------------------
// SharedTable

SharedTable::SharedTable(std::unique_ptr<DbfFile> file, std::vector<TagDef> tagDefs)
    : m_file(std::move(file)), m_name(m_file->tableName()), m_tagDefs(std::move(tagDefs))
{
    rebuildTags();
}

Tag *SharedTable::tag(const QString &name) const
{
    for (const auto &t : m_tags)
        if (t->name().compare(name, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

void SharedTable::rebuildTags()
{
    // Tag objects are rebuilt in place: cursors keep pointers to them.
    std::vector<std::unique_ptr<Tag>> next;
    for (const TagDef &def : m_tagDefs) {
        const int field = m_file->fieldIndex(def.column);
        if (field < 0)
            continue; // an older layout without that column: the tag comes with the upgrade
        const FieldDef &f = m_file->fields()[size_t(field)];
        if (f.isBlob())
            continue;
        std::unique_ptr<Tag> t;
        for (auto &old : m_tags)
            if (old && old->name().compare(def.name, Qt::CaseInsensitive) == 0)
                t = std::move(old);
        if (t)
            *t = Tag(def, field, f);
        else
            t = std::make_unique<Tag>(def, field, f);
        next.push_back(std::move(t));
    }
    // The keys of every tag in one pass over the rows, then each tag sorts its own.
    const uint32_t n = m_file->recordCount();
    std::vector<std::vector<Tag::Entry>> keys(next.size());
    std::vector<char> longKeys(next.size(), 0);
    for (auto &k : keys)
        k.reserve(n - m_file->deletedCount());
    for (uint32_t r = 0; r < n; ++r) {
        const char *rec = m_file->record(r);
        if (rec[0] == '*')
            continue;
        for (size_t i = 0; i < next.size(); ++i) {
            bool lk = longKeys[i];
            next[i]->collect(rec, r, keys[i], lk);
            longKeys[i] = lk;
        }
    }
    for (size_t i = 0; i < next.size(); ++i)
        next[i]->build(*m_file, std::move(keys[i]), longKeys[i]);
    m_tags = std::move(next);
    ++m_version;
}

void SharedTable::addTag(const TagDef &def)
{
    const int field = m_file->fieldIndex(def.column);
    if (field < 0)
        throw DbError(QStringLiteral("Tabella %1: colonna \"%2\" inesistente").arg(m_name, def.column));
    const FieldDef &f = m_file->fields()[size_t(field)];
    if (f.isBlob())
        throw DbError(QStringLiteral("Tabella %1: la colonna memo \"%2\" non si indicizza").arg(m_name, def.column));
    std::erase_if(m_tagDefs, [&](const TagDef &d) { return d.name.compare(def.name, Qt::CaseInsensitive) == 0; });
    m_tagDefs.push_back(def);
    if (Tag *t = tag(def.name)) {
        *t = Tag(def, field, f); // in place: cursors keep pointers to tags
        t->build(*m_file);
    } else {
        auto fresh = std::make_unique<Tag>(def, field, f);
        fresh->build(*m_file);
        m_tags.push_back(std::move(fresh));
    }
    ++m_version;
}

void SharedTable::reloaded()
{
    rebuildTags();
}

uint32_t SharedTable::append(const char *record)
{
    const uint32_t recno = m_file->appendRecord(record);
    if (record[0] != '*') {
        for (auto &t : m_tags)
            t->insert(*m_file, recno, m_file->record(recno));
    }
    ++m_version;
    return recno;
}

void SharedTable::update(uint32_t recno, const char *record)
{
    const char *old = m_file->record(recno);
    // Tags whose key changes leave before the row changes under them, and come back after.
    std::vector<Tag *> moved;
    for (auto &t : m_tags) {
        const FieldDef &f = m_file->fields()[size_t(t->field())];
        if (std::memcmp(old + f.offset, record + f.offset, size_t(f.width)) != 0 && old[0] != '*') {
            t->remove(*m_file, recno, old);
            moved.push_back(t.get());
        }
    }
    try {
        m_file->writeRecord(recno, record);
    } catch (...) {
        for (Tag *t : moved)
            t->insert(*m_file, recno, m_file->record(recno));
        throw;
    }
    for (Tag *t : moved)
        t->insert(*m_file, recno, m_file->record(recno));
    if (!moved.empty())
        ++m_version;
}

void SharedTable::remove(uint32_t recno)
{
    if (m_file->isDeleted(recno))
        return;
    const char *rec = m_file->record(recno);
    for (auto &t : m_tags)
        t->remove(*m_file, recno, rec);
    try {
        m_file->setDeleted(recno, true);
    } catch (...) {
        for (auto &t : m_tags)
            t->insert(*m_file, recno, m_file->record(recno));
        throw;
    }
    ++m_version;
}

void SharedTable::empty()
{
    m_file->truncate();
    rebuildTags();
}

} // namespace db
