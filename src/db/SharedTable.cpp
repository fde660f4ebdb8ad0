#include "SharedTable.h"
#include "Reader.h"
#include "Table.h"
#include "TableImpl.h"
#include "Filter.h"
#include "NumberText.h"
#include "Values.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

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

constexpr int kHead = 12; // bytes of a text key held in an entry

uint64_t textPrefix(const char *p, int len)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | (i < len ? static_cast<unsigned char>(p[i]) : 0u);
    return v;
}

uint32_t textAux(const char *p, int len)
{
    uint32_t v = 0;
    for (int i = 8; i < kHead; ++i)
        v = (v << 8) | (i < len ? static_cast<unsigned char>(p[i]) : 0u);
    return v;
}

// Every row from `from` to `to` (excluded) in record order, read in slices that stay in the cache.
template <class Use> void forEachRow(const DbfFile &file, uint32_t from, uint32_t to, Use &&use)
{
    constexpr uint32_t kSlice = 1024; // divides the file's blocks of rows: a slice never spans two
    const size_t rl = size_t(file.recordLength());
    std::vector<char> scratch;
    for (uint32_t r = from; r < to;) {
        const uint32_t n = std::min(to - r, kSlice - r % kSlice);
        const char *rows = file.readRows(r, n, scratch);
        for (uint32_t i = 0; i < n; ++i)
            use(r + i, rows + size_t(i) * rl);
        r += n;
    }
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

Tag::Entry Tag::entryOf(const char *record, uint32_t recno) const
{
    if (!m_text)
        return {orderedBits(cell::number(record, m_column)), recno, 0};
    const char *p = record + m_column.offset;
    const int len = trimmedLength(p, m_column.width);
    return {textPrefix(p, len), recno, textAux(p, len)};
}

TagKey Tag::keyOf(const char *record) const
{
    const Entry e = entryOf(record, 0);
    TagKey k;
    k.prefix = e.prefix;
    k.aux = e.aux;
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
            throw DbError(
                QStringLiteral("Indice %1: \"%2\" non è un numero").arg(m_def.name, value.toString()));
        k.prefix = orderedBits(d);
        return k;
    }
    k.text = m_column.type == FieldType::Date ? values::dateKey(value) : values::textKey(value);
    k.prefix = textPrefix(k.text.constData(), int(k.text.size()));
    k.aux = textAux(k.text.constData(), int(k.text.size()));
    return k;
}

int Tag::compareKeys(const DbfFile &file, const Entry &e, const TagKey &key) const
{
    int c = 0;
    if (e.prefix != key.prefix) {
        c = e.prefix < key.prefix ? -1 : 1;
    } else if (e.aux != key.aux) {
        c = e.aux < key.aux ? -1 : 1;
    } else if (m_text && (m_column.width > kHead || key.text.size() > kHead)) {
        const char *p = file.record(e.recno) + m_column.offset;
        const int len = trimmedLength(p, m_column.width);
        const int kl = int(key.text.size());
        c = values::compareBytes(p + std::min(len, kHead), std::max(0, len - kHead),
                                 key.text.constData() + std::min(kl, kHead), std::max(0, kl - kHead), false);
    }
    return m_def.descending ? -c : c;
}

int Tag::compareEntries(const DbfFile &file, const Entry &a, const Entry &b) const
{
    int c = 0;
    if (a.prefix != b.prefix) {
        c = a.prefix < b.prefix ? -1 : 1;
    } else if (a.aux != b.aux) {
        c = a.aux < b.aux ? -1 : 1;
    } else if (m_text && m_column.width > kHead) {
        const char *p = file.record(a.recno) + m_column.offset + kHead;
        const char *q = file.record(b.recno) + m_column.offset + kHead;
        const int w = m_column.width - kHead;
        c = values::compareBytes(p, trimmedLength(p, w), q, trimmedLength(q, w), false);
    }
    if (m_def.descending)
        c = -c;
    if (c != 0)
        return c;
    return a.recno < b.recno ? -1 : a.recno > b.recno ? 1 : 0;
}

void Tag::build(const DbfFile &file)
{
    Keys keys;
    forEachRow(file, 0, file.recordCount(), [&](uint32_t r, const char *rec) {
        if (rec[0] != '*')
            collect(rec, r, keys);
    });
    build(file, std::move(keys));
}

void Tag::collect(const char *rec, uint32_t recno, Keys &into) const
{
    if (into.chunks.empty() || into.chunks.back().size() >= kChunk) {
        into.chunks.emplace_back();
        into.chunks.back().reserve(kChunk);
    }
    into.chunks.back().push_back(entryOf(rec, recno));
    ++into.size;
    if (m_text && m_column.width > kHead) {
        const char *p = rec + m_column.offset;
        const int len = trimmedLength(p, m_column.width);
        uint64_t tail = 0;
        for (int i = kHead; i < kHead + 8; ++i)
            tail = (tail << 8) | (i < len ? static_cast<unsigned char>(p[i]) : 0u);
        into.tails.push_back(tail);
        into.longer = into.longer || len > kHead + 8;
    }
}

void Tag::Keys::append(Keys &&other)
{
    for (auto &c : other.chunks)
        if (!c.empty())
            chunks.push_back(std::move(c));
    size += other.size;
    tails.insert(tails.end(), other.tails.begin(), other.tails.end());
    longer = longer || other.longer;
    other = Keys();
}

void Tag::build(const DbfFile &file, Keys keys)
{
    // By the first twelve bytes (or the value) and record number. Long text keys sort on their
    // first twenty bytes held side by side, and only keys alike that far look at the rows.
    const bool desc = m_def.descending;
    std::erase_if(keys.chunks, [](const std::vector<Entry> &c) { return c.empty(); });
    std::vector<Entry> all;
    const auto flatten = [&keys] {
        std::vector<Entry> out;
        out.reserve(keys.size);
        for (auto &c : keys.chunks) {
            out.insert(out.end(), c.begin(), c.end());
            c = std::vector<Entry>();
        }
        return out;
    };
    if (keys.tails.size() != keys.size) {
        const auto before = [desc](const Entry &a, const Entry &b) {
            if (a.prefix != b.prefix)
                return desc ? a.prefix > b.prefix : a.prefix < b.prefix;
            if (a.aux != b.aux)
                return desc ? a.aux > b.aux : a.aux < b.aux;
            return a.recno < b.recno;
        };
        // Rows are mostly appended in the order of their key (a document's number, its lines):
        // keys already in order are the tag as they came.
        bool sorted = true;
        for (size_t c = 0; c < keys.chunks.size() && sorted; ++c)
            sorted = std::is_sorted(keys.chunks[c].begin(), keys.chunks[c].end(), before) &&
                     (c == 0 || !before(keys.chunks[c].front(), keys.chunks[c - 1].back()));
        if (sorted) {
            m_chunks = std::move(keys.chunks);
            m_size = keys.size;
            return;
        }
        all = flatten();
        std::sort(all.begin(), all.end(), before);
    } else {
        struct Wide {
            uint64_t prefix;
            uint64_t tail;
            uint32_t aux;
            uint32_t recno;
        };
        std::vector<Wide> wide;
        wide.reserve(keys.size);
        for (const auto &c : keys.chunks)
            for (const Entry &e : c)
                wide.push_back({e.prefix, keys.tails[wide.size()], e.aux, e.recno});
        keys = Keys();
        std::sort(wide.begin(), wide.end(), [desc](const Wide &a, const Wide &b) {
            if (a.prefix != b.prefix)
                return desc ? a.prefix > b.prefix : a.prefix < b.prefix;
            if (a.aux != b.aux)
                return desc ? a.aux > b.aux : a.aux < b.aux;
            if (a.tail != b.tail)
                return desc ? a.tail > b.tail : a.tail < b.tail;
            return a.recno < b.recno;
        });
        all.resize(wide.size());
        for (size_t i = 0; i < wide.size(); ++i)
            all[i] = {wide[i].prefix, wide[i].recno, wide[i].aux};
        if (keys.longer || m_column.width > kHead + 8) {
            auto less = [&](const Entry &a, const Entry &b) { return compareEntries(file, a, b) < 0; };
            for (size_t i = 0; i < wide.size();) {
                size_t j = i + 1;
                while (j < wide.size() && wide[j].prefix == wide[i].prefix && wide[j].aux == wide[i].aux &&
                       wide[j].tail == wide[i].tail)
                    ++j;
                if (j - i > 1)
                    std::sort(all.begin() + ptrdiff_t(i), all.begin() + ptrdiff_t(j),
                              less); // recno decides last
                i = j;
            }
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
    const Entry e = entryOf(record, recno);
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
    static std::atomic<uint64_t> serials{0}; // a table may be read ahead on a thread of its own
    m_serial = ++serials;
}

Tag *SharedTable::tag(const QString &name)
{
    for (const auto &t : m_tags)
        if (t->name().compare(name, Qt::CaseInsensitive) == 0)
            return t.get();
    // Each tag is built when a cursor first asks for it: a table opened for one order (the lines
    // of a document by NUMREG) never sorts the keys of the others.
    for (const TagDef &def : m_tagDefs)
        if (def.name.compare(name, Qt::CaseInsensitive) == 0) {
            const size_t before = m_tags.size();
            buildTags({def.name});
            return m_tags.size() > before ? m_tags.back().get() : nullptr;
        }
    return nullptr;
}

bool SharedTable::tagsHeld() const
{
    return std::any_of(cursors.begin(), cursors.end(), [](const Table *t) { return t->holdsTag(); });
}

void SharedTable::rebuildTags()
{
    // When no cursor holds a tag they are dropped and built again on first use, so maintenance on
    // a table read in order only never sorts its keys, and a work table emptied and filled again
    // sorts its keys once instead of placing every new row in every tag.
    if (!tagsHeld())
        m_tags.clear();
    if (!m_tags.empty()) {
        QStringList built;
        for (const auto &t : m_tags)
            built << t->name();
        buildTags(built);
    }
    ++m_version;
    ++m_changes;
}

void SharedTable::buildTags(const QStringList &names)
{
    // Tag objects are rebuilt in place: cursors keep pointers to them. Tags built before and not
    // asked for stay as they are.
    std::vector<std::unique_ptr<Tag>> next;
    for (const TagDef &def : m_tagDefs) {
        if (!names.contains(def.name, Qt::CaseInsensitive))
            continue;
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
    std::erase_if(m_tags, [](const std::unique_ptr<Tag> &t) { return !t; });
    if (next.empty())
        return;
    // The keys of every tag in one pass over the rows (big tables in a few slices side by side),
    // then each tag sorts its own.
    const uint32_t n = m_file->recordCount();
    const uint32_t slices = n >= 200000 ? std::min(4u, std::max(1u, std::thread::hardware_concurrency())) : 1;
    std::vector<std::vector<Tag::Keys>> parts(slices, std::vector<Tag::Keys>(next.size()));
    std::vector<uint32_t> deletedIn(slices, 0);
    std::vector<std::exception_ptr> collectFailures(slices);
    auto collectSlice = [&](uint32_t s) {
        try {
            const uint32_t from = uint32_t(uint64_t(n) * s / slices);
            const uint32_t to = uint32_t(uint64_t(n) * (s + 1) / slices);
            forEachRow(*m_file, from, to, [&](uint32_t r, const char *rec) {
                if (rec[0] == '*') {
                    ++deletedIn[s];
                    return;
                }
                for (size_t i = 0; i < next.size(); ++i)
                    next[i]->collect(rec, r, parts[s][i]);
            });
        } catch (...) {
            collectFailures[s] = std::current_exception();
        }
    };
    {
        std::vector<std::thread> workers;
        for (uint32_t sl = 1; sl < slices; ++sl)
            workers.emplace_back(collectSlice, sl);
        collectSlice(0);
        for (auto &w : workers)
            w.join();
    }
    const auto keep = [&] {
        for (auto &t : next)
            m_tags.push_back(std::move(t));
    };
    for (const auto &f : collectFailures)
        if (f) {
            keep(); // empty, but where cursors point
            failed(f);
        }
    std::vector<Tag::Keys> keys = std::move(parts[0]);
    uint32_t deleted = deletedIn[0];
    for (uint32_t sl = 1; sl < slices; ++sl) {
        deleted += deletedIn[sl];
        for (size_t i = 0; i < next.size(); ++i)
            keys[i].append(std::move(parts[sl][i]));
    }
    m_file->noteDeletedCount(deleted);
    // Each tag sorts on its own; big tables sort their tags side by side.
    std::vector<std::thread> threads;
    std::vector<std::exception_ptr> failures(next.size());
    auto buildOne = [&](size_t i) {
        try {
            next[i]->build(*m_file, std::move(keys[i]));
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    for (size_t i = 1; i < next.size() && n >= 100000; ++i)
        threads.emplace_back(buildOne, i);
    for (size_t i = 0; i < next.size(); ++i)
        if (i == 0 || n < 100000)
            buildOne(i);
    for (auto &t : threads)
        t.join();
    keep();
    for (const auto &f : failures)
        if (f)
            failed(f);
}

void SharedTable::failed(const std::exception_ptr &failure)
{
    if (!tagsHeld()) // tried again on next use rather than left half built
        m_tags.clear();
    ++m_version;
    ++m_changes;
    std::rethrow_exception(failure);
}

void SharedTable::addTag(const TagDef &def)
{
    const int field = m_file->fieldIndex(def.column);
    if (field < 0)
        throw DbError(QStringLiteral("Tabella %1: colonna \"%2\" inesistente").arg(m_name, def.column));
    const FieldDef &f = m_file->fields()[size_t(field)];
    if (f.isBlob())
        throw DbError(
            QStringLiteral("Tabella %1: la colonna memo \"%2\" non si indicizza").arg(m_name, def.column));
    std::erase_if(m_tagDefs,
                  [&](const TagDef &d) { return d.name.compare(def.name, Qt::CaseInsensitive) == 0; });
    m_tagDefs.push_back(def);
    // A tag of that name already built is made again in place (cursors keep pointers to tags);
    // otherwise it is built on first use.
    for (auto &t : m_tags)
        if (t->name().compare(def.name, Qt::CaseInsensitive) == 0) {
            *t = Tag(def, field, f);
            t->build(*m_file);
        }
    ++m_version;
    ++m_changes;
}

const SharedTable::ValueGroups &SharedTable::groups(int field, int mode)
{
    if (m_groupsChanges != m_changes) {
        m_groups.clear();
        m_groupsChanges = m_changes;
    }
    const auto at = m_groups.find({field, mode});
    if (at != m_groups.end())
        return at->second;
    ValueGroups g;
    const FieldDef &f = m_file->fields()[size_t(field)];
    QByteArray key;
    forEachRow(*m_file, 0, m_file->recordCount(), [&](uint32_t r, const char *rec) {
        if (rec[0] == '*')
            return;
        switch (Filter::Evaluator::groupKey(f, mode, rec, key)) {
        case Filter::Evaluator::KeyKind::None:
            break;
        case Filter::Evaluator::KeyKind::Key:
            g.rows[key].push_back(r);
            break;
        case Filter::Evaluator::KeyKind::Any:
            g.any.push_back(r);
            break;
        }
    });
    return m_groups.emplace(std::pair{field, mode}, std::move(g)).first->second;
}

void SharedTable::reloaded()
{
    rebuildTags();
}

bool SharedTable::reopenForWriting()
{
    if (!m_file->isReadOnly())
        return true;
    if (!m_file->reopenForWriting())
        return false;
    reloaded();
    return true;
}

uint32_t SharedTable::append(const char *record, bool looked)
{
    if (!looked)
        verifyWrite();
    const uint32_t recno = m_file->appendRecord(record);
    if (record[0] != '*') {
        for (auto &t : m_tags)
            t->insert(*m_file, recno, m_file->record(recno));
    }
    ++m_version;
    ++m_changes;
    return recno;
}

void SharedTable::update(uint32_t recno, const char *record, bool looked)
{
    if (!looked)
        verifyWrite();
    if (recno >= m_file->recordCount() || m_file->isDeleted(recno))
        throw DbError(QStringLiteral("Tabella %1: la riga in modifica non esiste più").arg(m_name));
    const char *old = m_file->record(recno);
    // A row written back as it is changes nothing: no journal entry, no write, no flush.
    if (std::memcmp(old, record, size_t(m_file->recordLength())) == 0)
        return;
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
    ++m_changes;
    if (!moved.empty())
        ++m_version;
    writtenOutsideSave(recno);
}

void SharedTable::remove(uint32_t recno)
{
    verifyWrite();
    if (recno >= m_file->recordCount() || m_file->isDeleted(recno))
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
    ++m_changes;
    writtenOutsideSave(recno);
}

void SharedTable::putBack(uint32_t rowsBefore, const std::vector<std::pair<uint32_t, QByteArray>> &images,
                          bool readAgain)
{
    if (readAgain) {
        m_file->reload();
        reloaded();
    } else {
        undo(rowsBefore, images);
    }
}

void SharedTable::undo(uint32_t rowsBefore, const std::vector<std::pair<uint32_t, QByteArray>> &images)
{
    const auto leaveTags = [this](uint32_t r) {
        const char *rec = m_file->record(r);
        if (rec[0] != '*')
            for (auto &t : m_tags)
                t->remove(*m_file, r, rec);
    };
    for (uint32_t r = rowsBefore; r < m_file->recordCount(); ++r)
        leaveTags(r);
    for (const auto &[recno, bytes] : images) {
        if (recno >= rowsBefore || recno >= m_file->recordCount() || bytes.size() != m_file->recordLength())
            continue;
        leaveTags(recno);
        m_file->restoreRow(recno, bytes.constData());
        const char *rec = m_file->record(recno);
        if (rec[0] != '*')
            for (auto &t : m_tags)
                t->insert(*m_file, recno, rec);
    }
    m_file->dropRowsFrom(rowsBefore);
    ++m_version;
    ++m_changes;
}

void SharedTable::empty()
{
    verifyWrite();
    m_file->truncate();
    rebuildTags();
    m_emptied = true;
    if (!m_file->inSave())
        Reader::saved({{this, {}, true}});
}

void SharedTable::writtenOutsideSave(uint32_t recno)
{
    // A save's rows are taken as they are now once it has committed.
    if (!m_file->inSave())
        Reader::saved({{this, {recno}, false}});
}

namespace {
const QString kRiletto = QStringLiteral("il programma lo ha letto di nuovo com'è ora; controllare i dati mostrati.");
const QString kColonne =
    QStringLiteral("le sue colonne non sono più quelle di prima; chiudere il programma e riaprirlo.");
const QString kScrivendo = QStringLiteral("il programma ne mostra le righe complete e non vi registra nulla "
                                          "finché non è finito. Se nessun programma lo sta scrivendo, "
                                          "\"Verifica\" lo ripara.");
const QString kScrivendoNulla =
    QStringLiteral("nulla è stato scritto; ripetere l'operazione tra qualche istante.");

void (*g_notice)(const QString &) = nullptr;
QStringList g_pending; // notices waiting for the message loop

// Told once the message loop is back, outside whatever read found it (a grid's painting).
void notify(const QString &message)
{
    if (!g_notice || !QCoreApplication::instance() || g_pending.contains(message))
        return;
    if (g_pending.isEmpty())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                const QStringList pending = std::exchange(g_pending, {});
                if (g_notice)
                    for (const QString &m : pending)
                        g_notice(m);
            },
            Qt::QueuedConnection);
    g_pending << message;
}
} // namespace

void SharedTable::setChangedNotice(void (*notice)(const QString &message))
{
    g_notice = notice;
}

void SharedTable::tell(const QString &message)
{
    notify(message);
}

namespace {

// 0 while turns are not counted: every read looks.
std::atomic<uint64_t> g_turn{0};

// The turns of the owner's: whatever the message loop delivers from outside the program's own
// work of the moment. Events one widget sends another inside that work start none.
class TurnCounter : public QObject {
  public:
    using QObject::QObject;
    ~TurnCounter() override { g_turn = 0; } // gone with the application: every read looks again
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Timer:
        case QEvent::MetaCall:
        case QEvent::UpdateRequest:
        case QEvent::Paint:
        case QEvent::Expose:
        case QEvent::WindowActivate:
        case QEvent::Close:
            g_turn.fetch_add(1, std::memory_order_relaxed);
            break;
        default:
            break;
        }
        return false;
    }
};
} // namespace

void SharedTable::countTurns()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || g_turn.load() != 0)
        return;
    app->installEventFilter(new TurnCounter(app));
    g_turn = 1;
}

void SharedTable::verify(DbfFile::Look look)
{
    if (m_refused)
        throw DbfFile::changedError(m_file->path(), kColonne);
    const uint64_t turn = g_turn.load(std::memory_order_relaxed);
    // Looked at already in this turn: only what the mapped pages show.
    if (look == DbfFile::Look::Read && turn != 0 && m_lookedInTurn == turn)
        look = DbfFile::Look::Walk;
    else if (look != DbfFile::Look::Walk)
        m_lookedInTurn = turn;
    const uint64_t marks = mapped::cuts();
    const bool changed = m_file->changedBehind(look);
    if (changed) {
        // What the open save wrote in memory stays until its rollback, which reads the file again.
        if (m_file->touchedInSave()) {
            m_file->noteChangedBehind();
            throw DbfFile::changedError(m_file->path(),
                                        QStringLiteral("nulla è stato salvato, ripetere il salvataggio."));
        }
        readChangedAgain();
        if (m_refused)
            throw DbfFile::changedError(m_file->path(), kColonne);
    }
    m_walkClean = marks;
    if (m_file->beingWritten()) {
        if (look == DbfFile::Look::Write)
            throw DbfFile::beingWrittenError(m_file->path(), kScrivendoNulla);
        if (look == DbfFile::Look::Read && !m_toldWriting) {
            m_toldWriting = true;
            notify(DbfFile::beingWrittenError(m_file->path(), kScrivendo).message());
        }
        return;
    }
    m_toldWriting = false;
    if (!changed)
        return;
    QString detail = kRiletto;
    if (m_file->repaired()) {
        detail = QStringLiteral("era rimasto scritto a metà; il programma lo ha letto di nuovo con le sue "
                                "righe complete, controllare i dati mostrati.");
        if (!m_file->cutFile().isEmpty())
            detail += QStringLiteral(" I byte della riga incompleta sono nel file %1.")
                          .arg(QFileInfo(m_file->cutFile()).fileName());
    }
    if (look == DbfFile::Look::Write)
        throw DbfFile::changedError(m_file->path(),
                                    QStringLiteral("nulla è stato scritto; il programma lo ha letto di nuovo com'è "
                                                   "ora, ripetere l'operazione."));
    // A read goes on over the file as it is now; the owner is told.
    notify(DbfFile::changedError(m_file->path(), detail).message());
}

void SharedTable::verifyWrite()
{
    if (m_file->verifiedInSave())
        return; // the commit looks again
    verify(DbfFile::Look::Write);
    m_file->setVerifiedInSave();
}

void SharedTable::readChangedAgain()
{
    try {
        if (!m_file->reloadChanged()) {
            m_refused = true;
            notify(DbfFile::changedError(m_file->path(), kColonne).message());
            return;
        }
    } catch (const DbError &e) {
        // Not readable as it is now (another program halfway through it): tried again next time.
        m_file->noteChangedBehind();
        throw DbfFile::changedError(m_file->path(),
                                    QStringLiteral("non si riesce a leggerlo di nuovo (%1).").arg(e.message()));
    }
    ++m_outsideReloads;
    reloaded();
    // The cursors show it once the message loop is back, outside whatever read found it; what
    // they read then is read for the screen that last read through them, as it is now.
    for (Table *t : cursors)
        QMetaObject::invokeMethod(
            t,
            [t] {
                Reader *r = t->d->lastReader;
                const Reader::Scope scope(r ? r : Reader::current());
                const Reader::Renewing renewing(r);
                t->refresh();
                emit t->readAgain();
            },
            Qt::QueuedConnection);
    Reader::tableReadAgain(*this);
}

void SharedTable::lookAgain()
{
    m_lookedInTurn = 0; // whatever this turn looked at already
    verify(DbfFile::Look::Read);
}

void SharedTable::lookNow()
{
    lookAgain();
    if (m_file->beingWritten())
        throw DbfFile::beingWrittenError(
            m_file->path(), QStringLiteral("nulla è stato salvato; ripetere il salvataggio tra qualche istante."));
}

} // namespace db
