#pragma once

// The small SQL the program uses:
//   SELECT * FROM t [WHERE cond] [ORDER BY col [DESC], ...]   -> a read-only result cursor
//   UPDATE t SET col = value, ... [WHERE cond]                -> rows changed
//   ALTER TABLE "x.dbf" ADD col TYPE[(w[,d])], ADD ...        -> rewrites the file
//   CREATE INDEX name ON "x.dbf" (col)                        -> a one-column tag
// Values from data come as bound parameters (:name); a literal in the text is for constants.
// cond: comparisons (= <> < <= > >=) of a column with a literal or parameter, AND, OR, NOT,
// parentheses, a bare logical column.

#include "Table.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

class Query {
public:
    explicit Query(Database *db = nullptr);
    ~Query();

    void setDatabase(Database *db);
    // The statement text, as lines the way the forms add them; joined with a blank.
    // clear() and setSql() also forget the bound values.
    void clear();
    void add(const QString &line);
    void setSql(const QString &text);
    QString sql() const;
    void bind(const QString &name, const QVariant &value); // ":name" in the text

    // Runs UPDATE/ALTER/CREATE INDEX; returns rows changed (UPDATE) or 0. DbError on a parse
    // error (with the position), an unknown table or column.
    int exec();

    // Runs a SELECT: `result` is opened read-only on the rows chosen, in the order asked.
    // Navigation and field access as on any cursor; editing it throws DbError.
    void open(Table &result);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace db
