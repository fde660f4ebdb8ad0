#pragma once

// Typed record filters. Screens build them from column, operator and value; typed text is a
// value, never part of an expression, so a quote stays a quote.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {

class DbfFile;
struct FieldDef;

class Filter {
public:
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

    Filter(); // accepts every row
    static Filter compare(const QString &column, Op op, const QVariant &value);
    static Filter eq(const QString &column, const QVariant &value) { return compare(column, Op::Eq, value); }
    static Filter ne(const QString &column, const QVariant &value) { return compare(column, Op::Ne, value); }
    static Filter lt(const QString &column, const QVariant &value) { return compare(column, Op::Lt, value); }
    static Filter le(const QString &column, const QVariant &value) { return compare(column, Op::Le, value); }
    static Filter gt(const QString &column, const QVariant &value) { return compare(column, Op::Gt, value); }
    static Filter ge(const QString &column, const QVariant &value) { return compare(column, Op::Ge, value); }
    // column >= lo AND column <= hi
    static Filter between(const QString &column, const QVariant &lo, const QVariant &hi);
    // The screens' prefix search: every value that starts with `text` (accented next letters
    // included); an empty text accepts every row.
    static Filter prefix(const QString &column, const QString &text);
    // A bare logical column.
    static Filter isTrue(const QString &column);
    static Filter none(); // accepts no row

    Filter operator&&(const Filter &other) const;
    Filter operator||(const Filter &other) const;
    Filter operator!() const;

    bool isEmpty() const; // accepts every row

    // Evaluation against one record of `file`. Text compares as code-page bytes with trailing
    // blanks ignored (letter case ignored when `caseInsensitive`); a text column against a number,
    // or a numeric column against digits, compares by value. Unknown column -> DbError.
    // matches() resolves the columns at each call; to test many rows, make an Evaluator once.
    struct Node;
    bool matches(const DbfFile &file, const char *record, bool caseInsensitive) const;

    // A filter bound to one file: columns resolved and values converted once.
    // Throws DbError naming the table and the column when a column is unknown or cannot be
    // compared with its value.
    class Evaluator {
    public:
        Evaluator(const Filter &filter, const DbfFile &file, bool caseInsensitive);
        ~Evaluator();
        Evaluator(Evaluator &&) noexcept;
        Evaluator &operator=(Evaluator &&) noexcept;
        bool matches(const char *record) const;

        // A top-level `column = value` conjunct: every row the filter accepts holds this value.
        // `key` is the value as groupKey() gives it for a row that equals it.
        struct EqTerm {
            int field = -1; // column index in the file
            int mode = 0;
            QByteArray key;
        };
        std::vector<EqTerm> eqTerms() const;
        enum class KeyKind { None, Key, Any };
        // The value of `record`'s column as an `=` of `mode` reads it: two rows equal the same
        // values exactly when their keys are equal. None: the row equals no value; Any: every one.
        static KeyKind groupKey(const FieldDef &field, int mode, const char *record, QByteArray &key);

        struct Compiled;

    private:
        std::unique_ptr<Compiled> m_root;
    };

    std::shared_ptr<const Node> root() const { return m_root; }

private:
    explicit Filter(std::shared_ptr<const Node> root) : m_root(std::move(root)) {}
    std::shared_ptr<const Node> m_root;
};

} // namespace db
