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

// A C column's bytes without their trailing blanks, as the cursor's reads give them.
QByteArrayView testoCella(const char *riga, const db::FieldDef &f)
{
    const char *p = riga + f.offset;
    int fine = f.width;
    while (fine > 0 && (p[fine - 1] == ' ' || p[fine - 1] == '\0'))
        --fine;
    return {p, fine};
}

bool veroCella(const char *riga, const db::FieldDef &f)
{
    const char c = riga[f.offset];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

// A code kept as text read as a whole number straight from its bytes: blanks around a sign and
// 1 to 18 characters of digits, as LeggiIntero reads the text; false for anything else.
bool codiceIntero(const char *riga, const db::FieldDef &f, qint64 &valore)
{
    QByteArrayView b = testoCella(riga, f);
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

// The columns of the documents a row of the list is made of, where each has the usual kind (flags
// L, due dates D, amounts and codes N, texts C): then a document's row can be read from its bytes
// on any thread, as the cursor's reads would give it.
struct ColonneDocumento {
    const db::FieldDef *acconti, *tipo, *nome, *codice, *numReg, *dataFat, *agente, *numFat, *suffisso,
        *numero;
    std::array<const db::FieldDef *, 4> lrata, drata, prata, srata, nrata;
};

std::optional<ColonneDocumento> colonneUsuali(const db::Table &doc, bool IsCliente)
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
    ColonneDocumento k{};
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

// What the documents of one stretch give: the list's rows side by side, and the message of each
// instalment left out, in the documents' order.
struct Tratto {
    std::vector<char> righe;
    QStringList errori;
};

// The columns of the list a row is made in.
struct ColonneRate {
    const db::FieldDef *nome, *ditta, *agente, *numReg, *numero, *data, *numRata, *rData, *pData, *myData,
        *pag, *note;
};

// The list's rows of every live document of `file`, made as the walk of the cursor makes them
// (C, N, L and D cells of the list; a due date D of 8), by a few threads over stretches of
// documents; the stretches come back in the file's order. The first error of any thread stops the
// others and is thrown here.
std::vector<Tratto> leggiInParallelo(const db::DbfFile &file, const ColonneDocumento &k, bool IsCliente,
                                     const ColonneRate &r, size_t lunghezza, const QString &nomeTabella,
                                     const QByteArray &notaNegativa)
{
    const uint32_t documenti = file.recordCount();
    constexpr uint32_t kPerTratto = 1024;
    const size_t quanti = (size_t(documenti) + kPerTratto - 1) / kPerTratto;
    std::vector<Tratto> tratti(quanti);
    if (quanti == 0)
        return tratti;
    const QChar punto = QLocale().decimalPoint().at(0); // as the code column reads as text
    const auto tratto = [&](uint32_t da, uint32_t a, Tratto &out) {
        std::vector<char> riga(lunghezza, ' ');
        char *const q = riga.data();
        const auto testo = [&](const db::FieldDef &f, const QString &v) {
            db::cell::putString(q, f, v, nomeTabella);
        };
        const auto ascii = [&](const db::FieldDef &f, QByteArrayView b) {
            if (f.type != db::FieldType::Character) {
                testo(f, QString::fromLatin1(b));
                return;
            }
            const size_t n = std::min<size_t>(size_t(b.size()), size_t(f.width));
            std::memcpy(q + f.offset, b.data(), n);
            std::memset(q + f.offset + n, ' ', size_t(f.width) - n);
        };
        // A text of the documents: its bytes when each is one the code page and Latin-1 share.
        const auto copia = [&](const db::FieldDef &f, const char *p, const db::FieldDef &da) {
            if (f.type == db::FieldType::Character) {
                const QByteArrayView b = testoCella(p, da);
                bool latin1 = true;
                for (const char c : b)
                    latin1 = latin1 && static_cast<unsigned char>(c) - 0x80u >= 0x20u;
                if (latin1) {
                    ascii(f, b);
                    return;
                }
            }
            testo(f, db::cell::text(p, da));
        };
        const auto numero = [](const char *p, const db::FieldDef &f) {
            return db::numtext::parseCell(p, f.offset, f.width);
        };
        out.righe.reserve(size_t(a - da) * 2 * lunghezza);
        for (uint32_t d = da; d < a; ++d) {
            const char *const p = file.record(d);
            if (p[0] == '*' || veroCella(p, *k.acconti))
                continue;
            const QByteArrayView t = testoCella(p, *k.tipo);
            const bool negativo = t == QByteArrayView("N") || t == QByteArrayView("R");
            bool attive[4];
            int n = 1;
            for (int j = 0; j < 4; ++j) {
                attive[j] = veroCella(p, *k.lrata[size_t(j)]);
                if (j > 0 && attive[j])
                    ++n;
            }
            // The document's number: its bytes when the number is whole and its suffix is of
            // bytes the code page and Latin-1 share, as a text otherwise.
            QString numeroDoc;
            char numeroBytes[64];
            int numeroLungo = -1; // -1: not made yet; -2: a text
            const auto faiNumero = [&] {
                if (numeroLungo != -1)
                    return;
                numeroLungo = -2;
                QByteArrayView coda;
                int lungo = 0;
                if (IsCliente) {
                    const double v = numero(p, *k.numFat);
                    if (!(std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e18))
                        return;
                    lungo = int(std::to_chars(numeroBytes, numeroBytes + 24, static_cast<long long>(v)).ptr -
                                numeroBytes);
                    coda = testoCella(p, *k.suffisso);
                } else {
                    coda = testoCella(p, *k.numero);
                }
                if (size_t(lungo) + size_t(coda.size()) > sizeof numeroBytes)
                    return;
                for (const char c : coda)
                    if (static_cast<unsigned char>(c) - 0x80u < 0x20u)
                        return;
                std::memcpy(numeroBytes + lungo, coda.data(), size_t(coda.size()));
                numeroLungo = lungo + int(coda.size());
            };
            const auto testoNumero = [&] {
                if (numeroDoc.isNull())
                    numeroDoc = numeroLungo >= 0 ? QString::fromLatin1(numeroBytes, numeroLungo)
                                : IsCliente
                                    ? TestoNumero(numero(p, *k.numFat)) + db::cell::text(p, *k.suffisso)
                                    : db::cell::text(p, *k.numero);
                return numeroDoc;
            };
            bool letto = false;
            for (int j = 0; j < 4; ++j) {
                if (!attive[j])
                    continue;
                faiNumero();
                const db::FieldDef &drata = *k.drata[size_t(j)];
                const QDate scadenza = db::cell::date(p, drata);
                if (!scadenza.isValid()) {
                    out.errori << QStringLiteral("Errore Data Rata N°%1\r in Fattura N°%2")
                                      .arg(j + 1)
                                      .arg(testoNumero());
                    continue;
                }
                const QByteArrayView chiave(p + drata.offset, 8);
                if (!letto) {
                    letto = true;
                    copia(*r.nome, p, *k.nome);
                    qint64 numeroCodice = 0;
                    if (k.codice->type == db::FieldType::Character &&
                        codiceIntero(p, *k.codice, numeroCodice)) {
                        db::cell::putNumber(q, *r.ditta, double(numeroCodice), nomeTabella);
                    } else {
                        const QString testoCodice =
                            k.codice->type == db::FieldType::Character ? db::cell::text(p, *k.codice)
                            : db::cell::isBlank(p, *k.codice)
                                ? QString()
                                : db::numtext::shortest(db::cell::number(p, *k.codice), punto);
                        if (LeggiIntero(testoCodice, numeroCodice))
                            db::cell::putNumber(q, *r.ditta, double(numeroCodice), nomeTabella);
                        else
                            testo(*r.ditta, testoCodice);
                    }
                    if (IsCliente)
                        db::cell::putNumber(q, *r.agente, numero(p, *k.agente), nomeTabella);
                    db::cell::putNumber(q, *r.numReg, numero(p, *k.numReg), nomeTabella);
                    if (numeroLungo >= 0)
                        ascii(*r.numero, QByteArrayView(numeroBytes, std::min(numeroLungo, 10)));
                    else
                        testo(*r.numero, testoNumero().left(10));
                    copia(*r.data, p, *k.dataFat);
                }
                const char numeroRata[3] = {char('1' + j), '/', char('0' + n)};
                ascii(*r.numRata, QByteArrayView(numeroRata, 3));
                std::memcpy(q + r.rData->offset, chiave.data(), 8);
                const double importo = numero(p, *k.prata[size_t(j)]);
                db::cell::putNumber(q, *r.pData, negativo ? -importo : importo, nomeTabella);
                ascii(*r.myData, chiave);
                db::cell::putLogical(q, *r.pag, veroCella(p, *k.srata[size_t(j)]), nomeTabella);
                if (negativo)
                    ascii(*r.note, notaNegativa);
                else
                    copia(*r.note, p, *k.nrata[size_t(j)]);
                out.righe.insert(out.righe.end(), riga.begin(), riga.end());
            }
        }
    };
    InPezzi(quanti, [&] {
        return [&](size_t i) {
            const uint32_t da = uint32_t(i) * kPerTratto;
            tratto(da, std::min(documenti, da + kPerTratto), tratti[i]);
        };
    });
    return tratti;
}

} // namespace

QStringList BuildRate(db::Database &db, bool IsCliente)
{
    QStringList errori;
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
    // Columns looked up once: the list is rebuilt from tens of thousands of documents.
    const db::Field acconti = doc.fieldByName("ISACCONTI"), tipo = doc.fieldByName("TIPO"),
                    nome = doc.fieldByName(IsCliente ? "CLIENTE" : "FORNITORE"),
                    codice = doc.fieldByName(IsCliente ? "NUMCLI" : "NUMFOR"),
                    numReg = doc.fieldByName("NUMREG"), dataFat = doc.fieldByName("DATAFAT");
    const db::Field agente = IsCliente ? doc.fieldByName("NUMAGE") : db::Field();
    db::Field lrata[4], drata[4], prata[4], srata[4], nrata[4];
    for (int k = 1; k <= 4; ++k) {
        lrata[k - 1] = doc.fieldByName(colonna("LRATA", k));
        drata[k - 1] = doc.fieldByName(colonna("DRATA", k));
        prata[k - 1] = doc.fieldByName(colonna("PRATA", k));
        srata[k - 1] = doc.fieldByName(colonna("SRATA", k));
        nrata[k - 1] = doc.fieldByName(colonna("NRATA", k));
    }
    // Each row is made in a buffer of its own, column by column as the cursor's setters make it
    // (what the instalments of one document share once for the document), and goes to the table
    // whole. A memo column (none in the list's own layout) is set through its Field.
    const std::vector<db::FieldDef> colonne = rate.file().fields();
    const size_t lunghezza = size_t(rate.file().recordLength());
    const QString nomeTabella = rate.tableName();
    const auto colonnaDi = [&](const char *n) -> const db::FieldDef & {
        return colonne[size_t(rate.fieldByName(n).index())];
    };
    const db::FieldDef &rNome = colonnaDi("NOMEDITTA"), &rDitta = colonnaDi("NUMDITTA"),
                       &rAgente = colonnaDi("NUMAGE"), &rNumReg = colonnaDi("NUMREG"),
                       &rNumero = colonnaDi("NUMERO"), &rData = colonnaDi("DATA"),
                       &rNumRata = colonnaDi("NUMRATA"), &rRData = colonnaDi("RDATA"),
                       &rPData = colonnaDi("PDATA"), &rMyData = colonnaDi("MYDATA"), &rPag = colonnaDi("PAG"),
                       &rNote = colonnaDi("NOTE");
    std::vector<char> riga(lunghezza, ' ');    // blank, as a new row is
    std::vector<QString> memo(colonne.size()); // the texts of memo columns, by column
    bool conMemo = false;
    for (const db::FieldDef &f : colonne)
        conMemo = conMemo || f.isBlob();
    const auto testo = [&](const db::FieldDef &f, const QString &v) {
        if (f.isBlob())
            memo[size_t(&f - colonne.data())] = v;
        else
            db::cell::putString(riga.data(), f, v, nomeTabella);
    };
    // When the table holds as many rows as before or more (the list opened again), each row is
    // written over the row in its place: a row that comes out the same costs no write at all, and
    // the save flushes only what changed. Fewer rows than before: the table is emptied and
    // written again.
    uint32_t esistenti = rate.file().deletedCount() == 0 ? rate.file().recordCount() : 0;
    if (esistenti == 0 && rate.file().recordCount() > 0)
        rate.emptyTable();
    uint32_t scritte = 0;
    const auto scrivi = [&] {
        if (scritte < esistenti && !conMemo &&
            std::memcmp(rate.file().record(scritte), riga.data(), lunghezza) == 0) {
            ++scritte;
            return;
        }
        if (scritte < esistenti) {
            rate.gotoBookmark(db::Bookmark(scritte));
            rate.edit();
        } else {
            rate.append();
        }
        rate.setRowBytes(riga.data());
        if (conMemo)
            for (size_t c = 0; c < colonne.size(); ++c)
                if (colonne[c].isBlob())
                    rate.field(int(c)).setString(memo[c]);
        rate.post();
        ++scritte;
    };
    // The documents' cells read from the row's bytes where their kind is the usual one (flags L,
    // due dates D, amounts N, texts C), as the Field of the column reads them; any other kind
    // through the Field.
    using db::FieldType;
    const auto tipoDi = [](const db::Field &f) { return f.def().type; };
    const bool acontiL = tipoDi(acconti) == FieldType::Logical, tipoC = tipoDi(tipo) == FieldType::Character;
    bool lrataL = true, srataL = true, drataD = true;
    for (int k = 0; k < 4; ++k) {
        lrataL = lrataL && tipoDi(lrata[k]) == FieldType::Logical;
        srataL = srataL && tipoDi(srata[k]) == FieldType::Logical;
        drataD = drataD && tipoDi(drata[k]) == FieldType::Date && drata[k].def().width == 8;
    }
    const auto vero = [](QByteArrayView b) {
        return !b.isEmpty() && (b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y');
    };
    // A text of the documents into a C column of the list: its bytes, when each is one the code
    // page and Latin-1 share (what reading it as text and writing it back gives byte for byte).
    const auto copia = [&](const db::FieldDef &f, const db::CurrentRow &r, const db::Field &da) {
        if (f.type == FieldType::Character && tipoDi(da) == FieldType::Character) {
            const QByteArrayView b = r.bytes(da);
            bool latin1 = true;
            for (const char c : b)
                latin1 = latin1 && static_cast<unsigned char>(c) - 0x80u >= 0x20u;
            if (latin1) {
                const size_t n = std::min<size_t>(size_t(b.size()), size_t(f.width));
                std::memcpy(riga.data() + f.offset, b.data(), n);
                std::memset(riga.data() + f.offset + n, ' ', size_t(f.width) - n);
                return;
            }
        }
        testo(f, r.text(da));
    };
    // Plain ASCII into the list.
    const auto ascii = [&](const db::FieldDef &f, QByteArrayView b) {
        if (f.type != FieldType::Character) {
            testo(f, QString::fromLatin1(b));
            return;
        }
        const size_t n = std::min<size_t>(size_t(b.size()), size_t(f.width));
        std::memcpy(riga.data() + f.offset, b.data(), n);
        std::memset(riga.data() + f.offset + n, ' ', size_t(f.width) - n);
    };
    const bool rDataD = rRData.type == FieldType::Date && rRData.width == 8;
    const QByteArray notaNegativa =
        IsCliente ? QByteArrayLiteral("Nota di Accredito") : QByteArrayLiteral("Reso Merce");
    const auto riempi = [&] {
        for (doc.first(); !doc.eof(); doc.next()) {
            const db::CurrentRow r = doc.row();
            if (acontiL ? vero(r.bytes(acconti)) : acconti.asBoolean())
                continue;
            bool negativo;
            if (tipoC) {
                const QByteArrayView t = r.bytes(tipo);
                negativo = t == QByteArrayView("N") || t == QByteArrayView("R");
            } else {
                const QString t = tipo.asString();
                negativo = t == QLatin1String("N") || t == QLatin1String("R");
            }
            bool attive[4];
            int n = 1;
            for (int k = 0; k < 4; ++k) {
                attive[k] = lrataL ? vero(r.bytes(lrata[k])) : lrata[k].asBoolean();
                if (k > 0 && attive[k])
                    ++n;
            }
            QString numero;
            bool letto = false;
            for (int k = 0; k < 4; ++k) {
                if (!attive[k])
                    continue;
                if (numero.isNull())
                    numero = numeroDocumento(doc, IsCliente);
                // A valid due date stored as a date is its own key ("yyyymmdd"); one kept as text
                // (an older layout) is read as the other dates typed by hand.
                QDate scadenza;
                QByteArray chiave;
                if (drataD) {
                    const QByteArrayView b = r.bytes(drata[k]);
                    scadenza = drata[k].asDate();
                    chiave = scadenza.isValid() ? QByteArray(b.data(), 8) : QByteArrayLiteral("10000000");
                } else {
                    scadenza = drata[k].asDate();
                    chiave = (drata[k].type() == FieldType::Date ? chiaveScadenza(scadenza)
                                                                 : DataToMyData(drata[k].asString()))
                                 .toLatin1();
                }
                if (chiave == "10000000") {
                    errori
                        << QStringLiteral("Errore Data Rata N°%1\r in Fattura N°%2").arg(k + 1).arg(numero);
                    continue;
                }
                if (!letto) {
                    // What every instalment of the document shares, put in the row once.
                    letto = true;
                    copia(rNome, r, nome);
                    // The code is a number: stored as one, without reading the text back as a number.
                    const QString testoCodice = codice.asString();
                    qint64 numeroCodice = 0;
                    if (LeggiIntero(testoCodice, numeroCodice))
                        db::cell::putNumber(riga.data(), rDitta, double(numeroCodice), nomeTabella);
                    else
                        testo(rDitta, testoCodice);
                    if (IsCliente)
                        db::cell::putNumber(riga.data(), rAgente, r.number(agente), nomeTabella);
                    db::cell::putNumber(riga.data(), rNumReg, r.number(numReg), nomeTabella);
                    testo(rNumero, numero.left(10));
                    copia(rData, r, dataFat);
                }
                const char numeroRata[3] = {char('1' + k), '/', char('0' + n)};
                ascii(rNumRata, QByteArrayView(numeroRata, 3));
                if (rDataD)
                    std::memcpy(riga.data() + rRData.offset, chiave.constData(), 8);
                else
                    db::cell::putDate(riga.data(), rRData, scadenza, nomeTabella);
                const double importo = r.number(prata[k]);
                db::cell::putNumber(riga.data(), rPData, negativo ? -importo : importo, nomeTabella);
                ascii(rMyData, chiave);
                db::cell::putLogical(riga.data(), rPag,
                                     srataL ? vero(r.bytes(srata[k])) : srata[k].asBoolean(), nomeTabella);
                if (negativo)
                    ascii(rNote, notaNegativa);
                else
                    copia(rNote, r, nrata[k]);
                scrivi();
            }
        }
    };
    // The usual layouts: the documents are read from their rows' bytes by a few threads, each
    // making the list's rows of a stretch of documents in a buffer of its own; the rows then go to
    // the table here, in the documents' order, as the walk below would write them.
    const std::optional<ColonneDocumento> usuali =
        conMemo || !rDataD ? std::nullopt : colonneUsuali(doc, IsCliente);
    bool fatto = false;
    if (usuali) {
        const ColonneRate cr{&rNome,    &rDitta, &rAgente, &rNumReg, &rNumero, &rData,
                             &rNumRata, &rRData, &rPData,  &rMyData, &rPag,    &rNote};
        std::vector<Tratto> tratti =
            leggiInParallelo(doc.file(), *usuali, IsCliente, cr, lunghezza, nomeTabella, notaNegativa);
        // The rows read are those the cursor holds (another program's change found meanwhile: the
        // walk below reads them again as they are now).
        doc.lookAtFile();
        if (db::Reader::stampOf(doc) == letti) {
            db::Reader::noteAllRead(doc);
            size_t righe = 0;
            for (const Tratto &t : tratti)
                righe += t.righe.size() / lunghezza;
            if (righe < esistenti) {
                rate.emptyTable();
                esistenti = 0;
            }
            for (const Tratto &t : tratti) {
                errori << t.errori;
                for (size_t at = 0; at < t.righe.size(); at += lunghezza) {
                    std::memcpy(riga.data(), t.righe.data() + at, lunghezza);
                    scrivi();
                }
            }
            fatto = true;
        }
    }
    if (!fatto) {
        riempi();
        if (scritte < esistenti) {
            errori.clear();
            rate.emptyTable();
            esistenti = scritte = 0;
            riempi();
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
