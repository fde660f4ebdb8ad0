/*
 * Rebuilds one article's history in two passes over the database. The first pass takes the
 * article's rows from each line table, straight from the file when its layout allows and through
 * the engine otherwise, adds them to TABLE1 and sums signed amounts and quantities. The second
 * pass walks TABLE1 once for each header table it needs, looks the document up by NUMREG and
 * writes the finished row to TABLE2. The letter in ARCHIVIO is what joins the two passes, so the
 * source and header lists must agree on it. The filter and the total at the end serve whoever
 * shows TABLE2.
 */
#include "StoricoArticolo.h"

#include "Campo.h"
#include "db/NumberText.h"
#include "db/Table.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/shared/Scansione.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

// One line table to read. The letter goes to ARCHIVIO and later picks the header table, so two
// sources may share it when their documents have the same header table, as ARCART_A and ARCART_R
// do.
struct Fonte {
    const char *tabella;
    QChar lettera;
    bool acquisto;
    bool negativa;
};

// Signed running totals for one side, shared by all the sources of that side, so the average is
// weighted by quantity and not a mean of prices.
struct Somme {
    double importo = 0, quantita = 0;
};

// A row's line as the sums and TABLE1 take it.
struct Riga {
    // The price is still before the discount, and the discount is a percentage.
    double numReg, quantita, importo, prezzo, sconto;
    bool nota; // TIPO "N"
};

// Both reading paths end here, so a line weighs the same whichever way it was read. The sign goes
// on amount and quantity but not on the price: a line of 2 pieces for 20 from a negative source
// adds -20 and -2 to the sums, and TABLE1 gets a quantity of -2 with a positive price.
void aggiungi(const Fonte &f, const Riga &riga, db::Table &t1, Somme &s)
{
    // A source can be negative as a whole, while in the V lines the sign depends on each row's
    // TIPO.
    const bool negativa = f.negativa || (f.lettera == QLatin1Char('V') && riga.nota);
    const double segno = negativa ? -1 : 1;
    s.importo += segno * riga.importo;
    s.quantita += segno * riga.quantita;
    // Net of the line's own discount: 200 with a discount of 15 gives 170. The header's discount
    // is taken off later, in completa.
    const double netto = riga.prezzo * (1 - riga.sconto / 100);
    t1.append();
    t1.fieldByName(campo("NUMREG")).setFloat(riga.numReg);
    t1.fieldByName(campo("ARCHIVIO")).setString(QString(f.lettera));
    t1.fieldByName(f.acquisto ? campo("PREZZOA") : campo("PREZZOV")).setFloat(netto);
    t1.fieldByName(campo("QUANTITA")).setFloat(segno * riga.quantita);
    t1.post();
}

// The cell holds `atteso` as the engine's "=" reads it and the whole number its text gives.
bool uguale(const char *riga, const db::FieldDef &f, qint64 atteso)
{
    double v = 0;
    // The value must match as a number first; a cell that does not parse is no match.
    if (!db::numtext::tryParse(riga + f.offset, f.width, v) || v != double(atteso))
        return false;
    if (f.isNumber())
        return true; // its text is the number written shortest: the same digits
    // In a text column the number alone is not enough: the text must also pass LeggiIntero, the
    // same test the engine path makes on each row, so both paths keep the same lines.
    qint64 n = 0;
    return LeggiIntero(db::cell::text(riga, f), n) && n == atteso;
}

// The article's lines straight from the file, read in blocks side by side (a million lines cost
// about what reading the file costs), in file order. Nothing when the file is not laid out as
// the line tables are (the engine's reading then gives what it always gave).
std::optional<std::vector<Riga>> righeDalFile(db::Database &db, const Fonte &f, const RichiestaStorico &r,
                                              bool conClienti)
{
    Scansione scan(db, QLatin1String(f.tabella));
    const db::FieldDef *codice = scan.trova("CODICE"), *numCli = scan.trova("NUMCLI"),
                       *numReg = scan.trova("NUMREG"), *tipo = scan.trova("TIPO"),
                       *quantita = scan.trova("QUANTITA"), *importo = scan.trova("IMPORTO"),
                       *prezzo = scan.trova("PREZZO"), *sconto = scan.trova("SCONTO");
    // These columns must exist and be numeric, or the whole table is left to the engine path.
    for (const db::FieldDef *n : {codice, numReg, quantita, importo, prezzo, sconto})
        if (!n || !n->isNumber())
            return std::nullopt;
    // NUMCLI may be missing as long as the request does not narrow by it.
    if (!tipo || tipo->type != db::FieldType::Character || (conClienti && !numCli))
        return std::nullopt;
    const auto blocchi = scan.perBlocchi<Riga>([&] {
        return [&](const char *p, std::vector<Riga> &blocco) {
            // The article is compared first, so most of the work on a row, parsing its other
            // cells, is spent just on rows that are kept.
            if (!uguale(p, *codice, r.codice) || (conClienti && !uguale(p, *numCli, r.numCli)))
                return;
            const auto numero = [p](const db::FieldDef *c) { return db::numtext::parseCell(p, c->offset, c->width); };
            blocco.push_back({numero(numReg), numero(quantita), numero(importo), numero(prezzo), numero(sconto),
                              db::cell::text(p, *tipo) == QLatin1String("N")});
        };
    });
    // Joined in block order, which keeps file order; the stable sort in raccogli relies on it for
    // rows with equal NUMREG.
    std::vector<Riga> out;
    for (const std::vector<Riga> &u : blocchi)
        out.insert(out.end(), u.begin(), u.end());
    return out;
}

// The lines of the article last read from each line file, with the file as it was looked at
// before the reading: the same history opened again while nobody has written the file since is
// not read from a million lines again.
struct Letti {
    QByteArray file;
    qint64 codice = 0, numCli = 0;
    bool conClienti = false;
    std::vector<Riga> righe;
};

// Keeps one entry per line table, for the last request read from it: asking for article 7 after
// article 5 replaces the rows of 5. The rows are returned as a copy, so the caller may sort them
// without touching what is remembered.
std::optional<std::vector<Riga>> righeRicordate(db::Database &db, const Fonte &f, const RichiestaStorico &r,
                                                bool conClienti)
{
    static std::map<QString, Letti> letti;
    const QString tabella = QLatin1String(f.tabella);
    // Taken before the reading on purpose. If the file is written while it is being read, the
    // entry carries the earlier mark and no longer matches at the next request.
    const QByteArray file = ImprontaTabella(db, tabella);
    // An empty mark proves nothing about the file, so it neither recalls rows here nor stores them
    // below.
    if (!file.isEmpty())
        if (const auto at = letti.find(tabella); at != letti.end() && at->second.file == file &&
                                                 at->second.codice == r.codice && at->second.numCli == r.numCli &&
                                                 at->second.conClienti == conClienti)
            return at->second.righe;
    // Dropped before the reading, so that an exception or a refused layout leaves no old rows
    // behind.
    letti.erase(tabella);
    std::optional<std::vector<Riga>> righe = righeDalFile(db, f, r, conClienti);
    if (righe && !file.isEmpty())
        letti[tabella] = Letti{file, r.codice, r.numCli, conClienti, *righe};
    return righe;
}

// Adds one source to TABLE1 and to the sums, by the fast path or else by the engine. The fast path
// adds nothing until all its rows are in hand, so falling back after a failure cannot count a line
// twice.
void raccogli(db::Database &db, const Fonte &f, const RichiestaStorico &r, db::Table &t1, Somme &s)
{
    // The D lines are not narrowed by counterpart; RicostruisciStorico asks for them just when
    // none is given.
    const bool conClienti = r.numCli > 0 && f.lettera != QLatin1Char('D');
    std::optional<std::vector<Riga>> dalFile;
    try {
        dalFile = righeRicordate(db, f, r, conClienti);
    } catch (const db::DbError &) {
        // A file cut short, being written, unreadable: the engine's reading says what it is.
    }
    if (dalFile) {
        // In the order of tag NUMREG, as the engine's reading walks them.
        std::stable_sort(dalFile->begin(), dalFile->end(),
                         [](const Riga &a, const Riga &b) { return a.numReg < b.numReg; });
        for (const Riga &riga : *dalFile)
            aggiungi(f, riga, t1, s);
        return;
    }
    // Opened on tag NUMREG, the order the sort above reproduces.
    db::Table righe(&db, QLatin1String(f.tabella), QStringLiteral("NUMREG"));
    righe.setReadOnly(true);
    righe.open();
    // The engine picks the article's lines; each is still read back and checked below.
    db::Filter solo = db::Filter::eq(campo("CODICE"), r.codice);
    if (conClienti)
        solo = solo && db::Filter::eq(campo("NUMCLI"), r.numCli);
    righe.setFilter(solo);
    for (righe.first(); !righe.eof(); righe.next()) {
        qint64 codice = 0;
        if (!LeggiIntero(righe.fieldByName(campo("CODICE")).asString(), codice) || codice != r.codice)
            continue;
        if (conClienti) {
            qint64 cli = 0;
            if (!LeggiIntero(righe.fieldByName(campo("NUMCLI")).asString(), cli) || cli != r.numCli)
                continue;
        }
        aggiungi(f,
                 {righe.fieldByName(campo("NUMREG")).asFloat(),
                  righe.fieldByName(campo("QUANTITA")).asFloat(),
                  righe.fieldByName(campo("IMPORTO")).asFloat(), righe.fieldByName(campo("PREZZO")).asFloat(),
                  righe.fieldByName(campo("SCONTO")).asFloat(),
                  righe.fieldByName(campo("TIPO")).asString() == QLatin1String("N")},
                 t1, s);
    }
}

// One header table and the ARCHIVIO letter of the lines it completes.
struct Testata {
    const char *tabella;
    QChar lettera;
    bool acquisto;
};

// Cuts a text to the width of its column in TABLE2: with a width of 30, a name of 35 characters
// keeps its first 30.
QString taglia(db::Table &t, const char *colonna, const QString &testo)
{
    const int larghezza = t.fieldByName(campo(colonna)).def().width;
    return testo.left(larghezza);
}

// Writes one TABLE2 row for each TABLE1 line with this header's letter whose document is found.
// TABLE1 must already hold the lines of all sources.
void completa(db::Database &db, const Testata &h, db::Table &t1, db::Table &t2)
{
    // A header table none of the lines needs is not opened: on ten years each costs a read of
    // its file and its order.
    bool serve = false;
    for (t1.first(); !serve && !t1.eof(); t1.next())
        serve = t1.fieldByName(campo("ARCHIVIO")).asString() == QString(h.lettera);
    if (!serve)
        return;
    db::Table testate(&db, QLatin1String(h.tabella), QStringLiteral("NUMREG"));
    testate.setReadOnly(true);
    testate.open();
    const QString tab = QLatin1String(h.tabella);
    const bool banco = tab == QLatin1String("BANCO");
    const bool ricevute = tab == QLatin1String("RICEVUTE");
    const bool vendite = tab == QLatin1String("VENDITE");
    // These documents carry their number in NUMERO; the others join NUMFAT and SUFFISSO, so 12 and
    // "A" become "12A".
    const bool daNumero = banco || ricevute || h.acquisto;
    for (t1.first(); !t1.eof(); t1.next()) {
        if (t1.fieldByName(campo("ARCHIVIO")).asString() != QString(h.lettera))
            continue;
        // A line without its header gets no row in the list, though it has already counted in the
        // averages.
        if (!testate.findKey(t1.fieldByName(campo("NUMREG")).asFloat()))
            continue;
        QString cliente, numero, data, tipo;
        if (banco)
            cliente = QStringLiteral("VENDITA AL BANCO");
        else
            cliente = testate.fieldByName(h.acquisto ? campo("FORNITORE") : campo("CLIENTE")).asString();
        if (daNumero)
            numero = testate.fieldByName(campo("NUMERO")).asString();
        else
            numero = testate.fieldByName(campo("NUMFAT")).asString() +
                     testate.fieldByName(campo("SUFFISSO")).asString();
        data = testate.fieldByName(banco || ricevute ? campo("DATA") : campo("DATAFAT")).asString();
        if (banco)
            tipo = QStringLiteral("V");
        else if (ricevute)
            tipo = QStringLiteral("RF");
        else if (vendite || h.acquisto)
            tipo = testate.fieldByName(campo("TIPO")).asString();
        else
            tipo = QString(h.lettera);
        // Already net of the line's discount; the header's comes off on top, so 170 with a header
        // discount of 10 becomes 153. Counter sales and RICEVUTE skip this step.
        double prezzo = t1.fieldByName(h.acquisto ? campo("PREZZOA") : campo("PREZZOV")).asFloat();
        if (!banco && !ricevute)
            prezzo *= 1 - testate.fieldByName(campo("SCONTO")).asFloat() / 100;
        t2.append();
        t2.fieldByName(campo("CLIENTE")).setString(taglia(t2, "CLIENTE", cliente));
        t2.fieldByName(campo("TD")).setString(h.acquisto ? QStringLiteral("A") : QStringLiteral("V"));
        t2.fieldByName(campo("TIPO")).setString(taglia(t2, "TIPO", tipo));
        t2.fieldByName(campo("NUMERO")).setString(taglia(t2, "NUMERO", numero));
        t2.fieldByName(campo("DATA")).setString(taglia(t2, "DATA", data));
        t2.fieldByName(h.acquisto ? campo("PREZZOA") : campo("PREZZOV")).setFloat(prezzo);
        // The date key that FiltroStorico compares; DATA beside it is the date as the header gives
        // it.
        t2.fieldByName(campo("MYDATA"))
            .setString(taglia(t2, "MYDATA", testate.fieldByName(campo("MYDATA")).asString()));
        // Carried over with its sign, so the quantities in the list can be summed as they are.
        t2.fieldByName(campo("QUANTITA")).setFloat(t1.fieldByName(campo("QUANTITA")).asFloat());
        t2.post();
    }
}

} // namespace

MedieStorico RicostruisciStorico(db::Database &db, const RichiestaStorico &r)
{
    db::Table t1(&db, QStringLiteral("TABLE1"));
    db::Table t2(&db, QStringLiteral("TABLE2"));
    t1.open();
    t2.open();
    // The two work tables emptied and filled in one save.
    db::SaveScope salva(db, QStringLiteral("storico articolo"));
    t2.emptyTable();
    t1.emptyTable();

    // Without a counterpart both sides are gathered. With one, isVendita picks a single side and
    // the other average stays 0.
    const bool acquisti = r.numCli == 0 || !r.isVendita;
    const bool vendite = r.numCli == 0 || r.isVendita;
    const bool banco = r.numCli == 0;
    MedieStorico medie;
    if (acquisti) {
        Somme s;
        // ARCART_R counts against the purchases: 10 pieces for 100 less 2 for 20 leave 80 over 8,
        // an average of 10.
        for (const Fonte &f : {Fonte{"ARCART_A", QLatin1Char('A'), true, false},
                               Fonte{"ARCART_C", QLatin1Char('C'), true, false},
                               Fonte{"ARCART_R", QLatin1Char('A'), true, true}})
            raccogli(db, f, r, t1, s);
        // Guards the division: with no lines, or lines that cancel out, the average stays 0.
        if (s.quantita != 0)
            medie.acquisto = s.importo / s.quantita;
    }
    if (vendite) {
        Somme s;
        std::vector<Fonte> fonti = {Fonte{"ARCART_B", QLatin1Char('B'), false, false},
                                    Fonte{"ARCART_F", QLatin1Char('F'), false, false}};
        // Quotes enter both the sales average and the list, or neither: the same flag adds their
        // header table below.
        if (r.preventivi)
            fonti.push_back(Fonte{"ARCART_P", QLatin1Char('P'), false, false});
        fonti.push_back(Fonte{"ARCART_V", QLatin1Char('V'), false, false});
        if (banco)
            fonti.push_back(Fonte{"ARCART_D", QLatin1Char('D'), false, false});
        for (const Fonte &f : fonti)
            raccogli(db, f, r, t1, s);
        if (s.quantita != 0)
            medie.vendita = s.importo / s.quantita;
    }

    // The order here is the order in which rows are appended to TABLE2, header by header.
    std::vector<Testata> testate;
    if (vendite) {
        testate.push_back({"BOLLE", QLatin1Char('B'), false});
        testate.push_back({"VENDITE", QLatin1Char('V'), false});
        testate.push_back({"RICEVUTE", QLatin1Char('F'), false});
        if (r.preventivi)
            testate.push_back({"PREVENTI", QLatin1Char('P'), false});
        if (banco)
            testate.push_back({"BANCO", QLatin1Char('D'), false});
    }
    if (acquisti) {
        testate.push_back({"ACQUISTI", QLatin1Char('A'), true});
        testate.push_back({"BOLLEACQ", QLatin1Char('C'), true});
    }
    for (const Testata &h : testate)
        completa(db, h, t1, t2);
    salva.commit();
    return medie;
}

// Both bounds are included: year "2024" gives "20240101" to "20241231".
db::Filter FiltroStorico(bool vendite, PeriodoStorico periodo, const QString &anno, const QString &mese,
                         const QString &dal, const QString &al)
{
    // TD is "A" for purchases and "V" for the rest, as completa writes it.
    db::Filter f = vendite ? db::Filter::ne(QStringLiteral("TD"), QStringLiteral("A"))
                           : db::Filter::eq(QStringLiteral("TD"), QStringLiteral("A"));
    QString da, a;
    switch (periodo) {
    case PeriodoStorico::Qualsiasi:
        return f;
    case PeriodoStorico::AnnoCorrente:
        da = anno + QStringLiteral("0101");
        a = anno + QStringLiteral("1231");
        break;
    case PeriodoStorico::MeseCorrente:
        da = anno + mese + QStringLiteral("01");
        // Day 31 serves for each month, because the keys are compared and not read as dates:
        // "20240231" lies after all of February and before "20240301".
        a = anno + mese + QStringLiteral("31");
        break;
    case PeriodoStorico::DalAl:
        da = dal;
        a = al;
        break;
    }
    return f && db::Filter::ge(QStringLiteral("MYDATA"), da) && db::Filter::le(QStringLiteral("MYDATA"), a);
}

QString TotaleStorico(double somma)
{
    // So 12 is shown with no decimals and 12.5 with two.
    return FormatNumero(somma, somma == std::trunc(somma) ? 0 : 2);
}
