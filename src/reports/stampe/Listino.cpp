#include "reports/stampe/Listino.h"

#include "foundation/shared/Esporta.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"
#include "platform/ListReport.h"

#include "db/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

// The columns the order line sorts by.
QStringList ColonneOrdine(SceltaArticoli::Ordine ordine, bool perBarcode)
{
    switch (ordine) {
    case SceltaArticoli::Codice:
        return {perBarcode ? QStringLiteral("BARCODE") : QStringLiteral("CODEDUE")};
    case SceltaArticoli::Fornitore:
        return {QStringLiteral("FORNITORE"), QStringLiteral("DESCRIZION")};
    case SceltaArticoli::Categoria:
        return {QStringLiteral("CATEGORIA"), QStringLiteral("DESCRIZION")};
    case SceltaArticoli::Descrizione:
        break;
    }
    return {QStringLiteral("DESCRIZION")};
}

// A sort key of one row: numbers by value, text as its code-page bytes with trailing blanks
// ignored (unsigned, as memcmp compares them), as the engine's ORDER BY compares them. The bytes
// are kept in a buffer of their own (`testi`): the walk outlives the events of the first pages.
struct Chiave {
    double numero = 0;
    size_t da = 0;
    int lunghezza = -1; // -1: a number

    Chiave(const char *riga, const db::FieldDef &f, std::string &testi)
    {
        if (f.isNumber()) {
            numero = db::cell::number(riga, f);
        } else if (f.type == db::FieldType::Logical) {
            numero = db::cell::logical(riga, f) ? 1 : 0;
        } else {
            const char *testo = riga + f.offset;
            lunghezza = f.width;
            while (lunghezza > 0 && (testo[lunghezza - 1] == ' ' || testo[lunghezza - 1] == '\0'))
                --lunghezza;
            da = testi.size();
            testi.append(testo, size_t(lunghezza));
        }
    }
    int confronta(const Chiave &b, const std::string &testi) const
    {
        if (lunghezza < 0)
            return numero < b.numero ? -1 : (numero > b.numero ? 1 : 0);
        const int c =
            std::memcmp(testi.data() + da, testi.data() + b.da, size_t(std::min(lunghezza, b.lunghezza)));
        if (c != 0)
            return c;
        return lunghezza < b.lunghezza ? -1 : (lunghezza > b.lunghezza ? 1 : 0);
    }
};

// Rows put in their place before the walk starts: the first pages' and some more.
constexpr size_t PrimeRighe = 256;

} // namespace

// Each row with the first 16 bytes of its first key as two numbers, compared first: rows whose
// keys differ there are put in order without comparing their keys whole. Ties keep record order.
struct PercorsoArticoli::Ordine {
    struct Riga {
        std::array<quint64, 2> prefisso;
        size_t chiavi; // its keys in `chiavi`, from here
        db::Bookmark posizione;
    };
    size_t k = 0;
    std::vector<Riga> righe; // those from `pronte` on are not in order yet
    std::vector<Chiave> chiavi;
    std::string testi;
    size_t pronte = 0;

    bool prima(const Riga &a, const Riga &b) const
    {
        if (a.prefisso != b.prefisso)
            return a.prefisso < b.prefisso;
        for (size_t i = 0; i < k; ++i)
            if (const int c = chiavi[a.chiavi + i].confronta(chiavi[b.chiavi + i], testi))
                return c < 0;
        return a.posizione < b.posizione;
    }
};

PercorsoArticoli::~PercorsoArticoli() = default;

// The rows are put in order in memory and visited through their bookmarks: the same order as the
// query of the order line (ties in record order), without copying the table (photos included)
// into a result file first. Only the first rows are sorted before the walk starts; the others
// are set apart from them (each comes after every one of them) and sorted when reached.
PercorsoArticoli::PercorsoArticoli(db::Database &db, const SceltaArticoli &scelta, bool perBarcode)
    : m_s(scelta), m_t(&db, QStringLiteral("ARTICOLI")), m_ordine(std::make_unique<Ordine>())
{
    m_t.setReadOnly(true);
    m_t.open();
    const db::DbfFile &file = m_t.file();
    std::vector<db::FieldDef> colonne;
    for (const QString &c : ColonneOrdine(scelta.ordine, perBarcode))
        colonne.push_back(file.fields()[size_t(m_t.fieldByName(c).index())]);
    Ordine &o = *m_ordine;
    o.k = colonne.size();
    const size_t n = size_t(m_t.recordCount());
    o.righe.reserve(n);
    o.chiavi.reserve(n * o.k);
    m_tutte.reserve(n);
    // One supplier's or category's list holds its articles only.
    const QString chiave =
        scelta.ordine == SceltaArticoli::Fornitore ? QStringLiteral("NUMFOR") : QStringLiteral("NUMCAT");
    for (m_t.first(); !m_t.eof(); m_t.next()) {
        if (scelta.unoSolo() && TestoChiave(m_t, chiave) != scelta.scelto)
            continue;
        Ordine::Riga r{{0, 0}, o.chiavi.size(), m_t.physicalRecNo()};
        const char *dati = file.record(uint32_t(r.posizione));
        for (const db::FieldDef &f : colonne)
            o.chiavi.emplace_back(dati, f, o.testi);
        // Bytes past the text's end read as 0: a text that is the start of another comes first,
        // and one with a 0 of its own ties here and is compared whole.
        const Chiave &prima = o.chiavi[r.chiavi];
        const char *testo = o.testi.data() + prima.da;
        for (int i = 0; i < std::min(prima.lunghezza, 16); ++i)
            r.prefisso[size_t(i / 8)] |= quint64(static_cast<unsigned char>(testo[i])) << (56 - 8 * (i % 8));
        o.righe.push_back(r);
        m_tutte.push_back(r.posizione);
    }
    ordinaFinoA(PrimeRighe);
    daCapo();
}

void PercorsoArticoli::ordinaFinoA(size_t n)
{
    if (!m_ordine)
        return;
    Ordine &o = *m_ordine;
    const auto prima = [&o](const Ordine::Riga &a, const Ordine::Riga &b) { return o.prima(a, b); };
    const auto da = o.righe.begin() + std::ptrdiff_t(o.pronte);
    if (n >= o.righe.size()) {
        std::sort(da, o.righe.end(), prima);
        n = o.righe.size();
    } else if (n > o.pronte) {
        const auto a = o.righe.begin() + std::ptrdiff_t(n);
        std::nth_element(da, a, o.righe.end(), prima);
        std::sort(da, a, prima);
    }
    o.pronte = std::max(o.pronte, n);
    for (size_t i = m_righe.size(); i < o.pronte; ++i)
        m_righe.push_back(o.righe[i].posizione);
    if (o.pronte == o.righe.size())
        m_ordine.reset();
}

bool PercorsoArticoli::avanti()
{
    m_nuovoGruppo = false;
    const QString colonna =
        m_s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("NUMFOR") : QStringLiteral("NUMCAT");
    for (;;) {
        if (m_prossima == m_righe.size()) {
            if (!m_ordine)
                return false;
            ordinaFinoA(std::numeric_limits<size_t>::max());
            continue;
        }
        m_t.gotoBookmark(m_righe[m_prossima++]);
        if (!m_s.raggruppa())
            return true;
        const QString chiave = TestoChiave(m_t, colonna);
        if (m_s.unoSolo() && chiave != m_s.scelto)
            continue;
        if (chiave != m_chiave) {
            m_chiave = chiave;
            m_nuovoGruppo = true;
        }
        return true;
    }
}

void PercorsoArticoli::daCapo()
{
    m_prossima = 0;
    m_chiave = m_s.unoSolo() ? m_s.scelto : QStringLiteral("-1");
    m_nuovoGruppo = false;
}

QString PercorsoArticoli::nomeGruppo()
{
    return m_t
        .fieldByName(m_s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("FORNITORE")
                                                             : QStringLiteral("CATEGORIA"))
        .asString();
}

double PrezzoAcquistoNetto(double prezzo, double sconto, double iva, bool ivati)
{
    double p = prezzo * (1 - sconto * 0.01);
    if (ivati)
        p *= 1 + iva * 0.01;
    return p;
}

double PrezzoAcquistoNetto(db::Table &t, bool ivati)
{
    return PrezzoAcquistoNetto(t.fieldByName(QStringLiteral("PREZZOACQ")).asFloat(),
                               t.fieldByName(QStringLiteral("SCOACQ")).asFloat(),
                               t.fieldByName(QStringLiteral("IVA")).asFloat(), ivati);
}

double PrezzoListino(double prezzo, double sconto, double iva, bool ivati)
{
    double p = prezzo;
    if (ivati)
        p *= (1 - sconto * 0.01) * (1 + iva * 0.01);
    return p;
}

namespace {

QString ColonnaListino(int listino)
{
    return QStringLiteral("PREZZO%1").arg(listino >= 1 && listino <= 3 ? listino : 1);
}

} // namespace

double PrezzoListino(db::Table &t, int listino, bool ivati)
{
    return PrezzoListino(t.fieldByName(ColonnaListino(listino)).asFloat(),
                         t.fieldByName(QStringLiteral("SCONTO")).asFloat(),
                         t.fieldByName(QStringLiteral("IVA")).asFloat(), ivati);
}

QString CodiceArticolo(db::Table &t, bool barcode)
{
    return t.fieldByName(barcode ? QStringLiteral("BARCODE") : QStringLiteral("CODEDUE")).asString();
}

namespace {

enum Colonna { Cod, Des, Um, Acq, Lis, Iva, Sco, Rep };

QString Testo(db::Table &t, const char *colonna)
{
    return t.fieldByName(QLatin1String(colonna)).asString();
}

} // namespace

namespace {

// Every column's type from the texts of every article of the list. A text stored as it is printed
// is sized from its bytes, without moving the cursor; a column whose stored width cannot
// overflow it, whatever its characters, is not looked at; the prices are read by bookmark.
// Columns of another kind go through the row's own texts (`riga`).
template <class Riga>
void MisuraColonne(plat::ListPage &p, PercorsoArticoli &articoli, const SceltaArticoli &s, const Riga &riga)
{
    db::Table &t = articoli.riga();
    const std::vector<db::FieldDef> &campi = t.file().fields();
    const auto campo = [&](const QString &nome) { return campi[size_t(t.fieldByName(nome).index())]; };
    struct Testo {
        int colonna;
        db::FieldDef f;
    };
    std::vector<Testo> testi;
    std::vector<int> altre; // columns read through the cursor
    const std::pair<int, QString> colonne[] = {
        {Cod, s.barcode ? QStringLiteral("BARCODE") : QStringLiteral("CODEDUE")},
        {Des, QStringLiteral("DESCRIZION")},
        {Um, QStringLiteral("MISURA")},
        {Iva, QStringLiteral("IVA")},
        {Sco, QStringLiteral("SCONTO")},
        {Rep, QStringLiteral("UBICAZIONE")}};
    for (const auto &[colonna, nome] : colonne) {
        const db::FieldDef f = campo(nome);
        // A number's text may gain a leading 0 and a decimal comma over its stored width.
        if (p.holdsAny(size_t(colonna), f.isNumber() ? f.width + 2 : f.width))
            continue;
        if (f.type == db::FieldType::Character)
            testi.push_back({colonna, f});
        else
            altre.push_back(colonna);
    }
    // A number column's value straight from the record, as Field::asFloat reads it; a column of
    // another kind through its field.
    struct Numero {
        db::Field campo;
        db::FieldDef f;
    };
    const auto numero = [&](const QString &nome) { return Numero{t.fieldByName(nome), campo(nome)}; };
    const auto valore = [](const Numero &n, const char *record, db::Bookmark b) {
        return n.f.isNumber() ? db::numtext::parseCell(record, n.f.offset, n.f.width) : n.campo.asFloatAt(b);
    };
    const Numero acquisto = numero(QStringLiteral("PREZZOACQ")), scontoAcquisto = numero(QStringLiteral("SCOACQ")),
                 prezzo = numero(ColonnaListino(s.listino)), sconto = numero(QStringLiteral("SCONTO")),
                 iva = numero(QStringLiteral("IVA"));
    plat::Canvas &c = p.canvas();
    const plat::CanvasFont era = c.font();
    p.bodyFont();
    plat::FittedColumn *const colonnaAcquisto = p.fitted(Acq), *const colonnaListino = p.fitted(Lis);
    ImportiInByte importo;
    // Texts no longer than a column holds whatever their characters need no sizing: a text
    // column's that short, an amount below the first whose text could be longer.
    const auto caratteri = [&p](int colonna) {
        int n = 0;
        while (n < 1000 && p.holdsAny(size_t(colonna), n + 1))
            ++n;
        return n;
    };
    const auto sotto = [&importo](int caratteri) {
        double limite = 0;
        for (double cifre = 9; cifre < 1e15 && int(importo(true, -cifre).size()) <= caratteri;
             cifre = cifre * 10 + 9)
            limite = cifre;
        return limite;
    };
    std::vector<int> corti;
    for (const Testo &k : testi)
        corti.push_back(caratteri(k.colonna));
    const double acquistoSotto = colonnaAcquisto ? sotto(caratteri(Acq)) : 0,
                 listinoSotto = colonnaListino ? sotto(caratteri(Lis)) : 0;
    p.bodyFont();
    const db::DbfFile &file = t.file();
    for (const db::Bookmark b : articoli.righe()) {
        const char *record = file.record(uint32_t(b));
        for (size_t i = 0; i < testi.size(); ++i) {
            const QByteArrayView testo = db::cell::bytes(record, testi[i].f);
            if (testo.size() > corti[i])
                p.fitted(size_t(testi[i].colonna))->fit(c, std::span(&testo, 1));
        }
        // Without VAT the price of a list is the price as it is stored, the purchase price less
        // its discount: the other columns are read only when they count.
        const double aliquota = s.ivati ? valore(iva, record, b) : 0;
        if (colonnaAcquisto) {
            const double v = PrezzoAcquistoNetto(valore(acquisto, record, b),
                                                 valore(scontoAcquisto, record, b), aliquota, s.ivati);
            if (!(std::fabs(v) < acquistoSotto)) {
                const QByteArrayView testo = importo(true, v);
                colonnaAcquisto->fit(c, std::span(&testo, 1));
            }
        }
        if (colonnaListino) {
            const double v = PrezzoListino(valore(prezzo, record, b), s.ivati ? valore(sconto, record, b) : 0,
                                           aliquota, s.ivati);
            if (!(std::fabs(v) < listinoSotto)) {
                const QByteArrayView testo = importo(true, v);
                colonnaListino->fit(c, std::span(&testo, 1));
            }
        }
    }
    c.setFont(era);
    if (altre.empty())
        return;
    articoli.daCapo();
    while (articoli.avanti())
        riga(t, [&p, &altre](int colonna, const QString &testo) {
            if (std::find(altre.begin(), altre.end(), colonna) != altre.end())
                p.fit(size_t(colonna), testo);
        });
    articoli.daCapo();
}

} // namespace

int DisegnaListino(plat::Canvas &c, db::Database &db, const SceltaArticoli &s, const DittaStampe &ditta,
                   const QDate &oggi)
{
    plat::ListPage p(c, ditta.carattere, 9, 150,
                     {{QStringLiteral("Codice"), 3, true, true},
                      {QStringLiteral("Descrizione"), 9, true},
                      {QStringLiteral("U.M."), 1, s.um},
                      {QStringLiteral("Prz. Acquisto"), 2, s.acquisto, true},
                      {QStringLiteral("Prz Listino"), 2, true, true},
                      {QStringLiteral("IVA"), 1, s.iva, true},
                      {QStringLiteral("Sco."), 1, s.sconto, true},
                      {QStringLiteral("Reparto"), 2, s.reparto}});
    // Every row's texts: measured on a first walk, so each column takes one type for all of them.
    const auto riga = [&](db::Table &t, const std::function<void(int, const QString &)> &cella) {
        cella(Cod, CodiceArticolo(t, s.barcode));
        cella(Des, Testo(t, "DESCRIZION"));
        cella(Um, Testo(t, "MISURA"));
        cella(Acq, FormatImporto(true, PrezzoAcquistoNetto(t, s.ivati)));
        cella(Lis, FormatImporto(true, PrezzoListino(t, s.listino, s.ivati)));
        cella(Iva, Testo(t, "IVA"));
        cella(Sco, Testo(t, "SCONTO"));
        cella(Rep, Testo(t, "UBICAZIONE"));
    };
    PercorsoArticoli articoli(db, s);
    MisuraColonne(p, articoli, s, riga);
    p.titleBlock(ditta.ragione, ditta.ragion2, oggi);
    if (s.unoSolo()) {
        p.y += p.h; // under the date line, not over it
        p.centred((s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("Fornitore: ")
                                                         : QStringLiteral("Categoria: ")) +
                  s.nomeScelto);
        p.y += p.h;
    }
    p.y += p.h;
    p.heading();
    const QString etichetta =
        s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("Fornitore:") : QStringLiteral("Categoria:");
    while (articoli.avanti()) {
        db::Table &t = articoli.riga();
        if (articoli.nuovoGruppo()) {
            p.y += p.h / 2;
            c.textOut(plat::ListPage::X0 + 10, p.y, etichetta);
            c.setBold(true);
            c.textOut(plat::ListPage::X0 + 10 + p.columnWidth(Cod), p.y, articoli.nomeGruppo());
            c.setBold(false);
            p.y += p.h + 5;
            c.line(plat::ListPage::X0, p.y, plat::ListPage::X0 + p.totalWidth(), p.y);
            p.y += 10;
        }
        riga(t, [&p](int colonna, const QString &testo) {
            if (colonna == Acq || colonna == Lis)
                p.amount(size_t(colonna), testo);
            else
                p.text(size_t(colonna), testo);
        });
        p.endRow();
    }
    return c.pageNumber();
}

QStringList RigheExportListino(db::Database &db, const SceltaArticoli &s, const QDate &oggi)
{
    QStringList righe;
    righe << QStringLiteral("LISTINO ARTICOLI - (prezzi IVA ") +
                 (s.ivati ? QStringLiteral("inclusa)") : QStringLiteral("esclusa)")) + QLatin1Char(' ') +
                 oggi.toString(QStringLiteral("dd/MM/yyyy"));
    righe << QStringLiteral(" ");
    if (s.unoSolo())
        righe << CellaExport((s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("Fornitore: ")
                                                                    : QStringLiteral("Categoria: ")) +
                             s.nomeScelto);
    QStringList testa{QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE")};
    if (s.um)
        testa << QStringLiteral("U.M.");
    if (s.acquisto)
        testa << QStringLiteral("PRZ. ACQUISTO");
    testa << QStringLiteral("PRZ. LISTINO");
    if (s.iva)
        testa << QStringLiteral("IVA");
    if (s.sconto)
        testa << QStringLiteral("SCONTO");
    testa << (s.reparto ? QStringLiteral("REPARTO") : QString()); // without it the line ends with a tab
    righe << RigaExport(testa);

    const QString etichetta =
        s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("Fornitore: ") : QStringLiteral("Categoria: ");
    PercorsoArticoli articoli(db, s);
    while (articoli.avanti()) {
        db::Table &t = articoli.riga();
        if (articoli.nuovoGruppo()) {
            righe << QStringLiteral(" ");
            righe << CellaExport(etichetta + articoli.nomeGruppo());
        }
        QStringList celle{QStringLiteral("'") + CodiceArticolo(t, s.barcode), Testo(t, "DESCRIZION")};
        QList<int> numeri;
        if (s.um)
            celle << Testo(t, "MISURA");
        if (s.acquisto) {
            numeri << int(celle.size());
            celle << FormatImporto(true, PrezzoAcquistoNetto(t, s.ivati));
        }
        numeri << int(celle.size());
        celle << FormatImporto(true, PrezzoListino(t, s.listino, s.ivati));
        if (s.iva) {
            numeri << int(celle.size());
            celle << Testo(t, "IVA");
        }
        if (s.sconto) {
            numeri << int(celle.size());
            celle << Testo(t, "SCONTO");
        }
        celle << (s.reparto ? Testo(t, "UBICAZIONE") : QString());
        righe << RigaExport(celle, numeri);
    }
    return righe;
}
