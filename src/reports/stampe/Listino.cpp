#include "reports/stampe/Listino.h"

#include "foundation/shared/Esporta.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"
#include "platform/ListReport.h"

#include "db/NumberText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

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
// ignored (unsigned, as memcmp compares them), as the engine's ORDER BY compares them.
struct Chiave {
    const char *testo = nullptr;
    int lunghezza = 0;
    double numero = 0;

    Chiave(const char *riga, const db::FieldDef &f)
    {
        if (f.isNumber()) {
            numero = db::cell::number(riga, f);
        } else if (f.type == db::FieldType::Logical) {
            numero = db::cell::logical(riga, f) ? 1 : 0;
        } else {
            testo = riga + f.offset;
            lunghezza = f.width;
            while (lunghezza > 0 && (testo[lunghezza - 1] == ' ' || testo[lunghezza - 1] == '\0'))
                --lunghezza;
        }
    }
    int confronta(const Chiave &b) const
    {
        if (!testo)
            return numero < b.numero ? -1 : (numero > b.numero ? 1 : 0);
        const int c = std::memcmp(testo, b.testo, size_t(std::min(lunghezza, b.lunghezza)));
        if (c != 0)
            return c;
        return lunghezza < b.lunghezza ? -1 : (lunghezza > b.lunghezza ? 1 : 0);
    }
};

} // namespace

// The rows are put in order in memory and visited through their bookmarks: the same order as the
// query of the order line (ties in record order), without copying the table (photos included)
// into a result file first.
PercorsoArticoli::PercorsoArticoli(db::Database &db, const SceltaArticoli &scelta, bool perBarcode)
    : m_s(scelta), m_t(&db, QStringLiteral("ARTICOLI"))
{
    m_t.setReadOnly(true);
    m_t.open();
    const db::DbfFile &file = m_t.file();
    std::vector<db::FieldDef> colonne;
    for (const QString &c : ColonneOrdine(scelta.ordine, perBarcode))
        colonne.push_back(file.fields()[size_t(m_t.fieldByName(c).index())]);
    // Each row with the first 16 bytes of its first key as two numbers, compared first: rows
    // whose keys differ there are put in order without reading their keys from the table.
    struct Riga {
        std::array<quint64, 2> prefisso;
        size_t chiavi; // its keys in `chiavi`, from here
        db::Bookmark posizione;
    };
    const size_t k = colonne.size();
    std::vector<Riga> righe;
    std::vector<Chiave> chiavi;
    righe.reserve(size_t(m_t.recordCount()));
    chiavi.reserve(size_t(m_t.recordCount()) * k);
    // One supplier's or category's list holds its articles only.
    const QString chiave =
        scelta.ordine == SceltaArticoli::Fornitore ? QStringLiteral("NUMFOR") : QStringLiteral("NUMCAT");
    for (m_t.first(); !m_t.eof(); m_t.next()) {
        if (scelta.unoSolo() && TestoChiave(m_t, chiave) != scelta.scelto)
            continue;
        Riga r{{0, 0}, chiavi.size(), m_t.physicalRecNo()};
        const char *dati = file.record(uint32_t(r.posizione));
        for (const db::FieldDef &f : colonne)
            chiavi.emplace_back(dati, f);
        // Bytes past the text's end read as 0: a text that is the start of another comes first,
        // and one with a 0 of its own ties here and is compared whole.
        const Chiave &prima = chiavi[r.chiavi];
        for (int i = 0; prima.testo && i < std::min(prima.lunghezza, 16); ++i)
            r.prefisso[size_t(i / 8)] |= quint64(static_cast<unsigned char>(prima.testo[i])) << (56 - 8 * (i % 8));
        righe.push_back(r);
    }
    std::sort(righe.begin(), righe.end(),
              [](const Riga &a, const Riga &b) { return a.posizione < b.posizione; });
    std::stable_sort(righe.begin(), righe.end(), [&chiavi, k](const Riga &a, const Riga &b) {
        if (a.prefisso != b.prefisso)
            return a.prefisso < b.prefisso;
        for (size_t i = 0; i < k; ++i)
            if (const int c = chiavi[a.chiavi + i].confronta(chiavi[b.chiavi + i]))
                return c < 0;
        return false;
    });
    m_righe.reserve(righe.size());
    for (const Riga &r : righe)
        m_righe.push_back(r.posizione);
    daCapo();
}

bool PercorsoArticoli::avanti()
{
    m_nuovoGruppo = false;
    const QString colonna =
        m_s.ordine == SceltaArticoli::Fornitore ? QStringLiteral("NUMFOR") : QStringLiteral("NUMCAT");
    while (m_prossima < m_righe.size()) {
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
    return false;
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

// The bytes of a character column as its text shows them: without the trailing blanks.
QByteArrayView Bytes(const char *record, const db::FieldDef &f)
{
    const char *b = record + f.offset;
    int n = f.width;
    while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\0'))
        --n;
    return {b, n};
}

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
    const db::DbfFile &file = t.file();
    for (const db::Bookmark b : articoli.righe()) {
        const char *record = file.record(uint32_t(b));
        for (const Testo &k : testi) {
            const QByteArrayView testo = Bytes(record, k.f);
            p.fitted(size_t(k.colonna))->fit(c, std::span(&testo, 1));
        }
        const double aliquota = valore(iva, record, b);
        if (colonnaAcquisto) {
            const QByteArrayView testo = importo(
                true, PrezzoAcquistoNetto(valore(acquisto, record, b), valore(scontoAcquisto, record, b),
                                          aliquota, s.ivati));
            colonnaAcquisto->fit(c, std::span(&testo, 1));
        }
        if (colonnaListino) {
            const QByteArrayView testo =
                importo(true, PrezzoListino(valore(prezzo, record, b), valore(sconto, record, b), aliquota, s.ivati));
            colonnaListino->fit(c, std::span(&testo, 1));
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
