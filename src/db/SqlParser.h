#pragma once

// Parse tree of the small SQL that Query runs. Knows nothing of tables: Query checks names
// against the files and turns conditions into filters.

#include "DbError.h"
#include "Dbf.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace db::sql {

// A statement that does not parse. `position` is 1-based, in characters of the statement text.
class ParseError : public DbError {
  public:
    ParseError(int position, const QString &what);
    int position() const { return m_position; }
    const QString &reason() const { return m_reason; }

  private:
    int m_position;
    QString m_reason;
};

// A literal written in the text or a bound parameter (":name", looked up upper case).
struct Operand {
    bool isParam = false;
    QString param;    // upper case, without the colon
    QVariant literal; // QString, qlonglong or double
    int position = 0;
};

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

struct Condition {
    enum class Kind { Compare, IsTrue, And, Or, Not };
    Kind kind = Kind::Compare;
    QString column; // Compare, IsTrue: upper case, qualifier dropped
    int position = 0;
    CompareOp op = CompareOp::Eq;
    Operand value;
    std::shared_ptr<const Condition> left, right; // And, Or: both; Not: left
};
using ConditionPtr = std::shared_ptr<const Condition>;

struct OrderItem {
    QString column;
    bool descending = false;
    int position = 0;
};

struct Assignment {
    QString column;
    Operand value;
    int position = 0;
};

struct Statement {
    enum class Kind { Select, Update, AlterTable, CreateIndex };
    Kind kind = Kind::Select;
    QString table; // as written, without quotes ("CONFIG.dbf", "Vendite")
    int tablePosition = 0;
    ConditionPtr where;                  // Select, Update; null = every row
    std::vector<OrderItem> orderBy;      // Select
    std::vector<Assignment> assignments; // Update
    std::vector<FieldDef> newColumns;    // AlterTable (offsets unset)
    std::vector<int> newColumnPositions;
    QString indexName;   // CreateIndex, upper case
    QString indexColumn; // CreateIndex, upper case
    int indexColumnPosition = 0;
};

// Throws ParseError.
Statement parse(const QString &text);

// Every parameter a statement names (upper case, each once, in order of appearance).
QStringList parameters(const Statement &s);

} // namespace db::sql
