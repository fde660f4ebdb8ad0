/*
 * Moves the lines of a counter sale between their forms: an article or a stored line becomes a
 * work row, and a work row becomes totals, a stored line or a printed one. A work row's PREZZO
 * includes VAT, so net figures are obtained here by dividing by 1 + rate / 100. Totals, storing
 * and printing all take quantity and amount from LeggiRigaBanco, which keeps the three in
 * agreement. Nothing is remembered between calls: the functions for a single row work on the
 * record the caller has made current.
 */
#include "sales/till/BancoRighe.h"
#include "sales/till/Bolletta.h"

#include "sales/editor/RigheDocumento.h"
#include "sales/editor/Totali.h"
#include "foundation/shared/Giacenze.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"

const QString CodiceFineVendita = QStringLiteral("9999999999994");

double PrezzoBanco(db::Table &a, int k, int decDet, bool comeDigitato)
{
    // A list outside 1 to 3 falls back to list 1, because k becomes part of the field names below
    // and a 4 would ask for PREZZO4.
    if (k < 1 || k > 3)
        k = 1;
    // The typed price is returned as it is, without rounding, so the customer pays exactly what
    // was entered and not a figure rebuilt from the net.
    if (comeDigitato && a.fieldByName(QStringLiteral("CHECKIVA%1").arg(k)).asBoolean())
        return a.fieldByName(QStringLiteral("PRZBASE%1").arg(k)).asFloat();
    const double netto = a.fieldByName(QStringLiteral("PREZZO%1").arg(k)).asFloat();
    // With a net price of 10.00 and IVA 22 the result is 10 * 1.22 = 12.20.
    return Arrotonda(netto * (a.fieldByName("IVA").asFloat() * 0.01 + 1), decDet);
}

std::optional<CodicePrezzo> LeggiCodicePrezzo(const QString &codice)
{
    // Twelve characters are the least that hold the whole price; a thirteenth, if scanned, is
    // ignored.
    if (!codice.startsWith(QLatin1Char('2')) || codice.size() < 12)
        return std::nullopt;
    // In 2123456012505 the barcode is 212345, the seventh character is skipped and the digits
    // 01250 give 12.50. Five digits allow at most 999.99.
    const QString cifre = codice.mid(7, 5);
    // QChar::isDigit also accepts digits of other scripts, which toInt cannot convert; the test on
    // 127 keeps only 0 to 9, so the conversion below cannot fail.
    for (const QChar c : cifre)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    return CodicePrezzo{codice.left(6), cifre.toInt() / 100.0};
}

double AliquotaRiga(double iva, bool conCodice, double impoSpe)
{
    // An article with rate 0 stays at 0; only a line without an article takes impoSpe, and only
    // when it has no rate of its own.
    return iva == 0 && !conCodice ? impoSpe : iva;
}

TotaliBanco CalcolaTotaliBanco(const std::vector<RigaBanco> &righe, double impoSpe, int decTot)
{
    TotaliBanco t;
    double totale = 0, imposta = 0, utile = 0;
    for (const RigaBanco &r : righe) {
        // Pieces are rounded line by line, not on the sum: two lines of 1.3 count 2, although
        // together they make 2.6.
        t.pezzi += Arrotonda(r.quantita, 0);
        const double lordo = r.importo.value_or(0);
        const double aliquota = AliquotaRiga(r.iva, r.conCodice, impoSpe);
        // The VAT is taken out of the gross amount: 10.00 at 22 gives a net of 8.1967 and a VAT of
        // 1.8033. Neither is rounded until the sums are complete.
        const double netto = lordo / (aliquota * 0.01 + 1);
        totale += lordo;
        imposta += lordo - netto;
        utile += netto - r.prezzoAcq * r.quantita;
    }
    t.totale = Arrotonda(totale, decTot);
    t.imposta = Arrotonda(imposta, decTot);
    t.utile = Arrotonda(utile, decTot);
    // Derived from the two rounded figures, so net plus VAT matches the total shown: 10.00 - 1.80
    // = 8.20 in the example above.
    t.imponibile = t.totale - t.imposta;
    return t;
}

namespace {

// A number cell that cannot be read counts 0.
double numero(db::Table &e, const char *colonna)
{
    try {
        return e.fieldByName(colonna).asFloat();
    } catch (const db::DbError &) {
        return 0;
    }
}

} // namespace

RigaBanco LeggiRigaBanco(db::Table &e, int decDet)
{
    RigaBanco r;
    r.quantita = numero(e, "QUANTITA");
    // The amount stays an empty optional when ImportoRiga gives none; the users in this code turn
    // that into 0 with value_or.
    r.importo = ImportoRiga(r.quantita, numero(e, "PREZZO"), numero(e, "SCONTO"), decDet);
    r.iva = numero(e, "IVA");
    r.conCodice = numero(e, "CODICE") != 0;
    r.prezzoAcq = numero(e, "PREZZOACQ");
    return r;
}

QVariantMap RigaBancoDaSalvare(db::Table &e, const QString &dataReg, double impoSpe, int decDet,
                               bool conReparto)
{
    const RigaBanco riga = LeggiRigaBanco(e, decDet);
    const double codice = numero(e, "CODICE");
    // The rate actually applied is what gets stored, so a free line keeps it even if impoSpe
    // changes later.
    const double aliquota = AliquotaRiga(riga.iva, codice != 0, impoSpe);
    const double prezzo = numero(e, "PREZZO");
    const double importo = riga.importo.value_or(0);
    const double fattore = aliquota * 0.01 + 1;
    QVariantMap r;
    r.insert(QStringLiteral("BARCODE"), e.fieldByName("BARCODE").asString());
    r.insert(QStringLiteral("CODEDUE"), e.fieldByName("CODEDUE").asString().left(15));
    r.insert(QStringLiteral("CODICE"), codice == 0 ? 30000.0 : codice);
    r.insert(QStringLiteral("DESCRIZION"), e.fieldByName("DESCRIZION").asString());
    r.insert(QStringLiteral("QUANTITA"), riga.quantita);
    // The net price is stored unrounded beside the gross one; 12.20 at 22 becomes 10. PREZZOIVA
    // keeps the price as shown, so reloading does not have to rebuild it from the net.
    r.insert(QStringLiteral("PREZZO"), prezzo / fattore);
    r.insert(QStringLiteral("IVA"), aliquota);
    r.insert(QStringLiteral("SCONTO"), numero(e, "SCONTO"));
    r.insert(QStringLiteral("IMPORTO"), importo / fattore);
    r.insert(QStringLiteral("MISURA"), e.fieldByName("MISURA").asString());
    r.insert(QStringLiteral("PREZZOACQ"), riga.prezzoAcq);
    r.insert(QStringLiteral("PREZZOIVA"), prezzo);
    r.insert(QStringLiteral("IMPORTIVA"), importo);
    r.insert(QStringLiteral("DATAREG"), dataReg);
    if (conReparto) {
        // A null department stays null in the stored line instead of turning into department 0.
        const db::Field reparto = e.fieldByName("REPARTO");
        r.insert(QStringLiteral("REPARTO"), reparto.isNull() ? QVariant() : QVariant(reparto.asFloat()));
    }
    return r;
}

int ProssimoNumeroAnno(db::Database &db, const QString &tabella, int anno)
{
    db::Table t(&db, tabella, QStringLiteral("NUMANNO"));
    t.open();
    t.first();
    if (t.eof())
        return 1;
    const double numanno = t.fieldByName("NUMANNO").asFloat();
    // Only the first four digits are compared with the year, so the sequence restarts at 1 with
    // the first document of a new year.
    if (TestoNumero(numanno).left(4) != QString::number(anno))
        return 1;
    return SeqNumAnno(numanno) + 1;
}

void RiempiRigaBanco(db::Table &e, db::Table &a, double prezzo, double quantita, bool disponibilita,
                     bool conReparto)
{
    // A row already being edited or inserted is left in that state. No post is made here, so the
    // caller decides when the row is written.
    if (e.state() == db::Table::State::Browse)
        e.edit();
    qint64 codice = 0;
    LeggiIntero(a.fieldByName("CODICE").asString(), codice);
    if (disponibilita) {
        double stock = a.fieldByName("CARICO").asFloat();
        // The code is used as an index into the two accumulators, so it must lie within 0 and
        // AccumSize - 1; for other codes the stock is CARICO alone.
        if (codice >= 0 && codice < AccumSize)
            stock += Accum1[codice] - Accum2[codice];
        e.fieldByName("DEPOSITO").setFloat(stock);
    }
    e.fieldByName("CODEDUE").setString(a.fieldByName("CODEDUE").asString());
    e.fieldByName("BARCODE").setString(a.fieldByName("BARCODE").asString());
    e.fieldByName("DESCRIZION").setString(a.fieldByName("DESCRIZION").asString());
    e.fieldByName("CODICE").setFloat(double(codice));
    e.fieldByName("SCONTO").setFloat(a.fieldByName("SCONTO").asFloat());
    e.fieldByName("IVA").setFloat(a.fieldByName("IVA").asFloat());
    e.fieldByName("PREZZO").setFloat(prezzo);
    e.fieldByName("QUANTITA").setFloat(quantita);
    e.fieldByName("MISURA").setString(a.fieldByName("MISURA").asString());
    if (conReparto) {
        const db::Field reparto = a.fieldByName("REPARTO");
        // When the article has no department the row's REPARTO is left untouched, not cleared.
        if (!reparto.isNull())
            e.fieldByName("REPARTO").setFloat(reparto.asFloat());
    }
    // The article's purchase discount is taken off here, since the margin uses this cost as it
    // stands: 10.00 with SCOACQ 15 gives 8.50.
    e.fieldByName("PREZZOACQ")
        .setFloat(a.fieldByName("PREZZOACQ").asFloat() * (1 - a.fieldByName("SCOACQ").asFloat() * 0.01));
}

bool VenditaConRighe(db::Table &elementi)
{
    const std::unique_ptr<db::Table> e = LettoreRighe(elementi);
    int n = 0;
    bool trovata = false;
    // Stops at the first described line. Rows beyond the twentieth are not looked at, so a sale
    // whose first description comes after them counts as empty.
    for (e->first(); !e->eof() && n < 20 && !trovata; e->next(), ++n)
        trovata = RigaDescritta(*e);
    return trovata;
}

int LoadMatrixBanco(db::Database &db, const QString &tabella, int NumReg, db::Table &elementi,
                    bool conReparto, db::RowsAsRead *lette)
{
    return CaricaRighe(
        db, tabella, NumReg, elementi,
        [&](db::Table &righe) {
            for (const char *c : {"CODICE", "BARCODE", "CODEDUE", "DESCRIZION", "QUANTITA", "SCONTO", "IVA",
                                  "MISURA", "PREZZOACQ"})
                CopiaTesto(righe, c, elementi, c);
            // The work row holds the price with VAT, so the stored net PREZZO is not read back.
            CopiaTesto(righe, "PREZZOIVA", elementi, "PREZZO");
            if (conReparto)
                CopiaTesto(righe, "REPARTO", elementi, "REPARTO");
        },
        lette);
}

RigaStampata RigaStampataBanco(db::Table &elementi, bool barcode, int decDet)
{
    RigaStampata r;
    r.codice = elementi.fieldByName(barcode ? "BARCODE" : "CODEDUE").asString();
    r.descrizione = elementi.fieldByName("DESCRIZION").asString();
    r.misura = elementi.fieldByName("MISURA").asString();
    const RigaBanco riga = LeggiRigaBanco(elementi, decDet);
    r.quantita = riga.quantita;
    // Price and discount are read without the fallback to 0 used for quantity and amount: a cell
    // that cannot be read raises DbError, and the caller has to catch it.
    r.prezzo = elementi.fieldByName("PREZZO").asFloat();
    r.sconto = elementi.fieldByName("SCONTO").asFloat();
    r.importo = riga.importo.value_or(0);
    return r;
}
