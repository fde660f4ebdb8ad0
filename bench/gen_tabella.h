/*
 * Opens or creates one table, reads its stored rows by number and writes through a single row
 * buffer, with small helpers that turn amounts and dates into their stored form and back. A write
 * starts with begin() for an empty row or load() for an existing one, goes on with set() and
 * blank(), and ends in append() or save(). Until then text() and number() do not see the change,
 * since they read the file and not the buffer. Reading a column the layout lacks throws, while
 * writing to one is skipped.
 */
#pragma once

// What the purchases generator (gen_acquisti.h) writes through: one table of DATI read and written
// row by row through the file layer, and the amounts and dates as the tables hold them.

#include "db/Catalogue.h"
#include "db/Dbf.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench::detail {

// One table of DATI, read and written row by row through the file layer.
class Tabella {
  public:
    Tabella(const QString &dati, const char *name) : m_name(QLatin1String(name))
    {
        const QString path = dati + QLatin1Char('/') + m_name + QStringLiteral(".DBF");
        // Rows already in an existing table are kept, so the caller can add to them or rewrite
        // them; only a missing file is made from the catalogue.
        if (!QFile::exists(path)) {
            const db::TableDef *def = db::findTableDef(m_name);
            if (!def)
                throw std::runtime_error("table not in the catalogue: " + m_name.toStdString());
            db::DbfFile::create(path, def->fields);
        }
        m_file = db::DbfFile::open(path);
        m_rec.resize(size_t(m_file->recordLength()));
    }
    ~Tabella()
    {
        if (m_file)
            m_file->flush();
    }

    uint32_t count() const { return m_file->recordCount(); }
    bool deleted(uint32_t r) const { return m_file->isDeleted(r); }
    const db::FieldDef *field(const char *name) const
    {
        const int i = m_file->fieldIndex(QLatin1String(name));
        return i < 0 ? nullptr : &m_file->fields()[size_t(i)];
    }
    const db::FieldDef &need(const char *name) const
    {
        const db::FieldDef *f = field(name);
        if (!f)
            throw std::runtime_error(m_name.toStdString() + " has no column " + name);
        return *f;
    }
    QString text(uint32_t r, const char *name) const
    {
        return db::cell::text(m_file->record(r), need(name)).trimmed();
    }
    double number(uint32_t r, const char *name) const
    {
        return db::cell::number(m_file->record(r), need(name));
    }

    // The row being written: blank for a new one, or a stored row loaded for rewriting.
    void begin() { std::fill(m_rec.begin(), m_rec.end(), ' '); }
    // The whole record is copied, with its leading deletion mark, so columns that set() does not
    // touch keep their stored values through save().
    void load(uint32_t r) { std::copy_n(m_file->record(r), m_rec.size(), m_rec.begin()); }
    void set(const char *name, const QVariant &v)
    {
        const db::FieldDef *f = field(name);
        if (!f)
            return; // a column this layout lacks
        switch (v.typeId()) {
        case QMetaType::Bool:
            db::cell::setLogical(m_rec.data(), *f, v.toBool());
            break;
        case QMetaType::QDate:
            db::cell::setDate(m_rec.data(), *f, v.toDate());
            break;
        case QMetaType::QString:
            // Text bound for a numeric column is parsed first; text that is not a number is stored
            // as 0.
            if (f->isNumber())
                db::cell::setNumber(m_rec.data(), *f, v.toString().toDouble(), m_name);
            else
                db::cell::setText(m_rec.data(), *f, v.toString());
            break;
        default:
            if (f->isNumber())
                db::cell::setNumber(m_rec.data(), *f, v.toDouble(), m_name);
            else
                db::cell::setText(m_rec.data(), *f, v.toString());
        }
    }
    void blank(const char *name)
    {
        if (const db::FieldDef *f = field(name))
            db::cell::setBlank(m_rec.data(), *f);
    }
    void append() { m_file->appendRecord(m_rec.data()); }
    void save(uint32_t r) { m_file->writeRecord(r, m_rec.data()); }

  private:
    QString m_name;
    std::unique_ptr<db::DbfFile> m_file;
    std::vector<char> m_rec;
};

inline double centesimi(double v)
{
    // Halves round away from zero: 12.346 becomes 12.35 and -0.125 becomes -0.13.
    return std::round(v * 100) / 100;
}

inline QString testoData(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

inline QString chiaveData(const QDate &d)
{
    // Year first, so that comparing the texts compares the dates: 2 January 2015 is 20150102.
    return d.toString(QStringLiteral("yyyyMMdd"));
}

inline QDate dataTesto(const QString &t)
{
    // Reverses testoData(); text in another form, or empty, gives an invalid QDate.
    return QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
}

} // namespace bench::detail
