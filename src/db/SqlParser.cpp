/*
 * Turns the text of one SQL statement into a Statement: SELECT *, UPDATE, ALTER TABLE ... ADD or
 * CREATE INDEX. The text is first cut whole into tokens, so a bad character or an unclosed quote
 * anywhere fails before any grammar is looked at. A recursive-descent parser then reads the tokens
 * left to right with a single position that never moves back. Errors leave as ParseError with a
 * 1-based position in the text. Nothing here opens a table: whether columns exist or types fit is
 * not checked. The names of the parameters are gathered afterwards from the finished Statement.
 */
#include "SqlParser.h"

#include <QSet>

namespace db::sql {

// `position` counts from 1 and is kept beside the message together with the bare reason. The
// reason goes in with the last arg(), so a "%1" inside quoted user text is not taken for a
// placeholder.
ParseError::ParseError(int position, const QString &reason)
    : DbError(QStringLiteral("Errore nell'istruzione SQL alla posizione %1: %2.").arg(position).arg(reason)),
      m_position(position), m_reason(reason)
{
}

namespace {

// The kind, not the text, separates a keyword from data: "FROM" in double quotes is a QuotedName
// and never matches a keyword.
struct Token {
    enum class Kind { Word, QuotedName, Text, Number, Param, Symbol, End };
    Kind kind = Kind::End;
    QString text; // Word: as written; QuotedName, Text: unquoted; Symbol: the symbol
    int pos = 0;  // 0-based
};

// ASCII letters only: a name with an accented letter has to be written in double quotes, otherwise
// that letter is refused as a character.
bool isWordStart(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    return isWordStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The list always closes with an End token, even for empty text; peek() relies on there being at
// least one. Spaces leave no token, they only separate.
std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (isWordStart(c)) {
            int j = i + 1;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            t.kind = Token::Kind::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (isDigit(c)) {
            int j = i + 1;
            while (j < n && isDigit(s.at(j)))
                ++j;
            // The point belongs to the number only when a digit follows: "1.5" is one token, while
            // "1." gives the number 1 and then the symbol ".".
            if (j + 1 < n && s.at(j) == QLatin1Char('.') && isDigit(s.at(j + 1))) {
                j += 2;
                while (j < n && isDigit(s.at(j)))
                    ++j;
            }
            // A letter right after the digits is an error, not the start of a new word: "12abc" is
            // refused at position 3.
            if (j < n && isWordStart(s.at(j)))
                throw ParseError(j + 1, QStringLiteral("numero non valido"));
            t.kind = Token::Kind::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // 'text' and "name"; the quote itself is written twice inside.
            QString v;
            int j = i + 1;
            // A doubled quote adds one quote and goes on, a single one closes: 'l''ora' gives
            // l'ora, and '' gives an empty text. Running off the end is reported at the opening
            // quote, where the mistake can be found.
            for (;;) {
                if (j >= n)
                    throw ParseError(i + 1, c == QLatin1Char('\'') ? QStringLiteral("testo non chiuso")
                                                                   : QStringLiteral("nome non chiuso"));
                if (s.at(j) == c) {
                    if (j + 1 < n && s.at(j + 1) == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                v += s.at(j++);
            }
            t.kind = c == QLatin1Char('\'') ? Token::Kind::Text : Token::Kind::QuotedName;
            t.text = v;
            i = j;
        } else if (c == QLatin1Char(':')) {
            int j = i + 1;
            if (j >= n || !isWordStart(s.at(j)))
                throw ParseError(i + 1, QStringLiteral("nome del parametro mancante dopo «:»"));
            while (j < n && isWordChar(s.at(j)))
                ++j;
            t.kind = Token::Kind::Param;
            // Without the colon and in capitals, so :da and :DA are one parameter; values have to
            // be matched to the capital form.
            t.text = s.mid(i + 1, j - i - 1).toUpper();
            i = j;
        } else {
            // Tried before the single characters, otherwise "<=" would come out as "<" and "=" and
            // no comparison would accept it.
            static const char *const two[] = {"<>", "<=", ">=", "!="};
            t.kind = Token::Kind::Symbol;
            for (const char *sym : two) {
                if (i + 1 < n && s.at(i) == QLatin1Char(sym[0]) && s.at(i + 1) == QLatin1Char(sym[1])) {
                    t.text = QString::fromLatin1(sym, 2);
                    break;
                }
            }
            // No pair matched, so one character is taken. "!" is missing from the list because it
            // only counts as part of "!=". The minus stays a symbol of its own; operand() joins it
            // to the number.
            if (t.text.isEmpty()) {
                if (!QStringLiteral("()*,=<>.;-").contains(c))
                    throw ParseError(i + 1, QStringLiteral("carattere non ammesso «%1»").arg(c));
                t.text = c;
            }
            i += t.text.size();
        }
        out.push_back(t);
    }
    // Its position is one past the last character, so an error for a missing piece points just
    // behind the text.
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

// Words that can't be bare names. The column types (DATE, NUMERIC and so on) and DBF are not among
// them, so a column may be called DATE without quotes.
const QSet<QString> &reserved()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),  QStringLiteral("WHERE"), QStringLiteral("ORDER"),
        QStringLiteral("BY"),     QStringLiteral("ASC"),   QStringLiteral("DESC"),  QStringLiteral("UPDATE"),
        QStringLiteral("SET"),    QStringLiteral("ALTER"), QStringLiteral("TABLE"), QStringLiteral("ADD"),
        QStringLiteral("CREATE"), QStringLiteral("INDEX"), QStringLiteral("ON"),    QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),
    };
    return words;
}

// A table name as the folder knows it: the bare name with or without ".dbf", nothing of a path.
QString baseName(const QString &table)
{
    // "Vendite.dbf" and "vendite" both give VENDITE, which is what makes them comparable. ".dbf"
    // alone gives an empty string, refused by table().
    QString t = table.toUpper();
    if (t.endsWith(QLatin1String(".DBF")))
        t.chop(4);
    return t;
}

// One method per grammar rule, each starting at the first token of its rule and leaving the
// position just behind the last. An instance serves for one statement, since the position is never
// set back.
class Parser {
  public:
    explicit Parser(const QString &text) : m_tokens(tokenize(text)) {}

    Statement statement()
    {
        Statement s;
        // Only looked at here: the method chosen takes the keyword itself.
        const Token &t = peek();
        if (isKeyword(t, "SELECT"))
            select(s);
        else if (isKeyword(t, "UPDATE"))
            update(s);
        else if (isKeyword(t, "ALTER"))
            alter(s);
        else if (isKeyword(t, "CREATE"))
            createIndex(s);
        else
            fail(t, QStringLiteral("attesa SELECT, UPDATE, ALTER TABLE o CREATE INDEX"));
        // One closing semicolon is optional; a second one, or a further statement, fails at the
        // check for the end.
        acceptSymbol(";");
        if (peek().kind != Token::Kind::End)
            fail(peek(), QStringLiteral("attesa la fine dell'istruzione"));
        return s;
    }

  private:
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    // Set by table() and read by column(), so every rule must read its table before its first
    // column.
    QString m_table; // base name, for column qualifiers

    const Token &peek(size_t ahead = 0) const
    {
        // Looking past the end gives the End token again, so callers need no bounds check.
        return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)];
    }
    // Never steps over End. The reference stays good after the step because the token list doesn't
    // change once built.
    const Token &take()
    {
        const Token &t = peek();
        if (m_at + 1 < m_tokens.size())
            ++m_at;
        return t;
    }

    static QString describe(const Token &t)
    {
        switch (t.kind) {
        case Token::Kind::End:
            return QStringLiteral("la fine del testo");
        case Token::Kind::Text:
            return QStringLiteral("'%1'").arg(t.text);
        case Token::Kind::QuotedName:
            return QStringLiteral("\"%1\"").arg(t.text);
        case Token::Kind::Param:
            return QStringLiteral(":%1").arg(t.text);
        default:
            return QStringLiteral("«%1»").arg(t.text);
        }
    }

    // Token positions count from 0, reported ones from 1; the shift is made here and wherever a
    // position is stored in the Statement.
    [[noreturn]] static void fail(const Token &t, const QString &expected)
    {
        throw ParseError(t.pos + 1, QStringLiteral("%1 invece di %2").arg(expected, describe(t)));
    }

    static bool isKeyword(const Token &t, const char *word)
    {
        return t.kind == Token::Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    static bool isSymbol(const Token &t, const char *sym)
    {
        return t.kind == Token::Kind::Symbol && t.text == QLatin1String(sym);
    }

    bool acceptKeyword(const char *word)
    {
        if (!isKeyword(peek(), word))
            return false;
        take();
        return true;
    }
    void expectKeyword(const char *word)
    {
        if (!acceptKeyword(word))
            fail(peek(), QStringLiteral("atteso %1").arg(QLatin1String(word)));
    }
    bool acceptSymbol(const char *sym)
    {
        if (!isSymbol(peek(), sym))
            return false;
        take();
        return true;
    }
    void expectSymbol(const char *sym)
    {
        if (!acceptSymbol(sym))
            fail(peek(), QStringLiteral("atteso «%1»").arg(QLatin1String(sym)));
    }

    // A plain name: a word that is not a keyword, or a name in double quotes.
    bool isName(const Token &t) const
    {
        return (t.kind == Token::Kind::Word && !reserved().contains(t.text.toUpper())) ||
               (t.kind == Token::Kind::QuotedName && !t.text.isEmpty());
    }

    QString name(const QString &what)
    {
        if (!isName(peek()))
            fail(peek(), QStringLiteral("atteso %1").arg(what));
        return take().text;
    }

    void table(Statement &s)
    {
        // Position and first token are noted before name() moves on; the first token's kind is
        // still needed for the ".dbf" test.
        s.tablePosition = peek().pos + 1;
        const Token &first = peek();
        QString t = name(QStringLiteral("il nome di una tabella"));
        // Bare "Vendite.dbf".
        if (first.kind == Token::Kind::Word && isSymbol(peek(), ".") && isKeyword(peek(1), "DBF")) {
            take();
            t += QLatin1Char('.') + take().text;
        }
        // Only a quoted name can bring these characters in, as a bare word holds just letters,
        // digits and underscores.
        static const QString forbidden = QStringLiteral("/\\:*?<>|");
        for (QChar c : t) {
            if (forbidden.contains(c) || c.unicode() < 0x20)
                throw ParseError(s.tablePosition, QStringLiteral("nome di tabella non valido \"%1\"").arg(t));
        }
        if (baseName(t).isEmpty())
            throw ParseError(s.tablePosition, QStringLiteral("nome di tabella non valido \"%1\"").arg(t));
        // The Statement keeps the name as written, with any extension; only the copy for comparing
        // qualifiers is reduced.
        s.table = t;
        m_table = baseName(t);
    }

    // col or table.col; the qualifier must be the statement's table.
    QString column(int &position)
    {
        // With a qualifier the position moves on to the column itself: in "Vendite.TOTALE" a later
        // error about the column points at TOTALE, one about the qualifier at Vendite.
        position = peek().pos + 1;
        QString c = name(QStringLiteral("il nome di una colonna"));
        if (isSymbol(peek(), ".")) {
            take();
            if (baseName(c) != m_table)
                throw ParseError(position, QStringLiteral("la tabella «%1» non è nell'istruzione").arg(c));
            position = peek().pos + 1;
            c = name(QStringLiteral("il nome di una colonna"));
        }
        return c.toUpper();
    }

    // A parameter, a text or a number with an optional minus. Columns are not accepted, so a
    // condition can't compare two columns, and a minus before a parameter or a text fails.
    Operand operand()
    {
        Operand o;
        o.position = peek().pos + 1;
        const Token &t = peek();
        if (t.kind == Token::Kind::Param) {
            o.isParam = true;
            o.param = take().text;
            return o;
        }
        if (t.kind == Token::Kind::Text) {
            o.literal = take().text;
            return o;
        }
        const bool negative = acceptSymbol("-");
        if (peek().kind != Token::Kind::Number)
            fail(peek(), QStringLiteral("atteso un valore"));
        // The sign is joined before converting, so the lowest 64-bit integer, whose digits alone
        // would overflow, still converts exactly.
        const QString digits = (negative ? QStringLiteral("-") : QString()) + take().text;
        if (digits.contains(QLatin1Char('.'))) {
            o.literal = digits.toDouble();
        } else {
            // A whole number too large for 64 bits becomes a double instead of an error, at the
            // price of exact digits.
            bool ok = false;
            const qlonglong v = digits.toLongLong(&ok);
            o.literal = ok ? QVariant(v) : QVariant(digits.toDouble());
        }
        return o;
    }

    // Both limits are included. A negative number already fails as "not a whole number", because
    // its minus is a separate symbol; digits too long for an int count as out of range.
    int integer(int low, int high, const QString &what)
    {
        const Token &t = peek();
        if (t.kind != Token::Kind::Number || t.text.contains(QLatin1Char('.')))
            fail(t, QStringLiteral("atteso un numero intero"));
        bool ok = false;
        const int v = t.text.toInt(&ok);
        if (!ok || v < low || v > high)
            throw ParseError(t.pos + 1,
                             QStringLiteral("%1 fuori dai limiti (%2-%3)").arg(what).arg(low).arg(high));
        take();
        return v;
    }

    // OR binds loosest, so it is the entry point for a whole condition: A OR B AND C becomes Or(A,
    // And(B, C)).
    ConditionPtr orExpr()
    {
        ConditionPtr left = andExpr();
        while (isKeyword(peek(), "OR")) {
            const int pos = take().pos + 1;
            auto c = std::make_shared<Condition>();
            c->kind = Condition::Kind::Or;
            c->position = pos;
            c->left = left;
            c->right = andExpr();
            // What has been read so far becomes the left side of the next node: A OR B OR C is
            // Or(Or(A, B), C).
            left = c;
        }
        return left;
    }

    ConditionPtr andExpr()
    {
        ConditionPtr left = notExpr();
        while (isKeyword(peek(), "AND")) {
            const int pos = take().pos + 1;
            auto c = std::make_shared<Condition>();
            c->kind = Condition::Kind::And;
            c->position = pos;
            c->left = left;
            c->right = notExpr();
            left = c;
        }
        return left;
    }

    // NOT binds tighter than AND: NOT A = 1 AND B negates only the comparison. Calling itself
    // allows NOT NOT A. The right side stays null.
    ConditionPtr notExpr()
    {
        if (isKeyword(peek(), "NOT")) {
            auto c = std::make_shared<Condition>();
            c->kind = Condition::Kind::Not;
            c->position = take().pos + 1;
            c->left = notExpr();
            return c;
        }
        return primary();
    }

    ConditionPtr primary()
    {
        // Parentheses leave no node of their own; they show only in the shape of the tree.
        if (acceptSymbol("(")) {
            ConditionPtr inner = orExpr();
            expectSymbol(")");
            return inner;
        }
        auto c = std::make_shared<Condition>();
        // The column comes first: "5 = A" is refused because a number is no name.
        c->column = column(c->position);
        static const std::pair<const char *, CompareOp> ops[] = {
            {"=", CompareOp::Eq},  {"<>", CompareOp::Ne}, {"!=", CompareOp::Ne}, {"<", CompareOp::Lt},
            {"<=", CompareOp::Le}, {">", CompareOp::Gt},  {">=", CompareOp::Ge},
        };
        // The order of the list doesn't matter, since the tokenizer has already made "<=" a single
        // symbol.
        for (const auto &[sym, op] : ops) {
            if (acceptSymbol(sym)) {
                c->kind = Condition::Kind::Compare;
                c->op = op;
                c->value = operand();
                return c;
            }
        }
        c->kind = Condition::Kind::IsTrue; // a bare logical column
        return c;
    }

    void whereClause(Statement &s)
    {
        if (acceptKeyword("WHERE"))
            s.where = orExpr();
    }

    void select(Statement &s)
    {
        s.kind = Statement::Kind::Select;
        take();
        expectSymbol("*");
        expectKeyword("FROM");
        table(s);
        whereClause(s);
        if (acceptKeyword("ORDER")) {
            expectKeyword("BY");
            do {
                OrderItem item;
                item.column = column(item.position);
                if (acceptKeyword("DESC"))
                    item.descending = true;
                else
                    acceptKeyword("ASC");
                s.orderBy.push_back(item);
            } while (acceptSymbol(","));
        }
    }

    void update(Statement &s)
    {
        s.kind = Statement::Kind::Update;
        take();
        table(s);
        expectKeyword("SET");
        do {
            Assignment a;
            a.column = column(a.position);
            // Names are in capitals by now, so Totale and TOTALE clash; the error points at the
            // second one.
            for (const Assignment &other : s.assignments) {
                if (other.column == a.column)
                    throw ParseError(a.position,
                                     QStringLiteral("colonna %1 assegnata due volte").arg(a.column));
            }
            expectSymbol("=");
            a.value = operand();
            s.assignments.push_back(a);
        } while (acceptSymbol(","));
        whereClause(s);
    }

    void alter(Statement &s)
    {
        s.kind = Statement::Kind::AlterTable;
        take();
        expectKeyword("TABLE");
        table(s);
        // ADD is repeated after each comma: ALTER TABLE T ADD A DATE, ADD B BOOLEAN.
        do {
            expectKeyword("ADD");
            const int pos = peek().pos + 1;
            FieldDef f;
            f.name = name(QStringLiteral("il nome della nuova colonna")).toUpper();
            // Checked again although name() accepted it, because a quoted name may hold anything.
            // name() refuses an empty one, so there is a first character to test.
            bool valid = f.name.size() <= 10 && isWordStart(f.name.at(0));
            for (QChar c : f.name)
                valid = valid && isWordChar(c);
            if (!valid)
                throw ParseError(pos,
                                 QStringLiteral("nome di colonna non valido \"%1\" (lettere, cifre e _, al "
                                                "massimo 10)")
                                     .arg(f.name));
            // Compares only the columns of this statement; a clash with one the table already has
            // is not noticed here.
            for (const FieldDef &other : s.newColumns) {
                if (other.name == f.name)
                    throw ParseError(pos, QStringLiteral("colonna %1 aggiunta due volte").arg(f.name));
            }
            columnType(f);
            s.newColumns.push_back(f);
            // Runs parallel to newColumns: the same index in both lists belongs to the same
            // column.
            s.newColumnPositions.push_back(pos);
        } while (acceptSymbol(","));
    }

    void columnType(FieldDef &f)
    {
        const Token &t = peek();
        if (acceptKeyword("CHARACTER") || acceptKeyword("CHAR")) {
            f.type = FieldType::Character;
            expectSymbol("(");
            f.width = integer(1, 254, QStringLiteral("larghezza"));
            expectSymbol(")");
        } else if (acceptKeyword("NUMERIC")) {
            f.type = FieldType::Numeric;
            expectSymbol("(");
            f.width = integer(1, 20, QStringLiteral("larghezza"));
            // Decimals are optional. NUMERIC(4,2) fits, as 9.99 takes four characters;
            // NUMERIC(3,2) is refused because 2 is more than 3 - 2.
            if (acceptSymbol(",")) {
                // Kept because integer() moves past the number, and the error should point at the
                // decimals.
                const Token &d = peek();
                f.decimals = integer(0, 18, QStringLiteral("decimali"));
                // Room for the point and a digit before it.
                if (f.decimals > 0 && f.decimals > f.width - 2)
                    throw ParseError(d.pos + 1,
                                     QStringLiteral("troppi decimali per la larghezza %1").arg(f.width));
            }
            expectSymbol(")");
        } else if (acceptKeyword("BOOLEAN")) {
            f.type = FieldType::Logical;
            f.width = 1;
        } else if (acceptKeyword("DATE")) {
            f.type = FieldType::Date;
            f.width = 8;
        } else {
            fail(t, QStringLiteral("atteso il tipo della colonna (CHARACTER, NUMERIC, BOOLEAN, DATE)"));
        }
    }

    void createIndex(Statement &s)
    {
        s.kind = Statement::Kind::CreateIndex;
        take();
        expectKeyword("INDEX");
        s.indexName = name(QStringLiteral("il nome dell'indice")).toUpper();
        expectKeyword("ON");
        // Before the column, whose qualifier is checked against this table.
        table(s);
        expectSymbol("(");
        s.indexColumn = column(s.indexColumnPosition);
        expectSymbol(")");
    }
};

// Walks left before right, so names come in the order of the text, each once. Only a Compare node
// carries a value; null sides end the walk.
void collect(const ConditionPtr &c, QStringList &out)
{
    if (!c)
        return;
    if (c->kind == Condition::Kind::Compare && c->value.isParam && !out.contains(c->value.param))
        out << c->value.param;
    collect(c->left, out);
    collect(c->right, out);
}

} // namespace

// Throws ParseError at the first mistake, so a Statement that comes back was read to its end.
Statement parse(const QString &text)
{
    return Parser(text).statement();
}

QStringList parameters(const Statement &s)
{
    QStringList out;
    // SET stands before WHERE in an UPDATE, so going through the assignments first keeps the order
    // of the text. A name used in both is listed once.
    for (const Assignment &a : s.assignments) {
        if (a.value.isParam && !out.contains(a.value.param))
            out << a.value.param;
    }
    collect(s.where, out);
    return out;
}

} // namespace db::sql
