#include "reports/statistiche/Statistiche.h"

#include "db/Table.h"

#include "foundation/shared/DataRiga.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/NumeroArticolo.h"
#include "foundation/shared/Routines.h"
#include "reports/statistiche/RigheFile.h"

#include <QDate>
#include <QStringList>


#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>
#include <string>
#include <string_view>

ChiaviPeriodo chiaviPeriodo(PeriodoStat p, const QString &anno, const QString &mese, const QString &dal,
                            const QString &al)
{
    switch (p) {
    case PeriodoStat::Qualsiasi:
        return {QStringLiteral("10000000"), QStringLiteral("30000000")};
    case PeriodoStat::AnnoCorrente:
        return {anno + QStringLiteral("0101"), anno + QStringLiteral("1231")};
    case PeriodoStat::MeseCorrente:
        return {anno + mese + QStringLiteral("01"), anno + mese + QStringLiteral("31")};
    case PeriodoStat::DalAl:
        break;
    }
    const QString da = MakeMyData(dal);
    return {da, MakeMyData(al)};
}

QString testoPeriodo(PeriodoStat p, const QString &anno, const QString &mese, const QString &dal,
                     const QString &al)
{
    switch (p) {
    case PeriodoStat::Qualsiasi:
        return {};
    case PeriodoStat::AnnoCorrente:
        return QStringLiteral("Anno ") + anno;
    case PeriodoStat::MeseCorrente:
        return QStringLiteral("Mese ") + mese + QLatin1Char('/') + anno;
    case PeriodoStat::DalAl:
        break;
    }
    return QStringLiteral("dal ") + dal + QStringLiteral(" al ") + al;
}

namespace {

// The line's customer: its NUMCLI as a whole number, 10000 when it is none.
int clienteRiga(const QString &numcli)
{
    qint64 n = 0;
    if (!LeggiIntero(numcli, n) || n < INT_MIN || n > INT_MAX)
        return 10000;
    return int(n);
}

// The sums read straight from the file; false when the table must be read through a cursor. The
// lines of a document share date, customer and kind, so those are worked out once per change. A
// big file is read by a few readers side by side, each summing its run of lines apart; the runs'
// sums are added in file order.
bool sommaFile(db::Database &db, const QString &nome, bool tutti, bool conCliente, bool note, int codice,
               const QString &da, const QString &a, SommeArticoli &s, const std::function<void()> &mentre)
{
    const bool perCliente = conCliente && !tutti;
    static constexpr std::array<righe::Colonna, 7> colonne = {{{"DATAREG", false},
                                                               {"NUMCLI", false},
                                                               {"CODICE", true},
                                                               {"QUANTITA", true},
                                                               {"IMPORTO", true},
                                                               {"PREZZOACQ", true},
                                                               {"TIPO", false}}};
    // The same bytes as last time: nothing to work out again.
    const auto uguale = [](QByteArray &ultimo, const char *riga, const db::FieldDef &f) {
        const char *p = riga + f.offset;
        if (ultimo.size() == f.width && std::memcmp(ultimo.constData(), p, size_t(f.width)) == 0)
            return true;
        ultimo = QByteArray(p, f.width);
        return false;
    };
    struct Lettore {
        std::unique_ptr<SommeArticoli> proprie; // a reader's own sums when there are several
        SommeArticoli *somme = nullptr;
        QByteArray ultimaData, ultimoCliente, ultimoTipo;
        bool dataDentro = false, clienteGiusto = false;
        double segnoTipo = 1.0;
    };
    std::vector<Lettore> lettori;
    const auto prepara = [&](size_t n) {
        lettori.resize(n);
        for (Lettore &l : lettori) {
            if (n > 1)
                l.proprie = std::make_unique<SommeArticoli>();
            l.somme = n > 1 ? l.proprie.get() : &s;
        }
    };
    // The period's ends as bytes, for keys read from the bytes of a date (ends of plain ASCII).
    const auto ascii = [](const QString &t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    const bool estremiAscii = ascii(da) && ascii(a);
    const std::string daB = da.toStdString(), aB = a.toStdString();
    const bool letto = righe::PerOgniRigaAFette(db, nome, colonne, prepara, [&](size_t k, const char *riga, const auto &c) {
        Lettore &l = lettori[k];
        if (!uguale(l.ultimaData, riga, *c[0])) {
            char chiaveB[8];
            if (estremiAscii && ChiaveDataSemplice(riga + c[0]->offset, c[0]->width, chiaveB)) {
                const std::string_view chiave(chiaveB, 8);
                l.dataDentro = !(chiave < daB || chiave > aB);
            } else {
                const QString chiave = DataToMyData(db::cell::text(riga, *c[0]));
                l.dataDentro = !(chiave < da || chiave > a);
            }
        }
        if (!l.dataDentro)
            return;
        if (perCliente) {
            if (!uguale(l.ultimoCliente, riga, *c[1]))
                l.clienteGiusto = clienteRiga(db::cell::text(riga, *c[1])) == codice;
            if (!l.clienteGiusto)
                return;
        }
        if (db::cell::isBlank(riga, *c[2]))
            return;
        const double cod = db::cell::number(riga, *c[2]);
        if (cod < 0 || cod >= 30000 || cod != std::floor(cod))
            return;
        const size_t n = size_t(cod);
        const double q = db::cell::number(riga, *c[3]), v = db::cell::number(riga, *c[4]);
        const double u = v - q * db::cell::number(riga, *c[5]);
        if (note && !uguale(l.ultimoTipo, riga, *c[6]))
            l.segnoTipo = db::cell::text(riga, *c[6]) == QLatin1String("N") ? -1.0 : 1.0;
        const double segno = note ? l.segnoTipo : 1.0;
        l.somme->quantita[n] += segno * q;
        l.somme->importo[n] += segno * v;
        l.somme->utile[n] += segno * u;
    }, mentre);
    if (!letto)
        return false;
    for (const Lettore &l : lettori) {
        if (!l.proprie)
            continue;
        for (size_t n = 0; n < size_t(CodiciArticolo); ++n) {
            s.quantita[n] += l.proprie->quantita[n];
            s.importo[n] += l.proprie->importo[n];
            s.utile[n] += l.proprie->utile[n];
        }
    }
    return true;
}

// True when the rows were read straight from the file (`mentre` run meanwhile).
bool sommaTabella(db::Database &db, const QString &nome, bool tutti, bool conCliente, bool note, int codice,
                  const QString &da, const QString &a, SommeArticoli &s, const std::function<void()> &mentre = {})
{
    if (sommaFile(db, nome, tutti, conCliente, note, codice, da, a, s, mentre))
        return true;
    db::Table t(&db, nome);
    t.setReadOnly(true);
    t.open();
    const db::Field fData = t.fieldByName("DATAREG"), fCli = t.fieldByName("NUMCLI"),
                    fCod = t.fieldByName("CODICE"), fQta = t.fieldByName("QUANTITA"),
                    fImp = t.fieldByName("IMPORTO"), fAcq = t.fieldByName("PREZZOACQ"),
                    fTipo = t.fieldByName("TIPO");
    for (t.first(); !t.eof(); t.next()) {
        const QString chiave = DataToMyData(fData.asString());
        if (chiave < da || chiave > a)
            continue;
        if (conCliente && !tutti && clienteRiga(fCli.asString()) != codice)
            continue;
        if (fCod.isNull())
            continue;
        const double c = fCod.asFloat();
        if (c < 0 || c >= 30000 || c != std::floor(c))
            continue;
        const int n = int(c);
        const double q = fQta.asFloat(), v = fImp.asFloat();
        const double u = v - q * fAcq.asFloat();
        const double segno = (note && fTipo.asString() == QLatin1String("N")) ? -1.0 : 1.0;
        s.quantita[n] += segno * q;
        s.importo[n] += segno * v;
        s.utile[n] += segno * u;
    }
    return false;
}

} // namespace

namespace {

// The last sums worked out, kept while the line files they came from stand as they were read.
struct SommeTenute {
    int codice = 0;
    QString da, a;
    bool preventivi = false;
    std::vector<QByteArray> file; // ImprontaTabella of each line file
    std::shared_ptr<const SommeArticoli> somme;
};
SommeTenute &tenute()
{
    static SommeTenute t;
    return t;
}
uint64_t g_firme = 0;

} // namespace

namespace {

// CalcVendite, running `mentre` on the caller's thread while the invoice lines are read, when they
// are read from their file.
SommeArticoli calcVendite(db::Database &db, int codice, const QString &da, const QString &a, bool preventivi,
                          const std::function<void()> &mentre)
{
    const bool tutti = codice == 0;
    QStringList tabelle;
    if (tutti)
        tabelle << QStringLiteral("ARCART_D");
    tabelle << QStringLiteral("ARCART_V") << QStringLiteral("ARCART_B");
    if (preventivi)
        tabelle << QStringLiteral("ARCART_P");
    tabelle << QStringLiteral("ARCART_F");
    // The files as they stand now (none written so lately that a later write could share its
    // times); the sums of the same period from the same files are those kept.
    std::vector<QByteArray> prima;
    bool riconoscibili = !db.inTransaction();
    for (qsizetype i = 0; i < tabelle.size() && riconoscibili; ++i) {
        prima.push_back(ImprontaTabella(db, tabelle[i]));
        riconoscibili = !prima.back().isEmpty();
    }
    SommeTenute &t = tenute();
    if (riconoscibili && t.somme && t.codice == codice && t.da == da && t.a == a && t.preventivi == preventivi &&
        t.file == prima)
        return *t.somme;
    SommeArticoli s;
    bool dalFile = true;
    dalFile = (!tutti || sommaTabella(db, QStringLiteral("ARCART_D"), tutti, false, false, codice, da, a, s)) && dalFile;
    dalFile = sommaTabella(db, QStringLiteral("ARCART_V"), tutti, true, true, codice, da, a, s, mentre) && dalFile;
    dalFile = sommaTabella(db, QStringLiteral("ARCART_B"), tutti, true, false, codice, da, a, s) && dalFile;
    if (preventivi)
        dalFile = sommaTabella(db, QStringLiteral("ARCART_P"), tutti, true, false, codice, da, a, s) && dalFile;
    dalFile = sommaTabella(db, QStringLiteral("ARCART_F"), tutti, true, false, codice, da, a, s) && dalFile;
    // Kept only when every file was read as it stood before and after.
    bool tenere = riconoscibili && dalFile;
    for (qsizetype i = 0; i < tabelle.size() && tenere; ++i)
        tenere = ImprontaTabella(db, tabelle[i]) == prima[size_t(i)];
    if (tenere) {
        s.firma = ++g_firme;
        t = {codice, da, a, preventivi, std::move(prima), std::make_shared<const SommeArticoli>(s)};
    } else {
        t = {};
    }
    return s;
}

} // namespace

SommeArticoli CalcVendite(db::Database &db, int codice, const QString &da, const QString &a, bool preventivi)
{
    return calcVendite(db, codice, da, a, preventivi, {});
}

namespace {

// What TABLE5 was last filled with: the sums (their firma) and ARTICOLI as they stood, and the
// table as it was left. While all three stand, the table holds the rows a new filling would write.
struct Riempimento {
    uint64_t firma = 0;
    std::pair<uint64_t, uint64_t> articoli, tabella;
};
Riempimento g_riempito;

// A row of TABLE5 made in a buffer of its own, each cell as the cursor's setters would make it for
// a column of any kind. A memo column (none in the shipped layout) has no place in the row's
// bytes: its text is kept apart and set through its Field when the row is written.
struct RigaTable5 {
    const std::vector<db::FieldDef> &colonne;
    const QString &nome;
    char *r = nullptr;
    std::vector<std::pair<int, QString>> *memo = nullptr; // column and text; a null text: blank

    void testo(const db::FieldDef &f, const db::CurrentRow &riga, const db::Field &da) const
    {
        if (f.isBlob()) {
            memo->emplace_back(int(&f - colonne.data()), riga.text(da));
        } else if (f.type == db::FieldType::Character && da.type() == db::FieldType::Character) {
            // Its bytes: what the cell's text, written back, would give (the code page maps every byte).
            const QByteArrayView b = riga.bytes(da);
            const size_t n = std::min<size_t>(size_t(b.size()), size_t(f.width));
            std::memcpy(r + f.offset, b.data(), n);
            std::memset(r + f.offset + n, ' ', size_t(f.width) - n);
        } else {
            db::cell::putString(r, f, riga.text(da), nome);
        }
    }
    void numero(const db::FieldDef &f, double v) const { db::cell::putNumber(r, f, v, nome); }
    void vuoto(const db::FieldDef &f) const
    {
        if (f.isBlob())
            memo->emplace_back(int(&f - colonne.data()), QString());
        else
            db::cell::setBlank(r, f);
    }
    // A number from an article's column: blank when it is blank or its text is no number.
    void copiaNumero(const db::FieldDef &f, const db::Field &da, const db::CurrentRow &riga) const
    {
        if (da.isNull())
            return vuoto(f);
        if (da.type() != db::FieldType::Character)
            return numero(f, riga.number(da));
        if (qint64 v = 0; NumeroArticolo(riga, da, v))
            return numero(f, double(v));
        bool ok = false;
        const double v = da.asString().trimmed().toDouble(&ok);
        if (ok)
            numero(f, v);
        else
            vuoto(f);
    }
};

// The rows of TABLE5 made from ARTICOLI (description order) before the sums are known: the texts
// and codes of every numbered article the sums may take, the three figures left for later.
struct ArticoliPronti {
    std::pair<uint64_t, uint64_t> articoli; // ARTICOLI as it stood
    std::vector<db::FieldDef> colonne;      // the layout of TABLE5 they were made for
    size_t lung = 0;
    bool conMemo = false;
    struct Articolo {
        size_t n = 0;
        double aliquota = 0;
        // A cell that could not be made: its texts (thrown first) or its codes (after the figures).
        std::exception_ptr errore;
        bool erroreNeiTesti = false;
    };
    std::vector<Articolo> articoli_;
    std::vector<char> righe;
    std::vector<std::vector<std::pair<int, QString>>> memo; // by article, when TABLE5 has memo columns
};

// TABLE5's column named `n` in `colonne`.
const db::FieldDef &colonnaDi(db::Table &t5, const std::vector<db::FieldDef> &colonne, const char *n)
{
    return colonne[size_t(t5.fieldByName(n).index())];
}

// Walks `art` (open) making the rows of the articles `prende(n)` takes; a cell that cannot be
// made is kept with its article, for the moment (if ever) the article is written.
template <class Prende>
ArticoliPronti preparaArticoli(db::Table &art, db::Table &t5, Prende &&prende)
{
    ArticoliPronti p;
    const db::Field aCodice = art.fieldByName("CODICE"), aIva = art.fieldByName("IVA"),
                    aBarcode = art.fieldByName("BARCODE"), aCodedue = art.fieldByName("CODEDUE"),
                    aDescrizion = art.fieldByName("DESCRIZION"), aNumcat = art.fieldByName("NUMCAT"),
                    aNumfor = art.fieldByName("NUMFOR");
    const db::DbfFile &f5 = t5.file();
    p.colonne = f5.fields();
    const auto colonna = [&](const char *n) -> const db::FieldDef & { return colonnaDi(t5, p.colonne, n); };
    const db::FieldDef &barcode = colonna("BARCODE"), &codedue = colonna("CODEDUE"), &articolo = colonna("ARTICOLO"),
                       &numcat = colonna("NUMCAT"), &numfor = colonna("NUMFOR"), &iva = colonna("IVA");
    const QString nome = QStringLiteral("TABLE5");
    p.lung = size_t(f5.recordLength());
    p.conMemo = std::any_of(p.colonne.begin(), p.colonne.end(), [](const db::FieldDef &f) { return f.isBlob(); });
    std::vector<std::pair<int, QString>> memoRiga;
    for (art.first(); !art.eof(); art.next()) {
        const db::CurrentRow riga = art.row();
        qint64 n = 0;
        if (!NumeroArticolo(riga, aCodice, n))
            continue;
        if (n < 0 || n >= 30000 || !prende(size_t(n)))
            continue;
        ArticoliPronti::Articolo a;
        a.n = size_t(n);
        p.righe.resize(p.righe.size() + p.lung, ' ');
        const RigaTable5 r{p.colonne, nome, p.righe.data() + p.righe.size() - p.lung, &memoRiga};
        try {
            a.erroreNeiTesti = true;
            a.aliquota = riga.number(aIva);
            r.testo(barcode, riga, aBarcode);
            r.testo(codedue, riga, aCodedue);
            r.testo(articolo, riga, aDescrizion);
            a.erroreNeiTesti = false;
            r.copiaNumero(numcat, aNumcat, riga);
            r.copiaNumero(numfor, aNumfor, riga);
            r.copiaNumero(iva, aIva, riga);
        } catch (const db::DbError &) {
            a.errore = std::current_exception();
        }
        p.articoli_.push_back(a);
        if (p.conMemo)
            p.memo.push_back(std::exchange(memoRiga, {}));
    }
    p.articoli = art.rowsStamp();
    return p;
}

// TABLE5 and ARTICOLI (read only, in description order), opened.
void apriTable5(db::Table &t5, db::Table &art)
{
    t5.open();
    art.setReadOnly(true);
    art.open();
}

// Writes TABLE5 (`t5`) from the articles made ahead in `pronti` (made again here from `art`
// unless ARTICOLI and TABLE5's layout stand as they were made from).
void caricaTable5(db::Database &db, const SommeArticoli &somme, std::optional<ArticoliPronti> pronti, db::Table &t5,
                  db::Table &art)
{
    if (somme.firma != 0 && somme.firma == g_riempito.firma && art.rowsStamp() == g_riempito.articoli &&
        t5.rowsStamp() == g_riempito.tabella)
        return;
    g_riempito = {};
    const db::DbfFile &f5 = t5.file();
    const auto uguali = [](const std::vector<db::FieldDef> &x, const std::vector<db::FieldDef> &y) {
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](const auto &a, const auto &b) {
                   return a.name == b.name && a.type == b.type && a.offset == b.offset && a.width == b.width &&
                          a.decimals == b.decimals;
               });
    };
    if (!pronti || pronti->articoli != art.rowsStamp() || !uguali(pronti->colonne, f5.fields()) ||
        pronti->lung != size_t(f5.recordLength()))
        pronti = preparaArticoli(art, t5, [&](size_t n) { return somme.quantita[n] != 0; });
    const ArticoliPronti &p = *pronti;
    const auto colonna = [&](const char *n) -> const db::FieldDef & { return colonnaDi(t5, p.colonne, n); };
    const db::FieldDef &quantita = colonna("QUANTITA"), &incasso = colonna("INCASSO"), &utile = colonna("UTILE");
    const QString nome = QStringLiteral("TABLE5");
    const size_t lung = p.lung;
    std::vector<char> righe;
    std::vector<const std::vector<std::pair<int, QString>> *> memo; // by row, when the table has memo columns
    std::vector<std::pair<int, QString>> nessuno;
    uint32_t quante = 0;
    for (size_t i = 0; i < p.articoli_.size(); ++i) {
        const ArticoliPronti::Articolo &a = p.articoli_[i];
        const size_t n = a.n;
        if (somme.quantita[n] == 0)
            continue;
        if (a.errore && a.erroreNeiTesti)
            std::rethrow_exception(a.errore);
        righe.insert(righe.end(), p.righe.begin() + std::ptrdiff_t(i * lung),
                     p.righe.begin() + std::ptrdiff_t((i + 1) * lung));
        const RigaTable5 r{p.colonne, nome, righe.data() + righe.size() - lung, &nessuno};
        r.numero(quantita, somme.quantita[n]);
        r.numero(incasso, somme.importo[n] + somme.importo[n] * a.aliquota * 0.01);
        r.numero(utile, somme.utile[n]);
        if (a.errore)
            std::rethrow_exception(a.errore);
        if (p.conMemo)
            memo.push_back(&p.memo[i]);
        ++quante;
    }
    const Riempimento fatto{somme.firma, p.articoli, {}};
    art.close();
    // The table already holds these very rows (the same period opened again with nothing sold or
    // changed since): there is nothing to write.
    if (!p.conMemo && f5.recordCount() == quante && f5.deletedCount() == 0 && !f5.beingWritten()) {
        bool stesse = true;
        for (uint32_t i = 0; i < quante && stesse; ++i)
            stesse = std::memcmp(f5.record(i), righe.data() + i * lung, lung) == 0;
        if (stesse) {
            g_riempito = {fatto.firma, fatto.articoli, t5.rowsStamp()};
            return;
        }
    }
    db::Transaction tx(db, QStringLiteral("statistico vendite"));
    t5.emptyTable();
    for (uint32_t i = 0; i < quante; ++i) {
        t5.append();
        t5.setRowBytes(righe.data() + i * lung);
        if (p.conMemo)
            for (const auto &[c, testo] : *memo[i]) {
                if (testo.isNull())
                    t5.field(c).clear();
                else
                    t5.field(c).setString(testo);
            }
        t5.post();
    }
    tx.commit();
    g_riempito = {fatto.firma, fatto.articoli, t5.rowsStamp()};
}

} // namespace

void CaricaTable5(db::Database &db, const SommeArticoli &somme)
{
    db::Table t5(&db, QStringLiteral("TABLE5"));
    db::Table art(&db, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION"));
    apriTable5(t5, art);
    caricaTable5(db, somme, std::nullopt, t5, art);
}

void CaricaStatistiche(db::Database &db, int codice, const QString &da, const QString &a, bool preventivi)
{
    // The articles are read while helpers read the invoice lines, rather than after them.
   
    std::optional<ArticoliPronti> pronti;
    db::Table t5(&db, QStringLiteral("TABLE5"));
    db::Table art(&db, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION"));
    const SommeArticoli somme = calcVendite(db, codice, da, a, preventivi, [&] {
        try {
            apriTable5(t5, art);
            pronti = preparaArticoli(art, t5, [](size_t) { return true; });
        } catch (...) {
            pronti.reset(); // what went wrong is told where it always was, after the sums
        }
    });
    if (!t5.active() || !art.active()) {
        t5.close();
        art.close();
        apriTable5(t5, art);
    }
    caricaTable5(db, somme, std::move(pronti), t5, art);
}

SommeCategorie VenditePerCategoria(db::Database &db)
{
    SommeCategorie s;
    db::Table t5(&db, QStringLiteral("TABLE5"));
    t5.setReadOnly(true);
    t5.open();
    for (t5.first(); !t5.eof(); t5.next()) {
        // A blank category reads as 0: the articles without one, which no category row shows.
        const double c = t5.fieldByName("NUMCAT").asFloat();
        if (c < 0 || c > 29999 || c != std::floor(c))
            continue;
        const double tot = t5.fieldByName("INCASSO").asFloat();
        const double imponibile = tot / (1 + t5.fieldByName("IVA").asFloat() * 0.01);
        s.imponibile[size_t(c)] += imponibile;
        s.imposta[size_t(c)] += tot - imponibile;
        s.totale[size_t(c)] += tot;
    }
    return s;
}
