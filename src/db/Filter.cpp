// Typed filters: a tree of comparisons, bound to a file's columns once per pass.
#include "Filter.h"
#include "Dbf.h"
#include "NumberText.h"
#include "Values.h"

#include <QDate>

#include <cmath>
#include <cstring>
#include <vector>

namespace db {

// Which fields matter depends on `kind`: Compare uses column, op and value; Prefix column and
// value; IsTrue the column alone; And and Or both children; Not only `a`. Nodes are const once
// made, so combined filters share subtrees instead of copying them.
struct Filter::Node {
    enum class Kind { All, None, Compare, Prefix, IsTrue, And, Or, Not };
    Kind kind = Kind::All;
    QString column;
    Op op = Op::Eq;
    QVariant value;
    std::shared_ptr<const Node> a, b;
};

namespace {

std::shared_ptr<const Filter::Node> makeNode(Filter::Node n)
{
    return std::make_shared<const Filter::Node>(std::move(n));
}

// `c` is a three-way result, negative when the cell sorts before the value. Cell 3 against value 5
// gives -1, so Ne, Lt and Le hold.
bool apply(Filter::Op op, int c)
{
    switch (op) {
    case Filter::Op::Eq:
        return c == 0;
    case Filter::Op::Ne:
        return c != 0;
    case Filter::Op::Lt:
        return c < 0;
    case Filter::Op::Le:
        return c <= 0;
    case Filter::Op::Gt:
        return c > 0;
    case Filter::Op::Ge:
        return c >= 0;
    }
    return false;
}

} // namespace

Filter::Filter() = default;

Filter Filter::compare(const QString &column, Op op, const QVariant &value)
{
    Node n;
    n.kind = Node::Kind::Compare;
    n.column = column;
    n.op = op;
    n.value = value;
    return Filter(makeNode(std::move(n)));
}

Filter Filter::between(const QString &column, const QVariant &lo, const QVariant &hi)
{
    return ge(column, lo) && le(column, hi);
}

Filter Filter::prefix(const QString &column, const QString &text)
{
    // An empty text still makes a Prefix node, so isEmpty() is false for it and its column is
    // still looked up when the filter is bound.
    Node n;
    n.kind = Node::Kind::Prefix;
    n.column = column;
    n.value = text;
    return Filter(makeNode(std::move(n)));
}

Filter Filter::isTrue(const QString &column)
{
    Node n;
    n.kind = Node::Kind::IsTrue;
    n.column = column;
    return Filter(makeNode(std::move(n)));
}

Filter Filter::none()
{
    Node n;
    n.kind = Node::Kind::None;
    return Filter(makeNode(std::move(n)));
}

Filter Filter::operator&&(const Filter &other) const
{
    // An empty side adds no condition, so the other is returned as it is. As `||` and `!` also
    // return early on empty operands, these operators never give a node a null child.
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    Node n;
    n.kind = Node::Kind::And;
    n.a = m_root;
    n.b = other.m_root;
    return Filter(makeNode(std::move(n)));
}

Filter Filter::operator||(const Filter &other) const
{
    if (isEmpty() || other.isEmpty())
        return Filter();
    Node n;
    n.kind = Node::Kind::Or;
    n.a = m_root;
    n.b = other.m_root;
    return Filter(makeNode(std::move(n)));
}

// Negating none() gives a Not node that accepts every row, yet isEmpty() is false for it: that
// test looks only at the root's kind.
Filter Filter::operator!() const
{
    if (isEmpty())
        return none();
    Node n;
    n.kind = Node::Kind::Not;
    n.a = m_root;
    return Filter(makeNode(std::move(n)));
}

bool Filter::isEmpty() const
{
    return !m_root || m_root->kind == Node::Kind::All;
}

bool Filter::matches(const DbfFile &file, const char *record, bool caseInsensitive) const
{
    return Evaluator(*this, file, caseInsensitive).matches(record);
}

// ---------------------------------------------------------------------------------------------

struct Filter::Evaluator::Compiled {
    // compile() picks the mode from the column's type and the value's, so eval() never touches a
    // QVariant. Number and TextAsNumber differ on blank cells.
    enum class Mode { All, None, Text, Prefix, Number, TextAsNumber, Logical, IsTrue, And, Or, Not };
    Mode mode = Mode::All;
    Op op = Op::Eq;
    FieldDef field;
    // Stays -1 on nodes that name no column; collectEq() relies on this to skip them.
    int index = -1;
    QByteArray text; // code-page bytes, trailing blanks cut (folded when case is ignored)
    double number = 0;
    bool fold = false;
    const Compiled *a = nullptr, *b = nullptr; // in the root's pool
    // The root holds every node under it, made in one allocation: a filter is bound at each
    // change of an archive's choices.
    std::vector<Compiled> pool;

    bool eval(const char *record) const
    {
        switch (mode) {
        case Mode::All:
            return true;
        case Mode::None:
            return false;
        case Mode::And:
            return a->eval(record) && b->eval(record);
        case Mode::Or:
            return a->eval(record) || b->eval(record);
        case Mode::Not:
            // Not is no mirror of the operators when a cell reads as no number: `<` 5 refuses such
            // a cell, so its negation accepts it, while `>=` 5 refuses it too.
            return !a->eval(record);
        case Mode::IsTrue:
            return cell::logical(record, field);
        case Mode::Logical: {
            // False counts as 0 and true as 1: a false cell against true gives 0 - 1 = -1, so Lt
            // holds and Eq does not.
            const int v = cell::logical(record, field) ? 1 : 0;
            return apply(op, v - int(number));
        }
        case Mode::Number: {
            double v = 0;
            // A cell that reads as no number ("nan", stray text) equals nothing; blank reads 0.
            if (!numtext::tryParse(record + field.offset, field.width, v) && !cell::isBlank(record, field))
                return op == Op::Ne;
            // A NaN on either side is neither below nor above, so it ends as 0, "equal".
            // collectEq() and groupKey() both make allowance for this.
            return apply(op, v < number ? -1 : v > number ? 1 : 0);
        }
        case Mode::TextAsNumber: {
            double v = 0;
            // No exception for blanks here: a blank text cell that does not parse is different
            // from every number, 0 included, whereas a blank numeric column reads as 0.
            if (!numtext::tryParse(record + field.offset, field.width, v))
                return op == Op::Ne;
            return apply(op, v < number ? -1 : v > number ? 1 : 0);
        }
        case Mode::Text: {
            const char *p = record + field.offset;
            int len = field.width;
            // Cells are padded to the column's width, so the padding goes before comparing: "AB"
            // in a column of 5 must equal the key "AB".
            while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\0'))
                --len;
            return apply(op, values::compareBytes(p, len, text.constData(), int(text.size()), fold));
        }
        case Mode::Prefix: {
            const char *p = record + field.offset;
            int len = field.width;
            while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\0'))
                --len;
            // Columns other than text may be padded on the left: "   12" has to match the prefix
            // "1".
            if (field.type != FieldType::Character)
                while (len > 0 && *p == ' ') {
                    ++p;
                    --len;
                }
            const int n = int(text.size());
            // The length test comes first, so the comparison never reads past the trimmed cell:
            // "A" fails against "AB" without being compared.
            return len >= n && values::compareBytes(p, n, text.constData(), n, fold) == 0;
        }
        }
        return false;
    }
};

namespace {

using Compiled = Filter::Evaluator::Compiled;

// Must count just what compile() places, since the pool is reserved from it. `(a && b) || !c`
// counts 6: Or, And, a, b, Not, c. A null root still counts as 1, for the root that is made
// anyway.
size_t countNodes(const Filter::Node *n)
{
    using K = Filter::Node::Kind;
    if (!n)
        return 1;
    if (n->kind == K::And || n->kind == K::Or)
        return 1 + countNodes(n->a.get()) + countNodes(n->b.get());
    if (n->kind == K::Not)
        return 1 + countNodes(n->a.get());
    return 1;
}

// `pool` has room for every node below `n`, so the nodes never move.
void compile(Compiled *c, const Filter::Node *n, const DbfFile &file, bool ci, std::vector<Compiled> &pool)
{
    // A default filter has no node: the mode stays All and every row is accepted.
    if (!n)
        return;
    using K = Filter::Node::Kind;
    using M = Compiled::Mode;
    switch (n->kind) {
    case K::All:
        c->mode = M::All;
        return;
    case K::None:
        c->mode = M::None;
        return;
    case K::And:
    case K::Or:
        c->mode = n->kind == K::And ? M::And : M::Or;
        // The child is placed before its own subtree is compiled, so pool.back() is still that
        // child when the call is made; the right one follows the whole left subtree.
        c->a = &pool.emplace_back();
        compile(&pool.back(), n->a.get(), file, ci, pool);
        c->b = &pool.emplace_back();
        compile(&pool.back(), n->b.get(), file, ci, pool);
        return;
    case K::Not:
        c->mode = M::Not;
        c->a = &pool.emplace_back();
        compile(&pool.back(), n->a.get(), file, ci, pool);
        return;
    case K::IsTrue:
    case K::Compare:
    case K::Prefix:
        break;
    }
    // Only kinds that name a column get here. The lookup comes before the value is examined, so an
    // unknown column throws whatever the value is.
    const int index = file.fieldIndex(n->column);
    if (index < 0)
        throw DbError(
            QStringLiteral("Tabella %1: colonna \"%2\" inesistente").arg(file.tableName(), n->column));
    c->field = file.fields()[size_t(index)];
    c->index = index;
    c->op = n->op;
    c->fold = ci;
    const FieldDef &f = c->field;
    auto refuse = [&](const QString &why) {
        return DbError(
            QStringLiteral("Tabella %1: filtro sulla colonna %2: %3").arg(file.tableName(), f.name, why));
    };
    if (n->kind == K::IsTrue) {
        if (f.type != FieldType::Logical)
            throw refuse(QStringLiteral("non è una colonna logica"));
        c->mode = M::IsTrue;
        return;
    }
    const QVariant &v = n->value;
    if (!values::storable(v)) {
        // A character the tables cannot hold ("Ω"): no cell holds this value, whatever the '?'
        // the code page would put in its place.
        c->mode = n->kind == K::Compare && n->op == Filter::Op::Ne ? M::All : M::None;
        return;
    }
    if (n->kind == K::Prefix) {
        if (f.isBlob())
            throw refuse(QStringLiteral("colonna memo non confrontabile"));
        c->mode = M::Prefix;
        c->text = values::textKey(v);
        // Case is folded only for text columns, whatever the caller asked.
        c->fold = ci && f.type == FieldType::Character;
        return;
    }
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float: {
        bool ok = false;
        // Converted once at binding: a value that is no number throws here instead of quietly
        // matching nothing row by row.
        c->number = values::toNumber(v, &ok);
        if (!ok)
            throw refuse(QStringLiteral("\"%1\" non è un numero").arg(v.toString()));
        c->mode = M::Number;
        return;
    }
    case FieldType::Logical: {
        c->mode = M::Logical;
        c->number = values::toLogical(v) ? 1 : 0;
        return;
    }
    case FieldType::Date:
        c->mode = M::Text;
        c->text = values::dateKey(v);
        // Dates have no letter case; clearing the flag also lets collectEq() offer a date equality
        // when the caller ignores case.
        c->fold = false;
        return;
    case FieldType::Character:
        // A numeric value makes a text column compare by value: a cell "007" equals the number 7,
        // which a comparison of bytes would refuse.
        if (values::isNumeric(v)) {
            bool ok = false;
            c->number = values::toNumber(v, &ok);
            if (!ok)
                throw refuse(QStringLiteral("\"%1\" non è un numero").arg(v.toString()));
            c->mode = M::TextAsNumber;
            return;
        }
        c->mode = M::Text;
        c->text = values::textKey(v);
        return;
    case FieldType::Memo:
    case FieldType::Binary:
        break;
    }
    throw refuse(QStringLiteral("colonna memo non confrontabile"));
}

} // namespace

Filter::Evaluator::Evaluator(const Filter &filter, const DbfFile &file, bool caseInsensitive)
    : m_root(std::make_unique<Compiled>())
{
    // Reserved before compile(), because nodes point at each other inside the pool and a
    // reallocation would leave those pointers dangling. The root lives outside it, hence the -1;
    // countNodes() returns at least 1, so the subtraction cannot wrap.
    m_root->pool.reserve(countNodes(filter.m_root.get()) - 1);
    compile(m_root.get(), filter.m_root.get(), file, caseInsensitive, m_root->pool);
}

Filter::Evaluator::~Evaluator() = default;
// Moving hands over the pointer while the compiled nodes stay where they are, so their links
// remain valid. The source is left without a root and must not be asked to match.
Filter::Evaluator::Evaluator(Evaluator &&) noexcept = default;
Filter::Evaluator &Filter::Evaluator::operator=(Evaluator &&) noexcept = default;

bool Filter::Evaluator::matches(const char *record) const
{
    return m_root->eval(record);
}

namespace {

QByteArray numberKey(double v)
{
    v += 0.0; // -0 and 0 compare equal: one key
    return QByteArray(reinterpret_cast<const char *>(&v), sizeof v);
}

// Goes down through And only, since both sides must hold there. `a = 1 && (b = 2 || c = 3)` gives
// one term, for `a`: a row may pass without b being 2.
void collectEq(const Compiled *c, std::vector<Filter::Evaluator::EqTerm> &out)
{
    using M = Compiled::Mode;
    if (c->mode == M::And) {
        collectEq(c->a, out);
        collectEq(c->b, out);
        return;
    }
    if (c->op != Filter::Op::Eq || c->index < 0)
        return;
    // A NaN value equals every number in eval(), so one key would miss rows. Text with case
    // ignored is left out as well: groupKey() keeps the raw bytes, and "Ab" and "AB" would get
    // different keys.
    if ((c->mode == M::Number || c->mode == M::TextAsNumber) && !std::isnan(c->number))
        out.push_back({c->index, int(c->mode), numberKey(c->number)});
    else if (c->mode == M::Text && !c->fold)
        out.push_back({c->index, int(c->mode), c->text});
}

} // namespace

std::vector<Filter::Evaluator::EqTerm> Filter::Evaluator::eqTerms() const
{
    std::vector<EqTerm> out;
    collectEq(m_root.get(), out);
    return out;
}

// Reads the cell as Compiled::eval does for `=`, so that equal keys mean equal to the same values.
Filter::Evaluator::KeyKind Filter::Evaluator::groupKey(const FieldDef &f, int mode, const char *record,
                                                       QByteArray &key)
{
    using M = Compiled::Mode;
    switch (M(mode)) {
    case M::Number:
    case M::TextAsNumber: {
        double v = 0;
        // The same split as in eval(): a blank numeric column takes the key of 0, a blank text
        // cell that does not parse equals nothing.
        if (!numtext::tryParse(record + f.offset, f.width, v) &&
            (M(mode) == M::TextAsNumber || !cell::isBlank(record, f)))
            return KeyKind::None;
        if (std::isnan(v))
            return KeyKind::Any; // compares equal to every number
        key = numberKey(v);
        return KeyKind::Key;
    }
    case M::Text: {
        const char *p = record + f.offset;
        int len = f.width;
        while (len > 0 && (p[len - 1] == ' ' || p[len - 1] == '\0'))
            --len;
        key = QByteArray(p, len);
        return KeyKind::Key;
    }
    default:
        // Modes that collectEq() never emits: Any rules no row out. `key` is written only when Key
        // is returned.
        return KeyKind::Any;
    }
}

namespace {

// Compares structure, not meaning: `a && b` and `b && a` come out different though they accept the
// same rows, so false does not prove that two filters disagree.
bool sameNode(const Filter::Node *a, const Filter::Node *b)
{
    if (a == b)
        return true;
    if (!a || !b || a->kind != b->kind || a->op != b->op || a->column != b->column)
        return false;
    // The same type too: 5 and "5" compare alike against a cell but are bound differently.
    if (a->value.metaType() != b->value.metaType() || a->value != b->value)
        return false;
    return sameNode(a->a.get(), b->a.get()) && sameNode(a->b.get(), b->b.get());
}

} // namespace

bool sameFilter(const Filter &a, const Filter &b)
{
    // Settled before the trees are compared: a null root and an All node both accept every row,
    // but sameNode() would call them different.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty();
    return sameNode(a.root().get(), b.root().get());
}

} // namespace db
