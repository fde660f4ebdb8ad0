#include "salesarchives/rate/Rate.h"

#include "db/Reader.h"
#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Aiutanti.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"
#include "platform/FittedColumn.h"

#include "db/NumberText.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const char *colonna(const char *base, int k)
{
    static thread_local QByteArray nome;
    nome = QByteArray(base) + QByteArray::number(k);
    return nome.constData();
}

QString numeroDocumento(db::Table &t, bool IsCliente)
{
    if (IsCliente)
        return TestoNumero(t.fieldByName("NUMFAT").asFloat()) + t.fieldByName("SUFFISSO").asString();
    return t.fieldByName("NUMERO").asString();
}

} // namespace

namespace {

// The list's sort key of a due date: "yyyymmdd", or "10000000" when there is no valid date.
QString chiaveScadenza(const QDate &d)
{
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return QStringLiteral("10000000");
    char testo[9];
    std::snprintf(testo, sizeof testo, "%04d%02d%02d", d.year(), d.month(), d.day());
    return QString::fromLatin1(testo, 8);
}

} // namespace

namespace {

// The list last made: from which documents' table as it stood, and TABLE3 as it was left.
struct ListaFatta {
    bool IsCliente = true;
    db::Reader::Stamp documenti, rate;
    QStringList errori;
};
std::optional<ListaFatta> s_fatta;

} // namespace

namespace {

bool veroCella(const char *riga, const db::FieldDef &f)
{
    const char c = riga[f.offset];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// A code kept as text read as a whole number straight from its bytes (trailing blanks cut): blanks
// around a sign and 1 to 18 characters of digits, as LeggiIntero reads the text; false for
// anything else.
bool codiceIntero(QByteArrayView b, qint64 &valore)
{
    while (!b.isEmpty() && b.front() == ' ')
        b = b.sliced(1);
    if (b.isEmpty() || b.size() > 18)
        return false;
    const bool meno = b.front() == '-';
    const QByteArrayView cifre = b.front() == '+' || meno ? b.sliced(1) : b;
    if (cifre.isEmpty())
        return false;
    long long v = 0;
    for (const char c : cifre) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    valore = meno ? -v : v;
    return true;
}

// Bytes the code page and Latin-1 read as the same characters (all but 0x80-0x9F): copied as
// they are, they give what reading them as text and writing the text back gives.
bool latin1(QByteArrayView b)
{
    for (const char c : b)
        if (static_cast<unsigned char>(c) - 0x80u < 0x20u)
            return false;
    return true;
}

// The columns of the documents a row of the list is made of, each a `C`: its layout, to read it
// from a row's bytes, or its Field, to read it through the cursor.
template <class C> struct ColonneDocumento {
    C acconti, tipo, nome, codice, numReg, dataFat, agente, numFat, suffisso, numero;
    std::array<C, 4> lrata, drata, prata, srata, nrata;
};

// A due date as the list keeps it: the day, and its key "yyyymmdd" ("10000000" when there is
// no valid day).
struct Scadenza {
    QDate giorno;
    std::array<char, 8> chiave;
    bool manca() const { return std::memcmp(chiave.data(), "10000000", 8) == 0; }
};

// A document's row read from its bytes, on any thread, where each column has the usual kind
// (flags L, due dates D of 8, amounts and codes N, texts C): each read gives what the Field of
// the column gives.
struct RigaInByte {
    const char *p;
    QChar punto; // the locale's, as a number column reads as text

    bool logico(const db::FieldDef *f) const { return veroCella(p, *f); }
    // A C column's bytes, trailing blanks cut; none for another kind.
    std::optional<QByteArrayView> byte(const db::FieldDef *f) const
    {
        if (f->type != db::FieldType::Character)
            return std::nullopt;
        return db::cell::bytes(p, *f);
    }
    QString testo(const db::FieldDef *f) const
    {
        if (f->type == db::FieldType::Character)
            return db::cell::text(p, *f);
        return db::cell::isBlank(p, *f) ? QString() : db::numtext::shortest(numero(f), punto);
    }
    double numero(const db::FieldDef *f) const { return db::numtext::parseCell(p, f->offset, f->width); }
    Scadenza scadenza(const db::FieldDef *f) const
    {
        Scadenza s{db::cell::date(p, *f), {}};
        std::memcpy(s.chiave.data(), s.giorno.isValid() ? p + f->offset : "10000000", 8);
        return s;
    }
};

// A document's row read through the cursor on it, for columns of any kind.
struct RigaDelCursore {
    db::CurrentRow r;

    bool logico(const db::Field &f) const { return f.asBoolean(); }
    std::optional<QByteArrayView> byte(const db::Field &f) const
    {
        if (f.type() != db::FieldType::Character)
            return std::nullopt;
        return r.bytes(f);
    }
    QString testo(const db::Field &f) const { return r.text(f); }
    double numero(const db::Field &f) const { return r.number(f); }
    // A date column's day is its own key; a date kept as text (an older layout) is read as the
    // other dates typed by hand.
    Scadenza scadenza(const db::Field &f) const
    {
        Scadenza s{f.asDate(), {}};
        const QByteArray chiave =
            (f.type() == db::FieldType::Date ? chiaveScadenza(s.giorno) : DataToMyData(f.asString())).toLatin1();
        std::memcpy(s.chiave.data(), chiave.constData(), std::min<size_t>(8, size_t(chiave.size())));
        return s;
    }
};

std::optional<ColonneDocumento<const db::FieldDef *>> colonneUsuali(const db::Table &doc, bool IsCliente)
{
    using db::FieldType;
    const std::vector<db::FieldDef> &c = doc.file().fields();
    const auto di = [&](const QString &nome, FieldType tipo, int larghezza = 0) -> const db::FieldDef * {
        const int i = doc.file().fieldIndex(nome);
        if (i < 0)
            return nullptr;
        const db::FieldDef &f = c[size_t(i)];
        const bool numero = tipo == FieldType::Numeric;
        if ((numero ? !f.isNumber() : f.type != tipo) || (larghezza > 0 && f.width != larghezza))
            return nullptr;
        return &f;
    };
    ColonneDocumento<const db::FieldDef *> k{};
    k.acconti = di(QStringLiteral("ISACCONTI"), FieldType::Logical);
    k.tipo = di(QStringLiteral("TIPO"), FieldType::Character);
    k.nome = di(IsCliente ? QStringLiteral("CLIENTE") : QStringLiteral("FORNITORE"), FieldType::Character);
    // The counterpart's code, a number kept as text or as a number.
    const QString codice = IsCliente ? QStringLiteral("NUMCLI") : QStringLiteral("NUMFOR");
    k.codice = di(codice, FieldType::Character);
    if (!k.codice)
        k.codice = di(codice, FieldType::Numeric);
    k.numReg = di(QStringLiteral("NUMREG"), FieldType::Numeric);
    k.dataFat = di(QStringLiteral("DATAFAT"), FieldType::Character);
    bool tutte = k.acconti && k.tipo && k.nome && k.codice && k.numReg && k.dataFat;
    if (IsCliente) {
        k.agente = di(QStringLiteral("NUMAGE"), FieldType::Numeric);
        k.numFat = di(QStringLiteral("NUMFAT"), FieldType::Numeric);
        k.suffisso = di(QStringLiteral("SUFFISSO"), FieldType::Character);
        tutte = tutte && k.agente && k.numFat && k.suffisso;
    } else {
        k.numero = di(QStringLiteral("NUMERO"), FieldType::Character);
        tutte = tutte && k.numero;
    }
    for (int j = 0; j < 4; ++j) {
        const QString n = QString::number(j + 1);
        k.lrata[j] = di(QStringLiteral("LRATA") + n, FieldType::Logical);
        k.drata[j] = di(QStringLiteral("DRATA") + n, FieldType::Date, 8);
        k.prata[j] = di(QStringLiteral("PRATA") + n, FieldType::Numeric);
        k.srata[j] = di(QStringLiteral("SRATA") + n, FieldType::Logical);
        k.nrata[j] = di(QStringLiteral("NRATA") + n, FieldType::Character);
        tutte = tutte && k.lrata[j] && k.drata[j] && k.prata[j] && k.srata[j] && k.nrata[j];
    }
    if (!tutte)
        return std::nullopt;
    return k;
}

// What the documents of one stretch give: the list's rows side by side, the texts of the list's
// memo columns of each row (none in the list's own layout), and the message of each instalment
// left out, in the documents' order.
struct Tratto {
    std::vector<char> righe;
    std::vector<QString> memo;
    QStringList errori;
};

// The columns of the list a row is made in.
struct ColonneRate {
    const db::FieldDef *nome, *ditta, *agente, *numReg, *numero, *data, *numRata, *rData, *pData, *myData,
        *pag, *note;
};

// The list's rows of one document after another, each row made in a buffer of its own, column by
// column as the cursor's setters make it (what the instalments of one document share once for the
// document). A memo column of the list has no place in the row's bytes: its text is kept beside
// the row. One maker a thread.
class FaiRighe {
public:
    FaiRighe(const std::vector<db::FieldDef> &colonne, size_t lunghezza, const ColonneRate &r,
             const QString &nomeTabella, bool IsCliente)
        : m_colonne(colonne), m_r(r), m_nomeTabella(nomeTabella), m_cliente(IsCliente),
          m_notaNegativa(IsCliente ? QByteArrayLiteral("Nota di Accredito") : QByteArrayLiteral("Reso Merce")),
          m_rDataD(r.rData->type == db::FieldType::Date && r.rData->width == 8)
    {
        for (const db::FieldDef &f : colonne)
            if (f.isBlob())
                m_memo.emplace_back();
        m_riga.assign(lunghezza, ' '); // blank, as a new row is
    }
    size_t lunghezza() const { return m_riga.size(); }
    size_t memoPerRiga() const { return m_memo.size(); }

    // The rows of the document `d` reads (`k` its columns), added to `out`.
    template <class Riga, class C> void documento(const Riga &d, const ColonneDocumento<C> &k, Tratto &out)
    {
        if (d.logico(k.acconti))
            return;
        bool negativo;
        if (const std::optional<QByteArrayView> b = d.byte(k.tipo)) {
            negativo = *b == QByteArrayView("N") || *b == QByteArrayView("R");
        } else {
            const QString t = d.testo(k.tipo);
            negativo = t == QLatin1String("N") || t == QLatin1String("R");
        }
        bool attive[4];
        int n = 1;
        for (int j = 0; j < 4; ++j) {
            attive[j] = d.logico(k.lrata[size_t(j)]);
            if (j > 0 && attive[j])
                ++n;
        }
        // The document's number: its bytes when the number is whole and its suffix is of bytes the
        // code page and Latin-1 share, as a text otherwise.
        QString numeroDoc;
        char numeroBytes[64];
        int numeroLungo = -1; // -1: not made yet; -2: a text
        const auto faiNumero = [&] {
            if (numeroLungo != -1)
                return;
            numeroLungo = -2;
            std::optional<QByteArrayView> coda;
            int lungo = 0;
            if (m_cliente) {
                const double v = d.numero(k.numFat);
                if (!(std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e18))
                    return;
                lungo = int(std::to_chars(numeroBytes, numeroBytes + 24, static_cast<long long>(v)).ptr -
                            numeroBytes);
                coda = d.byte(k.suffisso);
            } else {
                coda = d.byte(k.numero);
            }
            if (!coda || size_t(lungo) + size_t(coda->size()) > sizeof numeroBytes || !latin1(*coda))
                return;
            std::memcpy(numeroBytes + lungo, coda->data(), size_t(coda->size()));
            numeroLungo = lungo + int(coda->size());
        };
        const auto testoNumero = [&] {
            if (numeroDoc.isNull())
                numeroDoc = numeroLungo >= 0 ? QString::fromLatin1(numeroBytes, numeroLungo)
                            : m_cliente      ? TestoNumero(d.numero(k.numFat)) + d.testo(k.suffisso)
                                             : d.testo(k.numero);
            return numeroDoc;
        };
        bool letto = false;
        for (int j = 0; j < 4; ++j) {
            if (!attive[j])
                continue;
            faiNumero();
            const Scadenza scadenza = d.scadenza(k.drata[size_t(j)]);
            if (scadenza.manca()) {
                out.errori << QStringLiteral("Errore Data Rata N°%1\r in Fattura N°%2").arg(j + 1).arg(testoNumero());
                continue;
            }
            if (!letto) {
                letto = true;
                copia(*m_r.nome, d, k.nome);
                // The code is a number: stored as one, without reading the text back as a number.
                qint64 numeroCodice = 0;
                if (const std::optional<QByteArrayView> b = d.byte(k.codice); b && codiceIntero(*b, numeroCodice)) {
                    numero(*m_r.ditta, double(numeroCodice));
                } else {
                    const QString testoCodice = d.testo(k.codice);
                    if (LeggiIntero(testoCodice, numeroCodice))
                        numero(*m_r.ditta, double(numeroCodice));
                    else
                        testo(*m_r.ditta, testoCodice);
                }
                if (m_cliente)
                    numero(*m_r.agente, d.numero(k.agente));
                numero(*m_r.numReg, d.numero(k.numReg));
                if (numeroLungo >= 0)
                    ascii(*m_r.numero, QByteArrayView(numeroBytes, std::min(numeroLungo, 10)));
                else
                    testo(*m_r.numero, testoNumero().left(10));
                copia(*m_r.data, d, k.dataFat);
            }
            const char numeroRata[3] = {char('1' + j), '/', char('0' + n)};
            ascii(*m_r.numRata, QByteArrayView(numeroRata, 3));
            if (m_rDataD)
                std::memcpy(m_riga.data() + m_r.rData->offset, scadenza.chiave.data(), 8);
            else
                db::cell::putDate(m_riga.data(), *m_r.rData, scadenza.giorno, m_nomeTabella);
            const double importo = d.numero(k.prata[size_t(j)]);
            numero(*m_r.pData, negativo ? -importo : importo);
            ascii(*m_r.myData, QByteArrayView(scadenza.chiave.data(), 8));
            db::cell::putLogical(m_riga.data(), *m_r.pag, d.logico(k.srata[size_t(j)]), m_nomeTabella);
            if (negativo)
                ascii(*m_r.note, m_notaNegativa);
            else
                copia(*m_r.note, d, k.nrata[size_t(j)]);
            out.righe.insert(out.righe.end(), m_riga.begin(), m_riga.end());
            out.memo.insert(out.memo.end(), m_memo.begin(), m_memo.end());
        }
    }

private:
    void testo(const db::FieldDef &f, const QString &v)
    {
        if (f.isBlob()) {
            size_t i = 0; // the memo columns before this one
            for (const db::FieldDef *c = m_colonne.data(); c != &f; ++c)
                i += c->isBlob() ? 1 : 0;
            m_memo[i] = v;
        } else {
            db::cell::putString(m_riga.data(), f, v, m_nomeTabella);
        }
    }
    void numero(const db::FieldDef &f, double v) { db::cell::putNumber(m_riga.data(), f, v, m_nomeTabella); }
    // Plain ASCII into the list.
    void ascii(const db::FieldDef &f, QByteArrayView b)
    {
        if (f.type != db::FieldType::Character) {
            testo(f, QString::fromLatin1(b));
            return;
        }
        const size_t n = std::min<size_t>(size_t(b.size()), size_t(f.width));
        std::memcpy(m_riga.data() + f.offset, b.data(), n);
        std::memset(m_riga.data() + f.offset + n, ' ', size_t(f.width) - n);
    }
    // A text of the documents into a column of the list: its bytes, when both columns are texts
    // and each byte is one the code page and Latin-1 share.
    template <class Riga, class C> void copia(const db::FieldDef &f, const Riga &d, const C &da)
    {
        if (f.type == db::FieldType::Character)
            if (const std::optional<QByteArrayView> b = d.byte(da); b && latin1(*b)) {
                ascii(f, *b);
                return;
            }
        testo(f, d.testo(da));
    }

    const std::vector<db::FieldDef> &m_colonne;
    const ColonneRate &m_r;
    const QString &m_nomeTabella;
    const bool m_cliente;
    const QByteArray m_notaNegativa;
    const bool m_rDataD;
    std::vector<char> m_riga;
    std::vector<QString> m_memo; // the texts of the memo columns, in the columns' order
};

// The list's rows of every live document of `file` (the usual layout, `k`), made by a few threads
// over stretches of documents; the stretches come back in the file's order. The first error of
// any thread stops the others and is thrown here.
std::vector<Tratto> leggiInParallelo(const db::DbfFile &file, const ColonneDocumento<const db::FieldDef *> &k,
                                     const std::vector<db::FieldDef> &colonne, size_t lunghezza,
                                     const ColonneRate &r, const QString &nomeTabella, bool IsCliente)
{
    const uint32_t documenti = file.recordCount();
    constexpr uint32_t kPerTratto = 1024;
    const size_t quanti = (size_t(documenti) + kPerTratto - 1) / kPerTratto;
    std::vector<Tratto> tratti(quanti);
    const QChar punto = QLocale().decimalPoint().at(0);
    InPezzi(quanti, [&] {
        return [&, fai = FaiRighe(colonne, lunghezza, r, nomeTabella, IsCliente)](size_t i) mutable {
            const uint32_t da = uint32_t(i) * kPerTratto, a = std::min(documenti, da + kPerTratto);
            Tratto &out = tratti[i];
            out.righe.reserve(size_t(a - da) * 2 * fai.lunghezza());
            for (uint32_t d = da; d < a; ++d) {
                const char *const p = file.record(d);
                if (p[0] != '*')
                    fai.documento(RigaInByte{p, punto}, k, out);
            }
        };
    });
    return tratti;
}

} // namespace

QStringList BuildRate(db::Database &db, bool IsCliente)
{
    db::Table rate(&db, QStringLiteral("TABLE3"));
    rate.open();
    {
        // Neither the documents nor TABLE3 changed since the list was made from them (each looked
        // at as a read does): the list stands. The documents count as read for the screen still.
        db::Table doc(&db, IsCliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"));
        doc.setReadOnly(true);
        doc.open();
        doc.lookAtFile();
        rate.lookAtFile();
        if (s_fatta && s_fatta->IsCliente == IsCliente && s_fatta->documenti == db::Reader::stampOf(doc) &&
            s_fatta->rate == db::Reader::stampOf(rate)) {
            db::Reader::noteAllRead(doc);
            return s_fatta->errori;
        }
    }
    s_fatta.reset();
    db::SaveScope salva(db,
                        QStringLiteral("elenco rate")); // the scratch table rewritten in one save
    db::Table doc(&db, IsCliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"));
    doc.setReadOnly(true);
    doc.open();
    doc.lookAtFile();
    const db::Reader::Stamp letti = db::Reader::stampOf(doc); // the documents the list is made from
    const std::vector<db::FieldDef> colonne = rate.file().fields();
    const size_t lunghezza = size_t(rate.file().recordLength());
    const QString nomeTabella = rate.tableName();
    const auto colonnaDi = [&](const char *n) { return &colonne[size_t(rate.fieldByName(n).index())]; };
    const ColonneRate cr{colonnaDi("NOMEDITTA"), colonnaDi("NUMDITTA"), colonnaDi("NUMAGE"),
                         colonnaDi("NUMREG"),    colonnaDi("NUMERO"),   colonnaDi("DATA"),
                         colonnaDi("NUMRATA"),   colonnaDi("RDATA"),    colonnaDi("PDATA"),
                         colonnaDi("MYDATA"),    colonnaDi("PAG"),      colonnaDi("NOTE")};
    // The usual layouts: the documents are read from their rows' bytes by a few threads, each
    // making the list's rows of a stretch of documents.
    std::vector<Tratto> tratti;
    bool letta = false;
    if (const std::optional<ColonneDocumento<const db::FieldDef *>> usuali = colonneUsuali(doc, IsCliente)) {
        tratti = leggiInParallelo(doc.file(), *usuali, colonne, lunghezza, cr, nomeTabella, IsCliente);
        // The rows read are those the cursor holds (another program's change found meanwhile: the
        // walk below reads them again as they are now).
        doc.lookAtFile();
        letta = db::Reader::stampOf(doc) == letti;
        if (letta)
            db::Reader::noteAllRead(doc);
    }
    if (!letta) {
        // Any other layout, or a file changed while it was read: the cursor walks the documents,
        // its row read through the columns' Fields, and the same maker makes the rows.
        ColonneDocumento<db::Field> k{};
        k.acconti = doc.fieldByName("ISACCONTI");
        k.tipo = doc.fieldByName("TIPO");
        k.nome = doc.fieldByName(IsCliente ? "CLIENTE" : "FORNITORE");
        k.codice = doc.fieldByName(IsCliente ? "NUMCLI" : "NUMFOR");
        k.numReg = doc.fieldByName("NUMREG");
        k.dataFat = doc.fieldByName("DATAFAT");
        if (IsCliente) {
            k.agente = doc.fieldByName("NUMAGE");
            k.numFat = doc.fieldByName("NUMFAT");
            k.suffisso = doc.fieldByName("SUFFISSO");
        } else {
            k.numero = doc.fieldByName("NUMERO");
        }
        for (int j = 0; j < 4; ++j) {
            k.lrata[size_t(j)] = doc.fieldByName(colonna("LRATA", j + 1));
            k.drata[size_t(j)] = doc.fieldByName(colonna("DRATA", j + 1));
            k.prata[size_t(j)] = doc.fieldByName(colonna("PRATA", j + 1));
            k.srata[size_t(j)] = doc.fieldByName(colonna("SRATA", j + 1));
            k.nrata[size_t(j)] = doc.fieldByName(colonna("NRATA", j + 1));
        }
        FaiRighe fai(colonne, lunghezza, cr, nomeTabella, IsCliente);
        tratti.assign(1, {});
        for (doc.first(); !doc.eof(); doc.next())
            fai.documento(RigaDelCursore{doc.row()}, k, tratti[0]);
    }
    // The rows go to the table in the documents' order. When the table holds as many rows as
    // before or more (the list opened again), each row is written over the row in its place: a
    // row that comes out the same costs no write at all, and the save flushes only what changed.
    // Fewer rows than before: the table is emptied and written again. A memo column (none in the
    // list's own layout) is set through its Field.
    std::vector<size_t> memo; // the list's memo columns
    for (size_t c = 0; c < colonne.size(); ++c)
        if (colonne[c].isBlob())
            memo.push_back(c);
    size_t righe = 0;
    for (const Tratto &t : tratti)
        righe += t.righe.size() / lunghezza;
    uint32_t esistenti = rate.file().deletedCount() == 0 ? rate.file().recordCount() : 0;
    if (righe < esistenti || (esistenti == 0 && rate.file().recordCount() > 0)) {
        rate.emptyTable();
        esistenti = 0;
    }
    QStringList errori;
    uint32_t scritte = 0;
    for (const Tratto &t : tratti) {
        errori << t.errori;
        for (size_t i = 0; i < t.righe.size() / lunghezza; ++i) {
            const char *const riga = t.righe.data() + i * lunghezza;
            if (scritte < esistenti && memo.empty() && std::memcmp(rate.file().record(scritte), riga, lunghezza) == 0) {
                ++scritte;
                continue;
            }
            if (scritte < esistenti) {
                rate.gotoBookmark(db::Bookmark(scritte));
                rate.edit();
            } else {
                rate.append();
            }
            rate.setRowBytes(riga);
            for (size_t m = 0; m < memo.size(); ++m)
                rate.field(int(memo[m])).setString(t.memo[i * memo.size() + m]);
            rate.post();
            ++scritte;
        }
    }
    salva.commit();
    if (db::Reader::stampOf(doc) == letti) // not read again meanwhile: the list is theirs
        s_fatta = ListaFatta{IsCliente, letti, db::Reader::stampOf(rate), errori};
    return errori;
}

db::Filter FiltroRate(const SelezioneRate &s)
{
    QString da = QStringLiteral("10000000"), a = QStringLiteral("30000000");
    Selezione periodo;
    periodo.periodo = s.periodo;
    periodo.anno = s.anno;
    periodo.mese = s.mese;
    periodo.dal = s.dal;
    periodo.al = s.al;
    ChiaviPeriodo(periodo, da, a);
    bool okDa = false, okA = false;
    const qint64 lo = da.toLongLong(&okDa), hi = a.toLongLong(&okA);
    db::Filter f = okDa && okA ? db::Filter::between(QStringLiteral("MYDATA"), lo, hi) : db::Filter::none();
    if (s.codice != 0) {
        f = f && db::Filter::eq(QStringLiteral("NUMDITTA"), s.codice);
    } else {
        if (s.cliente >= 0)
            f = f && db::Filter::eq(QStringLiteral("NUMDITTA"), s.cliente);
        if (s.agente >= 0)
            f = f && db::Filter::eq(QStringLiteral("NUMAGE"), s.agente);
    }
    if (!s.numero.isEmpty())
        f = f && db::Filter::eq(QStringLiteral("NUMERO"), s.numero);
    if (s.soloNonPagate)
        f = f && !db::Filter::isTrue(QStringLiteral("PAG"));
    return f;
}

PianoRate LeggiPianoRate(db::Database &db, bool IsCliente, int NumReg)
{
    PianoRate p;
    db::Table t(&db, IsCliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"),
                QStringLiteral("NUMREG"));
    t.setReadOnly(true);
    t.open();
    if (!t.findKey(NumReg))
        return p;
    p.trovato = true;
    p.nome = t.fieldByName(IsCliente ? "CLIENTE" : "FORNITORE").asString();
    p.data = t.fieldByName("DATAFAT").asString();
    p.numero = numeroDocumento(t, IsCliente);
    p.pagamento = t.fieldByName("PAGAMENTO").asString();
    p.totale = t.fieldByName("TOTALE").asFloat();
    p.automatico = t.fieldByName("AUTOMATICO").asBoolean();
    for (int k = 1; k <= 4; ++k) {
        p.attiva[k - 1] = k == 1 || t.fieldByName(colonna("LRATA", k)).asBoolean();
        p.saldata[k - 1] = t.fieldByName(colonna("SRATA", k)).asBoolean();
        p.importo[k - 1] = t.fieldByName(colonna("PRATA", k)).asFloat();
        p.scadenza[k - 1] = t.fieldByName(colonna("DRATA", k)).asDate();
        p.nota[k - 1] = t.fieldByName(colonna("NRATA", k)).asString();
    }
    return p;
}

double PrimaRata(const PianoRate &piano)
{
    return piano.totale - piano.importo[1] - piano.importo[2] - piano.importo[3];
}

void SalvaPianoRate(db::Database &db, bool IsCliente, int NumReg, const PianoRate &piano)
{
    db::SaveScope salva(db, QStringLiteral("rate del documento %1").arg(NumReg));
    db::Table t(&db, IsCliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"),
                QStringLiteral("NUMREG"));
    t.open();
    if (!t.findKey(NumReg))
        throw db::DbError(QStringLiteral("Documento non trovato (n. reg. %1).").arg(NumReg));
    const bool automatico = t.fieldByName("AUTOMATICO").asBoolean();
    t.edit();
    for (int k = 1; k <= 4; ++k) {
        t.fieldByName(colonna("SRATA", k)).setBoolean(piano.saldata[k - 1]);
        t.fieldByName(colonna("NRATA", k)).setString(piano.nota[k - 1]);
        if (automatico)
            continue;
        if (piano.scadenza[k - 1].isValid())
            t.fieldByName(colonna("DRATA", k)).setDate(piano.scadenza[k - 1]);
        else
            t.fieldByName(colonna("DRATA", k)).clear();
        if (k > 1)
            t.fieldByName(colonna("PRATA", k)).setFloat(piano.importo[k - 1]);
    }
    if (!automatico) {
        PianoRate p = piano;
        p.totale = t.fieldByName("TOTALE").asFloat();
        t.fieldByName("PRATA1").setFloat(PrimaRata(p));
    }
    t.post();
    salva.commit();
}

void DisegnaRate(plat::Canvas &c, db::Table &rate, const IntestazioneRate &intestazione)
{
    const int W = c.pageWidth() - 100;
    const int x0 = 50;
    const int B = c.pageHeight() * 97 / 100;
    const int u = W / 22;
    const auto centrato = [&](int y, const QString &t) { c.textOut(W / 2 - c.textWidth(t) / 2, y, t); };
    const auto finisceA = [&](int x, int y, const QString &t) { c.textOut(x - c.textWidth(t), y, t); };
    c.setFontName(QStringLiteral("arial"));
    c.setFontSize(12);
    c.setBold(true);
    c.setItalic(false);
    int h = c.textHeight(QStringLiteral("X"));
    int y = RigheDitta(c, W / 2, 100, intestazione.ragione, intestazione.ragion2);
    centrato(y, intestazione.titolo);
    y += 2 * h;
    if (!intestazione.agente.isEmpty()) {
        c.textOut(x0 + 10, y, QStringLiteral("AGENTE: ") + intestazione.agente);
        y += 2 * h;
    }
    c.setBold(false);
    const auto testa = [&] {
        c.setFontSize(7);
        c.setItalic(true);
        const int h7 = c.textHeight(QStringLiteral("X"));
        c.textOut(x0 + 10, y, QStringLiteral("Nominativo"));
        c.textOut(x0 + 7 * u + 10, y, QStringLiteral("N° Rata"));
        finisceA(x0 + 10 * u - 30, y, QStringLiteral("Numero"));
        c.textOut(x0 + 10 * u + 10, y, QStringLiteral("Data  Doc."));
        c.textOut(x0 + 12 * u + 10, y, QStringLiteral("Data Rata"));
        finisceA(x0 + 16 * u - 10, y, QStringLiteral("Importo Rata"));
        c.textOut(x0 + 16 * u + 10, y, QStringLiteral("Pagata"));
        c.textOut(x0 + 17 * u + 10, y, QStringLiteral("Note"));
        y += h7 + 5;
        c.line(x0, y, x0 + 22 * u, y);
        y += 10;
        c.setItalic(false);
        c.setFontSize(9);
        h = c.textHeight(QStringLiteral("X"));
    };
    testa();
    // Every text whole: a column too narrow for its names, numbers, dates, amounts or notes takes
    // a smaller type for all of its rows, a name or a note still too wide a second line.
    const db::Field nome = rate.fieldByName("NOMEDITTA"), numrata = rate.fieldByName("NUMRATA"),
                    numero = rate.fieldByName("NUMERO"), data = rate.fieldByName("DATA"),
                    rdata = rate.fieldByName("RDATA"), pdata = rate.fieldByName("PDATA"),
                    pag = rate.fieldByName("PAG"), note = rate.fieldByName("NOTE");
    plat::FittedColumn colonne[5] = {{x0 + 7 * u, x0 + 8 * u},
                                     {x0 + 8 * u, x0 + 10 * u},
                                     {x0 + 10 * u, x0 + 12 * u},
                                     {x0 + 12 * u, x0 + 14 * u},
                                     {x0 + 14 * u, x0 + 16 * u}};
    plat::FittedColumn somma = colonne[4];
    plat::FittedColumn nomi(x0, x0 + 7 * u, 10, plat::FittedColumn::Kind::Text),
        annotazioni(x0 + 17 * u, x0 + 22 * u, 10, plat::FittedColumn::Kind::Text);
    const auto testi = [&] {
        return std::array<QString, 5>{numrata.asString(), numero.asString(), data.asString(),
                                      rdata.asString(), FormatImporto(false, pdata.asFloat())};
    };
    for (rate.first(); !rate.eof(); rate.next()) {
        const std::array<QString, 5> t = testi();
        for (int i = 0; i < 5; ++i)
            colonne[i].fit(c, t[i]);
        nomi.fit(c, nome.asString());
        annotazioni.fit(c, note.asString());
    }
    double totale = 0;
    for (rate.first(); !rate.eof(); rate.next()) {
        const std::array<QString, 5> t = testi();
        int oltre =
            std::max(nomi.extraHeight(c, nome.asString()), annotazioni.extraHeight(c, note.asString()));
        for (int i = 0; i < 5; ++i)
            oltre = std::max(oltre, colonne[i].extraHeight(c, t[size_t(i)]));
        if (oltre > 0 && y + h + oltre >= B) {
            c.newPage();
            y = 70;
            testa();
        }
        nomi.left(c, y, nome.asString());
        colonne[0].left(c, y, t[0]);
        colonne[1].right(c, y, t[1]);
        colonne[2].left(c, y, t[2]);
        colonne[3].left(c, y, t[3]);
        colonne[4].right(c, y, t[4]);
        if (pag.asBoolean())
            c.textOut(x0 + 16 * u + 20, y, QStringLiteral("Si"));
        annotazioni.left(c, y, note.asString());
        totale += pdata.asFloat();
        y += h + 10 + oltre;
        if (y + 2 * h >= B) {
            c.newPage();
            y = 70;
            testa();
        }
    }
    y += 10;
    c.line(x0, y, x0 + 22 * u, y);
    y += 10;
    c.textOut(x0 + 10 * u + 10, y, QStringLiteral("TOTALE"));
    const QString t = FormatImporto(false, totale);
    somma.fit(c, t);
    somma.right(c, y, t);
    rate.first();
}
