/*
 * Builds the archive on demand and returns its DATI folder, with ensureArchive() as the way in. It
 * marks the folder incomplete, has Generator write customers, suppliers, articles and then
 * documents, lets generaAcquisti() add its part, checks the counters and only then writes the
 * version into the marker. Generator keeps customers and articles in memory because the documents
 * draw on them, and one random engine feeds every step, so the order of the calls shapes the data.
 * Each table it fills goes through a Writer, which takes one row at a time between begin() and
 * end().
 */
#pragma once

// A realistic archive for the benchmarks: a shop after ten years of work. Written once into a
// folder (ZEST_BENCH_ARCHIVE, else /tmp/zest-bench-archive) and reused while its marker file says
// it is complete and of this generator's version.
//
//   customers 3,000   suppliers 100   articles 20,000
//   documents 60,000 over 2015-2024 (36,000 invoices, 6,000 delivery notes, 10,000 counter sales,
//   3,000 receipts, 1,500 quotes, 500 order confirmations, 2,000 purchase invoices,
//   800 supplier delivery notes, 200 supplier orders)
//   document lines: ARCART_V exactly 1,000,000 (the table the line cases run on), about
//   110,000 more over the other line tables.
// COUNTERS holds the last number given in each sequence, so screens run on the archive hand out
// fresh registration numbers and codes; the generator checks that before it marks the archive done.
//
// Rows go straight through the file layer (no tags to keep up while writing), the tables are made
// by maketables and, where it has not written one, from the catalogue.

#include "db/Catalogue.h"
#include "db/Dbf.h"
#include "gen_acquisti.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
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

namespace bench {

// The marker must match this text exactly for an archive to be reused. Change it whenever the
// generated data changes, or folders written earlier go on being served as current.
inline constexpr const char *kArchiveVersion = "zest-bench-archive 6";
inline constexpr int kVenditeLines = 1000000;

inline QString archiveFolder()
{
    const QByteArray env = qgetenv("ZEST_BENCH_ARCHIVE");
    // A variable that is set but empty counts as not set.
    return env.isEmpty() ? QStringLiteral("/tmp/zest-bench-archive") : QString::fromLocal8Bit(env);
}

namespace detail {

inline QString tablePath(const QString &dati, const QString &table)
{
    return dati + QLatin1Char('/') + table + QStringLiteral(".DBF");
}

// Appends rows to one table through the file layer.
class Writer {
  public:
    Writer(const QString &dati, const QString &table) : m_table(table)
    {
        const QString path = tablePath(dati, table);
        if (!QFile::exists(path)) {
            const db::TableDef *def = db::findTableDef(table);
            if (!def)
                throw std::runtime_error("table not in the catalogue: " + table.toStdString());
            db::DbfFile::create(path, def->fields);
        }
        m_file = db::DbfFile::open(path);
        // Only an empty table is accepted: leftover rows would break the exact row totals and
        // could repeat keys that the generator numbers from 1.
        if (m_file->recordCount() != 0)
            throw std::runtime_error("table not empty: " + path.toStdString());
        m_record.resize(size_t(m_file->recordLength()));
    }

    const db::FieldDef *field(const char *name) const
    {
        // A caller writing many rows looks a column up once and keeps the pointer. A missing
        // column gives null, which text(), number() and logical() accept and skip.
        const int i = m_file->fieldIndex(QLatin1String(name));
        return i < 0 ? nullptr : &m_file->fields()[size_t(i)];
    }

    // Without this, a column not set for the current row would carry over the previous row's
    // value; documents() relies on it when it leaves SCONTO out.
    void begin() { std::fill(m_record.begin(), m_record.end(), ' '); }
    void text(const db::FieldDef *f, const QString &v)
    {
        if (f)
            db::cell::setText(m_record.data(), *f, v);
    }
    void number(const db::FieldDef *f, double v)
    {
        if (f)
            db::cell::setNumber(m_record.data(), *f, v, m_table);
    }
    void logical(const db::FieldDef *f, bool v)
    {
        if (f)
            db::cell::setLogical(m_record.data(), *f, v);
    }
    // By name, for the smaller tables: the column may be missing from a table's layout.
    void set(const char *name, const QVariant &v)
    {
        const db::FieldDef *f = field(name);
        if (!f)
            return;
        switch (v.typeId()) {
        case QMetaType::Bool:
            logical(f, v.toBool());
            break;
        case QMetaType::QString:
            // The column's type decides how a string is stored, so the same call works whether a
            // layout keeps a code as text or as a number.
            if (f->isNumber())
                number(f, v.toString().toDouble());
            else
                text(f, v.toString());
            break;
        case QMetaType::QDate:
            db::cell::setDate(m_record.data(), *f, v.toDate());
            break;
        default:
            if (f->isNumber())
                number(f, v.toDouble());
            else
                text(f, v.toString());
        }
    }
    void end() { m_file->appendRecord(m_record.data()); }
    uint32_t count() const { return m_file->recordCount(); }

  private:
    QString m_table;
    std::unique_ptr<db::DbfFile> m_file;
    std::vector<char> m_record;
};

// Which tables draw their keys from each counter of COUNTERS, and by which column.
struct CounterUse {
    const char *counter, *column;
    std::vector<const char *> tables;
};

inline const std::vector<CounterUse> &counterUses()
{
    // Tables listed together share one sequence, so the counter has to cover the highest key found
    // in any of them. Customers and suppliers, for instance, reach 3000 and 3100, and the counter
    // must be at least 3100. A table that starts drawing from a counter has to be added here, or
    // checkCounters() will not look at it.
    static const std::vector<CounterUse> uses = {
        {"VENDITE", "NUMREG", {"VENDITE", "BOLLE", "PREVENTI", "ORDINICL", "BANCO", "RICEVUTE"}},
        {"ACQUISTI", "NUMREG", {"ACQUISTI", "BOLLEACQ", "ORDINI"}},
        {"CLIENTI", "CODICE", {"CLIENTI", "FORNITOR"}},
        {"ARTICOLI", "CODICE", {"ARTICOLI"}},
        {"CATEGORIE", "NUMREG", {"CATEGOR"}},
        {"ACCONTI", "NUMREG", {"ACCONTI"}},
    };
    return uses;
}

// The highest key of a table column (0 when the table or column is missing or holds no row).
// Text keys count by value, as the program reads them ("000042" is 42).
inline qint64 highestKey(const QString &dati, const char *table, const char *column)
{
    const QString path = tablePath(dati, QLatin1String(table));
    if (!QFile::exists(path))
        return 0;
    const auto file = db::DbfFile::open(path, true);
    const int i = file->fieldIndex(QLatin1String(column));
    if (i < 0)
        return 0;
    const db::FieldDef &f = file->fields()[size_t(i)];
    qint64 highest = 0;
    for (uint32_t r = 0; r < file->recordCount(); ++r) {
        // Deleted rows do not count, so a counter may be lower than a key that only a deleted row
        // holds.
        if (file->isDeleted(r))
            continue;
        const char *row = file->record(r);
        // Text that is not a whole number converts to 0 and so never raises the result.
        const qint64 key =
            f.isNumber() ? qint64(db::cell::number(row, f)) : db::cell::text(row, f).trimmed().toLongLong();
        highest = std::max(highest, key);
    }
    return highest;
}

// Stores the last number of each named counter in the one COUNTERS row (made when missing).
inline void writeCounters(const QString &dati, const std::map<QString, int> &values)
{
    const QString path = tablePath(dati, QStringLiteral("COUNTERS"));
    if (!QFile::exists(path))
        db::DbfFile::create(path, db::findTableDef(QStringLiteral("COUNTERS"))->fields);
    const auto file = db::DbfFile::open(path);
    std::vector<char> row(size_t(file->recordLength()), ' ');
    // Start from the stored row, so that counters not named in values keep their numbers.
    if (file->recordCount() > 0)
        std::copy_n(file->record(0), row.size(), row.begin());
    // The first byte of a DBF record is the deletion mark, and a space there means the row is
    // live.
    row[0] = ' ';
    for (const auto &[name, value] : values) {
        const int i = file->fieldIndex(name);
        // An unknown name stops the function before the row is written, so the stored counters are
        // not changed in part.
        if (i < 0)
            throw std::runtime_error("COUNTERS has no column " + name.toStdString());
        db::cell::setNumber(row.data(), file->fields()[size_t(i)], value, file->tableName());
    }
    // Row 0 is rewritten rather than a second row added, because checkCounters() reads row 0
    // alone.
    if (file->recordCount() > 0)
        file->writeRecord(0, row.data());
    else
        file->appendRecord(row.data());
    file->flush();
}

// Throws unless every counter of COUNTERS is at least the highest key of the tables it numbers.
inline void checkCounters(const QString &dati)
{
    const auto file = db::DbfFile::open(tablePath(dati, QStringLiteral("COUNTERS")), true);
    if (file->recordCount() == 0)
        throw std::runtime_error("COUNTERS has no row");
    for (const CounterUse &use : counterUses()) {
        const int i = file->fieldIndex(QLatin1String(use.counter));
        if (i < 0)
            throw std::runtime_error(std::string("COUNTERS has no column ") + use.counter);
        const qint64 stored = qint64(db::cell::number(file->record(0), file->fields()[size_t(i)]));
        for (const char *table : use.tables) {
            const qint64 highest = highestKey(dati, table, use.column);
            // Equal is enough, since the counter holds the last number given and not the next one.
            // A counter of 0 passes only while its tables are missing, empty or without a positive
            // key.
            if (stored < highest)
                throw std::runtime_error(std::string("counter ") + use.counter + " is " +
                                         std::to_string(stored) + " but " + table + "." + use.column +
                                         " reaches " + std::to_string(highest));
        }
    }
}

struct Article {
    // The same number twice: code goes into the document lines, codice is its text form for the
    // article table. Price and cost are before tax; documents() adds the 22% itself.
    int code;
    QString codice, barcode, codedue, description, misura;
    double price, cost;
    int weight; // how often it sells
};

struct Customer {
    int code;
    QString name, address, cap, city, piva;
};

inline QString pick(std::mt19937 &rng, const std::vector<const char *> &words)
{
    // The list must not be empty, as its size is the divisor. A word listed more than once comes
    // up more often: "PZ" fills three of the seven places among the units. The words are UTF-8,
    // which the accented ones need.
    return QString::fromUtf8(words[rng() % words.size()]);
}

inline QString ean13(qint64 base)
{
    // The base is cut to its last 12 digits and padded with zeros on the left, so the loop below
    // can count on exactly 12.
    QString s = QStringLiteral("%1").arg(base % 1000000000000LL, 12, 10, QLatin1Char('0'));
    int sum = 0;
    // Digits weigh 1 and 3 in turn from the left, and the check digit lifts the sum to a multiple
    // of 10. For 800000009973 the sum is 24 + 3 * 12 = 60; 10 - 0 would give two digits, so the
    // last % 10 turns it into 0 and the code is 8000000099730.
    for (int i = 0; i < 12; ++i)
        sum += (s.at(i).digitValue()) * (i % 2 ? 3 : 1);
    return s + QString::number((10 - sum % 10) % 10);
}

// Line counts of `docs` documents adding up to `total`, each at least 1.
inline std::vector<int> lineCounts(std::mt19937 &rng, int docs, int total)
{
    std::vector<int> counts(static_cast<size_t>(docs));
    // Needs docs above 0 and total no smaller than docs; with fewer lines than documents the loop
    // at the end could never reach the total.
    const int avg = total / docs;
    long sum = 0;
    for (int &c : counts) {
        // Draws from 1 to 2 * avg - 1, which averages avg. For 1,000,000 lines over 36,000
        // documents avg is 27, cut down from 27.8, so counts run from 1 to 53 and the sum tends to
        // fall some 28,000 short.
        c = 1 + int(rng() % uint32_t(2 * avg - 1));
        sum += c;
    }
    // Closes the gap one line at a time on documents picked at random, which spreads the
    // correction instead of piling it on the last ones. When the sum is too high, a document with
    // a single line is left alone and another is drawn.
    while (sum != total) {
        int &c = counts[rng() % counts.size()];
        if (sum < total) {
            ++c;
            ++sum;
        } else if (c > 1) {
            --c;
            --sum;
        }
    }
    return counts;
}

class Generator {
  public:
    // A fixed seed makes the engine give the same sequence of numbers on every run.
    explicit Generator(const QString &dati) : m_dati(dati), m_rng(20241214) {}

    void run(bool verbose)
    {
        QElapsedTimer timer;
        timer.start();
        // documents() picks from the lists that customers() and articles() fill, so both must run
        // before the loop below.
        customers();
        suppliers();
        articles();
        struct Kind {
            const char *header, *lines, *tipo;
            int docs, lines_;
            bool purchase;
        };
        // Chronological numbering: every sales header draws from one counter, purchases from another.
        const Kind kinds[] = {
            {"VENDITE", "ARCART_V", "F", 36000, kVenditeLines, false},
            {"BOLLE", "ARCART_B", "B", 6000, 30000, false},
            {"BANCO", "ARCART_D", "D", 10000, 30000, false},
            {"RICEVUTE", "ARCART_F", "R", 3000, 9000, false},
            {"PREVENTI", "ARCART_P", "P", 1500, 8000, false},
            {"ORDINICL", "ARCART_L", "L", 500, 3000, false},
            {"ACQUISTI", "ARCART_A", "F", 2000, 20000, true},
            {"BOLLEACQ", "ARCART_C", "C", 800, 8000, true},
            {"ORDINI", "ARCART_O", "O", 200, 2000, true},
        };
        // The counters run on from one table to the next: VENDITE takes 1 to 36000, BOLLE starts
        // at 36001, and the last ORDINICL is 57000. Numbers therefore rise with the date inside a
        // table but not across tables, and reordering the list renumbers the documents.
        for (const Kind &k : kinds) {
            documents(QString::fromLatin1(k.header), QString::fromLatin1(k.lines),
                      QString::fromLatin1(k.tipo), k.docs, k.lines_, k.purchase);
            if (verbose)
                std::printf("  %-8s %6d documents, %-8s %7d lines  (%.1f s)\n", k.header, k.docs, k.lines,
                            k.lines_, timer.elapsed() / 1000.0);
        }
        // The last number of every sequence; no categories or down payments are written.
        writeCounters(m_dati, {{QStringLiteral("VENDITE"), m_salesNumreg},
                               {QStringLiteral("ACQUISTI"), m_purchaseNumreg},
                               {QStringLiteral("CLIENTI"), m_lastClientCode},
                               {QStringLiteral("ARTICOLI"), m_lastArticleCode},
                               {QStringLiteral("CATEGORIE"), 0},
                               {QStringLiteral("ACCONTI"), 0}});
    }

  private:
    QString m_dati;
    // Shared by all the steps, so adding, removing or moving a single draw changes every random
    // value after it.
    std::mt19937 m_rng;
    std::vector<Customer> m_customers;
    std::vector<Article> m_articles;
    // One random pick from this list is a weighted choice of article: weight 64 means 64 entries
    // and 64 times the chance of weight 1. With weights averaging about 18 it holds some 363,000
    // entries.
    std::vector<int> m_popular; // article indexes, repeated by weight
    // The last number given, 0 before the first. They outlive each call of documents(), which is
    // how several tables share a sequence.
    int m_salesNumreg = 0, m_purchaseNumreg = 0;
    int m_lastClientCode = 0, m_lastArticleCode = 0; // customers and suppliers share one sequence

    static std::vector<const char *> cities()
    {
        return {"Roma",    "Milano", "Napoli",  "Torino", "Palermo", "Genova",  "Bologna",
                "Firenze", "Bari",   "Catania", "Verona", "Padova",  "Trieste", "Brescia",
                "Parma",   "Modena", "Perugia", "Forlì",  "Cantù",   "Aosta"};
    }

    void customers()
    {
        const std::vector<const char *> first = {"Mario", "Giulia", "Luca",    "Anna",  "Paolo",   "Sara",
                                                 "Marco", "Chiara", "Giorgio", "Elena", "Niccolò", "Franca"};
        const std::vector<const char *> last = {"Rossi", "Bianchi", "Esposito", "Romano", "Colombo",
                                                "Ricci", "Marino",  "Greco",    "Bruno",  "Gallo",
                                                "Conti", "De Luca", "D'Angelo"};
        const std::vector<const char *> kinds = {"", "", " S.r.l.", " S.n.c.", " & C. S.a.s.", " S.p.A."};
        const std::vector<const char *> streets = {"Via Roma",    "Via Garibaldi", "Corso Italia",
                                                   "Via Mazzini", "Piazza Duomo",  "Via Verdi",
                                                   "Viale Europa"};
        Writer w(m_dati, QStringLiteral("CLIENTI"));
        for (int i = 1; i <= 3000; ++i) {
            Customer c;
            c.code = i;
            c.name = pick(m_rng, last) + QLatin1Char(' ') + pick(m_rng, first) + pick(m_rng, kinds);
            c.address = pick(m_rng, streets) + QStringLiteral(", %1").arg(1 + m_rng() % 200);
            c.cap = QStringLiteral("%1").arg(10000 + m_rng() % 89999, 5, 10, QLatin1Char('0'));
            c.city = pick(m_rng, cities());
            // The multiplication is done in 64 bits because the largest draw times 37 is about 159
            // billion; the remainder is then padded to 11 digits.
            c.piva =
                QStringLiteral("%1").arg(qint64(m_rng()) * 37 % 100000000000LL, 11, 10, QLatin1Char('0'));
            w.begin();
            w.set("NOME", c.name);
            w.set("ADDRESS", c.address);
            w.set("CITTA", c.city);
            w.set("CAP", c.cap);
            // Taken from the first two letters of the city name, not looked up: Roma gives RO.
            w.set("PROV", c.city.left(2).toUpper());
            w.set("TELEFONO", QStringLiteral("0%1").arg(100000000 + m_rng() % 899999999));
            w.set("PIVACF", c.piva);
            w.set("CODICE", c.code);
            // Two customers in three get the first form of payment. The documents draw their own
            // and do not read this one.
            w.set("PAGAMENTO",
                  m_rng() % 3 ? QStringLiteral("RIMESSA DIRETTA") : QStringLiteral("RI.BA. 60 GG DF"));
            w.set("LISTINO", 1 + int(m_rng() % 3));
            w.set("EMAIL", QStringLiteral("cliente%1@example.it").arg(i));
            w.end();
            m_customers.push_back(c);
            m_lastClientCode = std::max(m_lastClientCode, c.code);
        }
    }

    void suppliers()
    {
        Writer w(m_dati, QStringLiteral("FORNITOR"));
        for (int i = 1; i <= 100; ++i) {
            w.begin();
            w.set("NOME", QStringLiteral("Fornitore %1 S.p.A.").arg(i));
            w.set("CITTA", pick(m_rng, cities()));
            // Supplier codes follow straight on from the 3000 customers. The same base is written
            // into NUMFOR in articles() and documents(), so a change in the number of customers
            // must reach all of these places.
            w.set("CODICE", 3000 + i);
            w.set("PIVACF", QStringLiteral("%1").arg(20000000000LL + i * 7919, 11, 10, QLatin1Char('0')));
            w.end();
            m_lastClientCode = std::max(m_lastClientCode, 3000 + i);
        }
    }

    void articles()
    {
        const std::vector<const char *> things = {
            "VITE",       "BULLONE", "DADO",      "RONDELLA", "TASSELLO", "CHIODO",
            "CACCIAVITE", "PINZA",   "MARTELLO",  "NASTRO",   "COLLA",    "PENNELLO",
            "VERNICE",    "GUANTI",  "LAMPADINA", "CAVO",     "PRESA",    "INTERRUTTORE"};
        const std::vector<const char *> traits = {"INOX",    "ZINCATO", "OTTONE", "NERO", "BIANCO",
                                                  "ROSSO",   "PROF.",   "EXTRA",  "ECO",  "A TESTA SVASATA",
                                                  "ISOLATO", "3/8\"",   "PERÒ"};
        const std::vector<const char *> units = {"PZ", "PZ", "PZ", "CF", "MT", "KG", "LT"};
        const std::vector<const char *> cats = {"FERRAMENTA", "UTENSILI",  "ELETTRICO", "VERNICI",
                                                "GIARDINO",   "IDRAULICA", "SICUREZZA"};
        Writer w(m_dati, QStringLiteral("ARTICOLI"));
        for (int i = 1; i <= 20000; ++i) {
            Article a;
            a.code = i;
            a.codice = QString::number(i); // as the article card writes a new code
            // The base keeps 12 digits starting with 800, since the largest step, 20000 * 9973, is
            // under 200 million. Each article thus gets a barcode of its own.
            a.barcode = ean13(8000000000000LL / 10 + qint64(i) * 9973);
            // Wraps past 100000 without repeating, because 7 and 100000 have no common factor:
            // article 15000 gives 105000, hence A5000.
            a.codedue = QStringLiteral("A%1").arg(i * 7 % 100000);
            a.description = pick(m_rng, things) + QLatin1Char(' ') + pick(m_rng, traits) +
                            QStringLiteral(" %1X%2").arg(2 + m_rng() % 10).arg(10 + m_rng() % 90);
            a.misura = pick(m_rng, units);
            // Costs run from 0.50 to 20.49.
            a.cost = (50 + m_rng() % 2000) / 100.0;
            // A 60% markup rounded to the cent: a cost of 12.34 gives 1974.4, rounded to 1974, so
            // 19.74.
            a.price = std::round(a.cost * 160) / 100;
            // A few articles sell a lot: weights 1..64, skewed.
            a.weight = 1 << (m_rng() % 7);
            w.begin();
            w.set("CODICE", a.codice);
            w.set("CODEDUE", a.codedue);
            w.set("BARCODE", a.barcode);
            w.set("DESCRIZION", a.description);
            w.set("PREZZOACQ", a.cost);
            w.set("PREZZO1", a.price);
            w.set("PREZZO2", a.price * 0.95);
            w.set("PREZZO3", a.price * 0.9);
            // The same rate is built into documents() as 22, 1.22 and 0.22; they have to change
            // together.
            w.set("IVA", 22);
            w.set("CARICO", double(m_rng() % 500));
            w.set("CATEGORIA", pick(m_rng, cats));
            w.set("FORNITORE", QStringLiteral("Fornitore %1 S.p.A.").arg(1 + m_rng() % 100));
            w.set("NUMFOR", QString::number(3001 + m_rng() % 100));
            w.set("MISURA", a.misura);
            w.set("NUMREG", i);
            w.set("SCORTA", double(m_rng() % 20));
            w.end();
            // The index i - 1 is the place this article takes in m_articles by the push_back
            // below, so exactly one article must be added per turn.
            for (int k = 0; k < a.weight; ++k)
                m_popular.push_back(i - 1);
            m_articles.push_back(a);
            m_lastArticleCode = std::max(m_lastArticleCode, a.code);
        }
    }

    void documents(const QString &header, const QString &lineTable, const QString &tipo, int docs, int lines,
                   bool purchase)
    {
        Writer h(m_dati, header);
        Writer l(m_dati, lineTable);
        // Columns are resolved once here because the loop writes up to a million lines, and a
        // search by name for each of these values would be repeated every time. A column the line
        // table lacks stays null and is skipped.
        const db::FieldDef *fNumreg = l.field("NUMREG"), *fCodice = l.field("CODICE"),
                           *fBarcode = l.field("BARCODE"), *fCodedue = l.field("CODEDUE"),
                           *fDescr = l.field("DESCRIZION"), *fMisura = l.field("MISURA"),
                           *fQta = l.field("QUANTITA"), *fPrezzo = l.field("PREZZO"),
                           *fSconto = l.field("SCONTO"), *fIva = l.field("IVA"),
                           *fImporto = l.field("IMPORTO"), *fTipo = l.field("TIPO"),
                           *fAcq = l.field("PREZZOACQ"), *fPrezzoIva = l.field("PREZZOIVA"),
                           *fImportoIva = l.field("IMPORTIVA"), *fDataReg = l.field("DATAREG"),
                           *fNumcli = l.field("NUMCLI");
        const std::vector<int> counts = lineCounts(m_rng, docs, lines);
        const QDate first(2015, 1, 2);
        // 3651 days, the distance from the first to the last date.
        const int span = int(first.daysTo(QDate(2024, 12, 31)));
        int year = 0, numfat = 0;
        for (int i = 0; i < docs; ++i) {
            // Spreads the documents evenly and in date order. With 36,000 invoices about ten fall
            // on each day: number 0 is on 2 January 2015, number 10 on the 3rd. The division
            // rounds down, so the last invoice lands on 30 December 2024. The product is taken in
            // 64 bits.
            const QDate day = first.addDays(qint64(i) * span / docs);
            // NUMFAT starts again at 1 each year. This works because the dates never go back; year
            // begins at 0 so that the first document also passes here.
            if (day.year() != year) {
                year = day.year();
                numfat = 0;
            }
            ++numfat;
            const int numreg = purchase ? ++m_purchaseNumreg : ++m_salesNumreg;
            const Customer &c = m_customers[m_rng() % m_customers.size()];
            const QString dataText = day.toString(QStringLiteral("dd/MM/yyyy"));
            const QString myData = day.toString(QStringLiteral("yyyyMMdd"));
            // A few credit notes and deferred invoices among the invoices.
            QString docTipo = tipo;
            if (header == QLatin1String("VENDITE")) {
                // About one invoice in 36 becomes N and one in 36 S, roughly 1,000 each. The draw
                // is made for VENDITE alone; other tables keep the type they were given.
                const uint32_t r = m_rng() % 36;
                docTipo = r == 0 ? QStringLiteral("N") : (r == 1 ? QStringLiteral("S") : QStringLiteral("F"));
            }
            double imponibile = 0;
            for (int k = 0; k < counts[size_t(i)]; ++k) {
                const Article &a = m_articles[size_t(m_popular[m_rng() % m_popular.size()])];
                // One line in eight has a quantity in quarters, from 0.25 to 100; the others have
                // 1 to 12 whole pieces.
                const double qta = (m_rng() % 8 == 0) ? (1 + m_rng() % 400) / 4.0 : double(1 + m_rng() % 12);
                const double sconto = (m_rng() % 5 == 0) ? 10.0 : 0.0;
                // Purchases are valued at cost and sales at the first price, whatever LISTINO the
                // customer has.
                const double price = purchase ? a.cost : a.price;
                // Discount comes off before tax: 3 pieces at 10.00 less 10% make 27.00, and 32.94
                // in IMPORTIVA.
                const double importo = qta * price * (1 - sconto / 100);
                imponibile += importo;
                l.begin();
                l.number(fNumreg, numreg);
                l.number(fCodice, a.code);
                l.text(fBarcode, a.barcode);
                l.text(fCodedue, a.codedue);
                l.text(fDescr, a.description);
                l.text(fMisura, a.misura);
                l.number(fQta, qta);
                l.number(fPrezzo, price);
                // Without a discount the column stays blank instead of holding a zero.
                if (sconto != 0)
                    l.number(fSconto, sconto);
                l.number(fIva, 22);
                l.number(fImporto, importo);
                l.text(fTipo, docTipo);
                l.number(fAcq, a.cost);
                l.number(fPrezzoIva, price * 1.22);
                l.number(fImportoIva, importo * 1.22);
                l.text(fDataReg, dataText);
                l.text(fNumcli, QString::number(c.code));
                l.end();
            }
            // The header is written after its lines because its totals are the sum gathered while
            // writing them.
            const double imposta = imponibile * 0.22;
            h.begin();
            h.set("NUMREG", numreg);
            h.set("DATAFAT", dataText);
            h.set("DATA", dataText);
            h.set("NUMFAT", numfat);
            // Given as a number for BANCO and RICEVUTE and as text for the rest; set() still
            // converts it to suit the column.
            h.set("NUMERO", header == QLatin1String("BANCO") || header == QLatin1String("RICEVUTE")
                                ? QVariant(numfat)
                                : QVariant(QString::number(numfat)));
            h.set("TIPO", docTipo);
            h.set("MYDATA", myData);
            // Puts the year in front of the number so that later years sort higher: the seventh
            // document of 2015 gives 2015100007.
            h.set("NUMANNO", double(year) * 1000000 + 100000 + numfat);
            h.set("IMPONIBILE", imponibile);
            h.set("IMPOSTA", imposta);
            h.set("TOTALE", imponibile + imposta);
            // This is the number of lines, not the sum of their quantities.
            h.set("PEZZI", counts[size_t(i)]);
            // Counter sales carry no customer and no payment details, so for them the random draw
            // for the payment is not made either.
            if (header != QLatin1String("BANCO")) {
                if (purchase) {
                    // Suppliers are taken in turn, and both columns use the same i % 100 so that
                    // name and code agree: document 0 gets Fornitore 1 and 3001.
                    h.set("FORNITORE", QStringLiteral("Fornitore %1 S.p.A.").arg(1 + i % 100));
                    h.set("NUMFOR", QString::number(3001 + i % 100));
                } else {
                    h.set("CLIENTE", c.name);
                    h.set("ADDRESS", c.address);
                    h.set("INDIRIZZO", c.address.left(30));
                    h.set("CAP", c.cap);
                    h.set("CITTA", c.city);
                    h.set("PIVACF", c.piva);
                    h.set("PIVA", c.piva);
                    h.set("NUMCLI", header == QLatin1String("RICEVUTE") ? QVariant(c.code)
                                                                        : QVariant(QString::number(c.code)));
                    h.set("CASUALE", QStringLiteral("VENDITA"));
                }
                // One draw decides both PAGAMENTO and TP, which keeps the pair consistent; one
                // document in five is RB.
                const bool riba = m_rng() % 5 == 0;
                h.set("PAGAMENTO",
                      riba ? QStringLiteral("RI.BA. 60 GG DF") : QStringLiteral("RIMESSA DIRETTA"));
                h.set("TP", riba ? QStringLiteral("RB") : QStringLiteral("RD"));
                h.set("DATASCA1", dataText);
                h.set("PRATA1", imponibile + imposta);
                // Documents dated before 2024 are written as paid and those of 2024 as open, so
                // the archive holds both. The whole total sits in a single instalment dated the
                // same day as the document.
                h.set("SRATA1", day.year() < 2024);
                h.set("PAGATO", day.year() < 2024);
            }
            h.end();
        }
    }
};

} // namespace detail

// The DATI folder of the archive, generated first when it is missing or stale. A folder that
// holds a DATI without our marker is never touched.
inline QString ensureArchive(bool verbose = true)
{
    const QString root = archiveFolder();
    const QString dati = root + QStringLiteral("/DATI");
    const QString marker = root + QStringLiteral("/zest-bench-archive.txt");
    QFile m(marker);
    if (m.open(QIODevice::ReadOnly)) {
        // A marker with any other content, an older version or "incomplete", proves that the
        // folder came from this generator, so the code goes on to clear and rebuild it.
        if (m.readAll().trimmed() == kArchiveVersion)
            return dati;
        m.close();
    } else if (QDir(dati).exists()) {
        throw std::runtime_error(dati.toStdString() +
                                 " exists and was not made by this generator; remove it or set "
                                 "ZEST_BENCH_ARCHIVE to another folder");
    }
    // Reached only when our marker was found or there is no DATI folder, which is what keeps a
    // stranger's tables from being deleted here.
    QDir(dati).removeRecursively();
    if (!QDir().mkpath(root))
        throw std::runtime_error("cannot make " + root.toStdString());
    {
        // Written before any table, and closed at the end of this block. If the run is cut short,
        // the next call finds "incomplete" and starts over; without the marker it would take the
        // half-made DATI for someone else's and throw.
        QFile w(marker);
        if (!w.open(QIODevice::WriteOnly | QIODevice::Truncate) || w.write("incomplete\n") < 0)
            throw std::runtime_error("cannot write " + marker.toStdString());
    }
    if (verbose)
        std::printf("Generating the benchmark archive in %s ...\n", qPrintable(root));
    QElapsedTimer timer;
    timer.start();
#ifdef ZEST_MAKETABLES
    // Waits for the program to end. A failure to start and a crash come back as negative values,
    // so testing for anything but 0 covers them too. In a build without ZEST_MAKETABLES the tables
    // are created from the catalogue as they are first opened.
    const int rc =
        QProcess::execute(QStringLiteral(ZEST_MAKETABLES), {dati, QStringLiteral(ZEST_SOURCE_DIR "/data")});
    if (rc != 0)
        throw std::runtime_error("maketables failed");
#endif
    // Succeeds as well when the folder is already there.
    if (!QDir().mkpath(dati))
        throw std::runtime_error("cannot make " + dati.toStdString());
    detail::Generator(dati).run(verbose);
    generaAcquisti(dati, verbose);
    // Runs after both generators so that keys added by either are compared with the counters, and
    // before the marker so that a mismatch leaves the archive incomplete.
    detail::checkCounters(dati);
    QFile w(marker);
    // The last step: any exception before this point leaves "incomplete" in the marker, and the
    // archive is built again next time. The flush brings out write errors that buffering would
    // hide.
    if (!w.open(QIODevice::WriteOnly | QIODevice::Truncate) || w.write(kArchiveVersion) < 0 || !w.flush())
        throw std::runtime_error("cannot write " + marker.toStdString());
    if (verbose)
        std::printf("Archive ready in %.1f s.\n", timer.elapsed() / 1000.0);
    return dati;
}

} // namespace bench
