/*
 * Turns a stored order or quote into a document of another kind, and takes that back. Converti
 * reads the source whole, checks it, takes the numbers, writes the lines and then the header,
 * marks the source where the rule says so and records the conversion as waiting, all in one
 * transaction. The Conversione it returns carries what AnnullaConversione needs to reverse those
 * steps. Header and lines of a document are tied by NUMREG, so both must be written with the same
 * one.
 */
#include "salesarchives/conversioni/Conversioni.h"

#include "db/Table.h"
#include "db/UndoSave.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Lanciatori.h"
#include "platform/Clock.h"
#include "salesarchives/conversioni/ConversioniSospese.h"

#include <QVariant>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// What sets one destination apart: the tables written, the tables read, the letter stored in TIPO
// and, in `marca`, whether the source's PAGATO is set. A counter sale has an empty `tipo` because
// no TIPO is written for it.
struct Regola {
    const char *testata, *righe, *origine, *righeOrigine, *tipo;
    bool marca;
};

Regola regola(Destinazione d)
{
    switch (d) {
    case Destinazione::Fattura:
        return {"VENDITE", "ARCART_V", "ORDINICL", "ARCART_L", "F", true};
    case Destinazione::Ddt:
        return {"BOLLE", "ARCART_B", "ORDINICL", "ARCART_L", "B", true};
    case Destinazione::Banco:
        return {"BANCO", "ARCART_D", "ORDINICL", "ARCART_L", "", true};
    case Destinazione::Ricevuta:
        return {"RICEVUTE", "ARCART_F", "ORDINICL", "ARCART_L", "Z", true};
    case Destinazione::ConfermaOrdine:
        return {"ORDINICL", "ARCART_L", "PREVENTI", "ARCART_P", "L", true};
    case Destinazione::CopiaPreventivo:
        return {"PREVENTI", "ARCART_P", "PREVENTI", "ARCART_P", "P", false};
    case Destinazione::OrdineFornitore:
        return {"ORDINI", "ARCART_O", "ORDINICL", "ARCART_L", "O", false};
    }
    // Reached only by a value that no case names; it is handled as an invoice.
    return {"VENDITE", "ARCART_V", "ORDINICL", "ARCART_L", "F", true};
}

// A row as typed values by column name: copied from it, never through its text, so decimals,
// logicals and dates come out as they went in whatever the locale.
using Valori = std::vector<std::pair<QString, QVariant>>;

Valori leggiRiga(db::Table &t)
{
    // The values come in field order, so position i here belongs to field(i) below.
    const QVariantList valori = ValoriRiga(t);
    Valori out;
    out.reserve(size_t(valori.size()));
    for (int i = 0; i < valori.size(); ++i)
        out.emplace_back(t.field(i).name(), valori[i]);
    return out;
}

// The source's columns that the target has too, by name.
void scriviRiga(db::Table &t, const Valori &valori)
{
    for (const auto &[nome, valore] : valori) {
        // A column the target lacks is passed over without an error, so tables of different
        // layouts can be copied into each other. Columns only the target has are left as append()
        // made them.
        if (t.hasField(nome))
            t.fieldByName(nome).setValue(valore);
    }
}

// The name must match exactly, case included. A column that is not there gives an invalid
// QVariant, which counts as null: numero() then reads it as 0 and testo() as an empty text.
QVariant valore(const Valori &valori, const char *nome)
{
    for (const auto &[n, v] : valori) {
        if (n == QLatin1String(nome))
            return v;
    }
    return {};
}

// The source's lines, read whole before anything is written (a quote copies into its own table).
std::vector<Valori> righeOrigine(db::Database &db, const QString &tabella, int numReg)
{
    db::Table t(&db, tabella, QStringLiteral("NUMREG"));
    t.setReadOnly(true);
    t.open();
    // Both ends are the same key, so the loop meets the lines of this one document; a document
    // without lines gives an empty list.
    t.setRange(numReg, numReg);
    std::vector<Valori> out;
    for (t.first(); !t.eof(); t.next())
        out.push_back(leggiRiga(t));
    return out;
}

// Lines copied column for column; the keys made the new document's.
void copiaRighe(db::Database &db, const Regola &r, const std::vector<Valori> &righe, int numReg,
                const QString &oggi)
{
    db::Table t(&db, QLatin1String(r.righe), QStringLiteral("NUMREG"));
    t.open();
    for (const Valori &riga : righe) {
        t.append();
        scriviRiga(t, riga);
        // The three keys are set after the copy because scriviRiga has just put the source's own
        // values there. With the old NUMREG the line would belong to the source document's number.
        t["NUMREG"].setInteger(numReg);
        t["DATAREG"].setString(oggi);
        t["TIPO"].setString(QLatin1String(r.tipo));
        t.post();
    }
}

double numero(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// Sums over the lines, not rounded here. The VAT is not summed: callers take it as `lordo` less
// `imponibile`, so the three figures agree.
struct TotaliBanco {
    double imponibile = 0, lordo = 0, utile = 0, pezzi = 0;
};

// A counter-sale or receipt line: both discounts folded into the unit price, the VAT-inclusive
// price rounded to the line decimals.
struct RigaBanco {
    double q, p, iva, prezzoIva;
};

RigaBanco rigaBanco(const Valori &riga, double scontoTestata)
{
    RigaBanco b{};
    b.q = numero(valore(riga, "QUANTITA"));
    // The discounts apply one after the other, each result rounded to 4 decimals. A PREZZO of 10
    // with a line discount of 10 and a header discount of 5 gives 9, then 8.55 (not 8.50); with
    // IVA 22 the inclusive price is 10.431, stored as 10.43 if DecDet is 2.
    b.p = Arrotonda(numero(valore(riga, "PREZZO")) * (1 - numero(valore(riga, "SCONTO")) * 0.01), 4);
    b.p = Arrotonda(b.p * (1 - scontoTestata * 0.01), 4);
    b.iva = numero(valore(riga, "IVA"));
    b.prezzoIva = Arrotonda(b.p * (1 + b.iva * 0.01), DecDet);
    return b;
}

// Goes through rigaBanco, as righeBanco does, so the header's totals rest on the same rounded
// prices as the stored lines. Three pieces at 8.55 net and 10.43 gross give 25.65 and 31.29, hence
// a VAT of 5.64.
TotaliBanco totaliBanco(const std::vector<Valori> &righe, double scontoTestata)
{
    TotaliBanco tot;
    for (const Valori &riga : righe) {
        const RigaBanco b = rigaBanco(riga, scontoTestata);
        tot.imponibile += b.q * b.p;
        tot.lordo += b.q * b.prezzoIva;
        // Whole pieces of each line, cut before adding: two lines of 1.5 count 2, not 3.
        tot.pezzi += std::trunc(b.q);
        // The margin is on the discounted price. A line with no PREZZOACQ counts its full price as
        // margin.
        tot.utile += b.q * (b.p - numero(valore(riga, "PREZZOACQ")));
    }
    return tot;
}

void righeBanco(db::Database &db, const Regola &r, const std::vector<Valori> &righe, double scontoTestata,
                int numReg, const QString &oggi)
{
    db::Table t(&db, QLatin1String(r.righe), QStringLiteral("NUMREG"));
    t.open();
    for (const Valori &riga : righe) {
        const RigaBanco b = rigaBanco(riga, scontoTestata);
        const double q = b.q, p = b.p, iva = b.iva, prezzoIva = b.prezzoIva;
        const double importoIva = q * prezzoIva;

        t.append();
        t["NUMREG"].setInteger(numReg);
        // Only these columns come over unchanged; the others are computed or set below, since the
        // prices differ from the source's.
        for (const char *c : {"BARCODE", "CODEDUE", "CODICE", "DESCRIZION", "MISURA", "PREZZOACQ"})
            t.fieldByName(c).setValue(valore(riga, c));
        t["QUANTITA"].setFloat(q);
        t["PREZZO"].setFloat(p);
        t["IVA"].setFloat(iva);
        // Both discounts are already inside PREZZO; keeping the percentage here would state them
        // twice.
        t["SCONTO"].setFloat(0);
        t["IMPORTO"].setFloat(p * q);
        t["PREZZOIVA"].setFloat(prezzoIva);
        t["IMPORTIVA"].setFloat(importoIva);
        t["DATAREG"].setString(oggi);
        t.post();
    }
}

QString testo(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// What the new document's editor would refuse, before anything is written: the discounts it takes
// from the source (copied, or folded into the prices of a counter sale or receipt) and the totals
// the conversion stores. DbError in the editor's words.
void controlla(db::Database &db, Destinazione d, const Regola &r, const Valori &testata,
               const std::vector<Valori> &righe)
{
    ControlloDocumento c(db, QLatin1String(r.testata));
    const bool banco = d == Destinazione::Banco || d == Destinazione::Ricevuta;
    // A supplier order takes neither the header discount nor the totals from its source, so they
    // are not checked for it. Its lines are copied with their discounts and do go through the
    // check.
    if (d != Destinazione::OrdineFornitore)
        c.scontoTestata(numero(valore(testata, "SCONTO")));
    for (const Valori &riga : righe) {
        const QString descrizione = testo(valore(riga, "DESCRIZION"));
        c.riga(numero(valore(riga, "SCONTO")), descrizione,
               RigaConContenuto(descrizione, numero(valore(riga, "CODICE")), testo(valore(riga, "CODEDUE")),
                                testo(valore(riga, "BARCODE"))));
    }
    // These totals are not in the source: they are worked out here just as Converti will store
    // them.
    if (banco) {
        const TotaliBanco tot = totaliBanco(righe, numero(valore(testata, "SCONTO")));
        c.totale("TOTALE", tot.lordo, DecTot);
        c.totale("IMPONIBILE", tot.imponibile, DecTot);
        c.totale("IMPOSTA", tot.lordo - tot.imponibile, DecTot);
        c.totale("UTILE", tot.utile, DecTot);
        c.totale("PEZZI", tot.pezzi, 0);
    } else if (d != Destinazione::OrdineFornitore) {
        // Copied as the source holds them.
        for (const char *colonna : {"IMPONIBILE", "IMPOSTA", "TOTALE", "PROVVIGIO", "UTILE"})
            c.totale(colonna, numero(valore(testata, colonna)), DecTot);
    }
    // Converti gets here before it takes a number or writes a row of the new document, so a
    // refusal uses up nothing.
    c.rifiuta();
}

} // namespace

QString TestataDestinazione(Destinazione d)
{
    return QLatin1String(regola(d).testata);
}

QString RigheDestinazione(Destinazione d)
{
    return QLatin1String(regola(d).righe);
}

QString OrigineDestinazione(Destinazione d)
{
    return QLatin1String(regola(d).origine);
}

int NumeroDopoUltimo(db::Database &db, const QString &tabella)
{
    db::Table t(&db, tabella, QStringLiteral("NUMANNO"));
    t.setReadOnly(true);
    t.open();
    // The first row in NUMANNO order is taken as the latest document, so the result depends on
    // that order running from the highest down. An empty table starts at 1. Any fraction of the
    // key is dropped before one is added.
    t.first();
    if (t.eof())
        return 1;
    return SeqNumAnno(std::trunc(t["NUMANNO"].asFloat()) + 1);
}

Conversione Converti(db::Database &db, int numRegOrigine, Destinazione d)
{
    const Regola r = regola(d);
    Conversione c;
    c.destinazione = d;
    c.testata = QLatin1String(r.testata);
    c.righe = QLatin1String(r.righe);
    c.origine = QLatin1String(r.origine);
    c.numRegOrigine = numRegOrigine;

    const QString oggi = TestoData(plat::Clock::today());
    const QString chiave = plat::Clock::today().toString(QStringLiteral("yyyyMMdd"));
    const bool banco = d == Destinazione::Banco || d == Destinazione::Ricevuta;

    ConversioniSospese::prepara(db);
    // An exception thrown from here on leaves with the transaction uncommitted.
    db::Transaction tx(db, QStringLiteral("conversione del documento %1").arg(numRegOrigine));
    db::Table origine(&db, c.origine, QStringLiteral("NUMREG"));
    origine.open();
    if (!origine.findKey(numRegOrigine))
        throw db::DbError(
            QStringLiteral("Il documento da convertire non è più nell'archivio (%1 n. reg. %2).")
                .arg(c.origine)
                .arg(numRegOrigine));
    const Valori testataOrigine = leggiRiga(origine);
    c.numeroOrigine = origine["NUMFAT"].asInteger();
    c.suffissoOrigine = origine["SUFFISSO"].asString();
    const std::vector<Valori> righe = righeOrigine(db, QLatin1String(r.righeOrigine), numRegOrigine);
    controlla(db, d, r, testataOrigine, righe);
    const double scontoOrigine = numero(valore(testataOrigine, "SCONTO"));

    const bool fornitore = d == Destinazione::OrdineFornitore;
    // Other destinations keep the counter that Conversione starts with. The name stays in `c`
    // because AnnullaConversione gives the number back to the same counter.
    if (fornitore)
        c.contatore = QStringLiteral("ACQUISTI");
    // Two separate numbers: `numero` is the document's own, while `numReg` ties the header to its
    // lines and is the key the undo looks for.
    c.numero = fornitore ? Lanciatori::NumeroOrdineProposto(db) : NumeroDopoUltimo(db, c.testata);
    c.numReg = NextCounter(db, c.contatore, 1);

    db::Table testata(&db, c.testata, QStringLiteral("NUMREG"));
    testata.open();
    if (banco) {
        righeBanco(db, r, righe, scontoOrigine, c.numReg, oggi);
        // As summed: the editor rounds the totals when the sale is saved.
        const TotaliBanco tot = totaliBanco(righe, scontoOrigine);
        testata.append();
        testata["NUMERO"].setInteger(c.numero);
        testata["NUMREG"].setInteger(c.numReg);
        testata["DATA"].setString(oggi);
        ScriviTotaleTestata(testata, "TOTALE", tot.lordo, DecTot);
        ScriviTotaleTestata(testata, "IMPONIBILE", tot.imponibile, DecTot);
        ScriviTotaleTestata(testata, "IMPOSTA", tot.lordo - tot.imponibile, DecTot);
        ScriviTotaleTestata(testata, "UTILE", tot.utile, DecTot);
        testata["PEZZI"].setFloat(tot.pezzi);
        testata["ISBANCA"].setBoolean(false);
        testata["MYDATA"].setString(chiave);
        // NumeroDopoUltimo reads this column to number the next document, so it must be built from
        // the number just given.
        testata["NUMANNO"].setFloat(NumAnno(chiave, TestoNumero(c.numero)));
        if (d == Destinazione::Ricevuta) {
            for (const char *col : {"CLIENTE", "CLIENT1", "CAP", "CITTA", "NUMCLI"})
                testata.fieldByName(col).setValue(valore(testataOrigine, col));
            // These columns have other names in the source, so a copy by name would miss them.
            testata["INDIRIZZO"].setValue(valore(testataOrigine, "ADDRESS"));
            testata["PR"].setValue(valore(testataOrigine, "PROV"));
            testata["PIVA"].setValue(valore(testataOrigine, "PIVACF"));
            testata["TIPO"].setString(QLatin1String(r.tipo));
        }
    } else if (fornitore) {
        // Lines as the order's (their kind letter too), priced at the purchase price; the
        // header only numbered and dated: the supplier and the totals come from the editor.
        db::Table t(&db, QLatin1String(r.righe), QStringLiteral("NUMREG"));
        t.open();
        for (const Valori &riga : righe) {
            t.append();
            scriviRiga(t, riga);
            t["NUMREG"].setInteger(c.numReg);
            t["DATAREG"].setString(oggi);
            // Must follow scriviRiga, which has just put the order's selling price here.
            t["PREZZO"].setValue(valore(riga, "PREZZOACQ"));
            t.post();
        }
        testata.append();
        testata["NUMFAT"].setInteger(c.numero);
        testata["NUMREG"].setInteger(c.numReg);
        testata["DATAFAT"].setString(oggi);
        testata["MYDATA"].setString(chiave);
        testata["TIPO"].setString(QLatin1String(r.tipo));
        testata["ISACCONTI"].setBoolean(false);
        testata["ISCONTAB"].setBoolean(true);
        testata["PAGATO"].setBoolean(false);
    } else {
        copiaRighe(db, r, righe, c.numReg, oggi);
        testata.append();
        // Copied first, then overwritten. What is not set below keeps the source's value, discount
        // and totals included, which is why controlla looks at those.
        scriviRiga(testata, testataOrigine);
        testata["NUMFAT"].setInteger(c.numero);
        testata["NUMREG"].setInteger(c.numReg);
        testata["DATAFAT"].setString(oggi);
        testata["DATAT"].setString(oggi);
        testata["ORATR"].setString(plat::Clock::now().toString(QStringLiteral("hh:mm")));
        testata["MYDATA"].setString(chiave);
        testata["TIPO"].setString(QLatin1String(r.tipo));
        // An invoice or a delivery note starts with the mark its order has from this conversion.
        testata["PAGATO"].setBoolean(r.marca && d != Destinazione::ConfermaOrdine);
        testata["NUMANNO"].setFloat(NumAnno(chiave, TestoNumero(c.numero)));
    }
    testata.post();

    if (r.marca) {
        // The copy above may have moved nothing of the source's cursor, but find it again anyway.
        if (!origine.findKey(numRegOrigine))
            throw db::DbError(QStringLiteral("Il documento da convertire non è più nell'archivio."));
        // Read before the mark is set: an order that was already marked must still be marked after
        // an undo.
        c.pagatoPrima = origine["PAGATO"].asBoolean();
        origine.edit();
        origine["PAGATO"].setBoolean(true);
        origine.post();
        c.marcata = true;
    }
    // Inside the same transaction, so the new document is not stored without its waiting record.
    // The record goes when the editor posts the header, or when the conversion is taken back.
    ConversioniSospese::registra(db, c);
    // Commits and keeps a handle on the save, which AnnullaConversione tries first.
    c.salvataggio = db::commitUndoable(db);
    tx.commit(); // already done: the guard is settled
    return c;
}

void AnnullaConversione(db::Database &db, const Conversione &c)
{
    if (c.salvataggio) {
        try {
            // Undoing the save reverses the document, the mark, the counter and the waiting record
            // together, so nothing is left to do. When it returns false or throws, the steps below
            // remove the conversion piece by piece.
            if (db::undoSave(db, *c.salvataggio))
                return;
        } catch (const db::DbError &) {
            // the conversion is still in place: removed row by row below
        }
    }
    db::Transaction tx(db, QStringLiteral("annullamento della conversione %1").arg(c.numReg));
    {
        db::Table t(&db, c.testata, QStringLiteral("NUMREG"));
        t.open();
        // A header that is already gone is no error; the lines and the waiting record are still
        // removed.
        if (t.findKey(c.numReg))
            t.deleteRecord();
    }
    DeleteRighe(db, c.righe, c.numReg);
    ConversioniSospese::togli(db, c.testata, c.numReg);
    if (c.marcata) {
        db::Table o(&db, c.origine, QStringLiteral("NUMREG"));
        o.open();
        // Written only when the mark differs from what it was before the conversion; a source
        // deleted meanwhile is passed over.
        if (o.findKey(c.numRegOrigine) && o["PAGATO"].asBoolean() != c.pagatoPrima) {
            o.edit();
            o["PAGATO"].setBoolean(c.pagatoPrima);
            o.post();
        }
    }
    {
        // The registration number goes back when nobody has taken one since.
        db::Table k(&db, QStringLiteral("COUNTERS"));
        k.open();
        k.first();
        // With `numReg` 120 and the counter still at 120, it goes back to 119 and 120 can be given
        // again. At 121 another document has taken a number, and lowering the counter would hand
        // out one in use, so the gap stays.
        if (!k.eof() && k[c.contatore].asInteger() == c.numReg) {
            k.edit();
            k[c.contatore].setInteger(c.numReg - 1);
            k.post();
        }
    }
    tx.commit();
}
