/*
 * Turns the invoices payable by bank receipt into the bank's flow and, in the same pass, into the
 * rows of the printed list. PreparaRiba reads the invoices by customer, collects their unpaid
 * instalments, takes the customer's credit notes off them, and hands what is left to RibaFlusso
 * one receipt at a time. Amounts are whole cents from the moment they are read, so sums and
 * comparisons are exact. The first bad instalment or bank code ends the run with a message and no
 * flow; database errors pass to the caller as exceptions.
 */
#include "salesarchives/riba/RibaRun.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace riba {

namespace {

// The largest amount a receipt may carry: the bank's programs keep cents in a 32-bit number.
constexpr qint64 MassimoCentesimi = std::numeric_limits<qint32>::max();

// Written year first, these keys sort as text in the order of the dates, which is what the >= and
// <= of the queries rely on.
QString Chiave(const QDate &d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// True for an empty text too, so callers check the length or emptiness separately. Only the plain
// digits 0 to 9 pass.
bool SoloCifre(const QString &s)
{
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Lower-case letters are refused, not converted; an empty text passes, so the caller checks the
// length.
bool Alfanumerico(const QString &s)
{
    for (const QChar c : s)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    return true;
}

// Every customer's credit notes from the start of the period on (they may be later than the
// invoices): their total in cents and their numbers, by customer code. One query for the run,
// its values bound: no customer code is ever part of a statement's text.
struct Credito {
    qint64 centesimi = 0;
    // Each number is preceded by a blank: notes 7 and 15/A give " 7 15/A".
    QString numeri;
};

// There is no upper date limit here, unlike in the query of the invoices. A customer without notes
// has no entry, and a lookup then yields zero credit.
QHash<QString, Credito> CreditiClienti(db::Database &database, const QDate &dal)
{
    QHash<QString, Credito> crediti;
    db::Query q(&database);
    q.add(QStringLiteral("select * from Vendite"));
    q.add(QStringLiteral("where Vendite.Tipo = 'N' AND Vendite.MyData >= :dal order by Vendite.NumCli, "
                         "Vendite.MyData"));
    q.bind(QStringLiteral("dal"), Chiave(dal));
    db::Table note;
    q.open(note);
    const db::Field numCli = note.fieldByName("NUMCLI"), totale = note.fieldByName("TOTALE"),
                    numFat = note.fieldByName("NUMFAT"), suffisso = note.fieldByName("SUFFISSO");
    for (note.first(); !note.eof(); note.next()) {
        // The first access creates the customer's entry with zero cents. The code is trimmed just
        // as PreparaRiba trims it, or the lookup would miss.
        Credito &c = crediti[numCli.asString().trimmed()];
        // Rounded, not cut: 0.29 * 100 is slightly below 29 in binary and would otherwise lose a
        // cent.
        c.centesimi += std::llround(totale.asFloat() * 100);
        c.numeri += QLatin1Char(' ') + QString::number(numFat.asInteger()) + suffisso.asString();
    }
    return crediti;
}

struct Rata {
    int slot;
    QDate scadenza;
    qint64 centesimi;
    QString nota; // the credit-note remark of the amount text
};

} // namespace

// Returns the message of the first code that fails, or an empty text when all three are good.
// EseguiRiba calls it before asking anything, and PreparaRiba again, so no flow is built on codes
// that do not fill their five places.
QString ControllaCreditore(const Creditore &c)
{
    if (c.sia.size() != 5 || !Alfanumerico(c.sia))
        return QStringLiteral(
            "Il codice SIA dell'azienda deve essere di cinque caratteri (lettere maiuscole o "
            "cifre).\rCorreggerlo nella Configurazione.");
    if (c.abi.size() != 5 || !SoloCifre(c.abi))
        return QStringLiteral("Il codice ABI dell'azienda deve essere di cinque cifre.\rCorreggerlo nella "
                              "Configurazione.");
    if (c.cab.size() != 5 || !SoloCifre(c.cab))
        return QStringLiteral("Il codice CAB dell'azienda deve essere di cinque cifre.\rCorreggerlo nella "
                              "Configurazione.");
    return {};
}

// When `errore` is set the flow is empty and the receipt number is still the one passed in, but
// invoices already handled may be in `fatture`; the caller must test `errore` first.
RibaEsito PreparaRiba(db::Database &database, const Creditore &creditore, const RibaOpzioni &opzioni)
{
    RibaEsito esito;
    esito.numeroRicevuta = opzioni.numeroRicevuta;
    esito.errore = ControllaCreditore(creditore);
    if (!esito.errore.isEmpty())
        return esito;

    RibaFlusso flusso(creditore, opzioni.oggi);
    QByteArray gruppi;
    // Built before any group so that it is counted as the first record; it needs none of the
    // totals.
    const QByteArray testa = RibaFlusso::Riga(flusso.RibaTesta());
    quint16 numero = opzioni.numeroRicevuta;

    // In customer-code order, so that each customer's credit notes are counted once whatever the
    // names the invoices carry.
    db::Query q(&database);
    q.add(QStringLiteral("select * from Vendite"));
    q.add(QStringLiteral("where Vendite.TP = 'RB' AND Vendite.Tipo <> 'N' AND Vendite.MyData >= :dal AND "
                         "Vendite.MyData <= :al order by Vendite.NumCli, Vendite.MyData"));
    q.bind(QStringLiteral("dal"), Chiave(opzioni.dal));
    q.bind(QStringLiteral("al"), Chiave(opzioni.oggi));
    db::Table t;
    q.open(t);
    auto f = [&t](const char *nome) { return t.fieldByName(nome); };
    auto s = [&t](const char *nome) { return t.fieldByName(nome).asString().trimmed(); };
    // The fields are looked up once by name and then read again on each row; index 0 belongs to
    // instalment 1.
    db::Field lrata[4], srata[4], drata[4], prata[4];
    for (int k = 1; k <= 4; ++k) {
        lrata[k - 1] = t.fieldByName(QStringLiteral("LRATA%1").arg(k));
        srata[k - 1] = t.fieldByName(QStringLiteral("SRATA%1").arg(k));
        drata[k - 1] = t.fieldByName(QStringLiteral("DRATA%1").arg(k));
        prata[k - 1] = t.fieldByName(QStringLiteral("PRATA%1").arg(k));
    }

    const QHash<QString, Credito> crediti =
        opzioni.noteAccredito ? CreditiClienti(database, opzioni.dal) : QHash<QString, Credito>();
    QString codicePrecedente;
    bool primo = true;
    Credito credito;
    for (t.first(); !t.eof(); t.next()) {
        const QString codice = s("NUMCLI");
        // The credit is reloaded only when the code changes, which works because the rows are
        // sorted by it. `primo` is needed because a first invoice with an empty code would
        // otherwise look like the same customer. `credito` is a copy, used up while the map stays
        // as it was.
        if (primo || codice != codicePrecedente) {
            primo = false;
            codicePrecedente = codice;
            credito = crediti.value(codice);
        }
        const int numFat = f("NUMFAT").asInteger();
        const QString suffisso = s("SUFFISSO"), dataFat = s("DATAFAT"), cliente = s("CLIENTE");
        const QString fattura =
            QStringLiteral("Fattura N° %1%2 del %3 (%4)").arg(numFat).arg(suffisso, dataFat, cliente);

        // Instalment 1 is always in use; a later one when its flag is set. One already paid is
        // not presented again.
        std::vector<Rata> rate;
        for (int k = 1; k <= 4; ++k) {
            if (k > 1 && !lrata[k - 1].asBoolean())
                continue;
            // Skipped before the checks below, so a paid instalment with a missing date or an odd
            // amount does not stop the run.
            if (srata[k - 1].asBoolean())
                continue;
            const db::Field &data = drata[k - 1];
            if (data.isNull()) {
                esito.errore =
                    QStringLiteral("%1:\rla rata %2 non ha la data di scadenza.").arg(fattura).arg(k);
                return esito;
            }
            const QDate scadenza = data.asDate();
            if (!scadenza.isValid()) {
                esito.errore = QStringLiteral("%1:\rla data di scadenza della rata %2 non è leggibile.")
                                   .arg(fattura)
                                   .arg(k);
                return esito;
            }
            const double importo = prata[k - 1].asFloat();
            const double centesimi = std::round(importo * 100);
            // Checked while still a double, because converting a value that is not finite or too
            // large to an integer is undefined. NaN would pass a plain comparison, so isfinite is
            // tested as well. The limit is 2147483647 cents, or 21474836.47.
            if (!std::isfinite(centesimi) || centesimi > double(MassimoCentesimi)) {
                esito.errore = QStringLiteral("%1:\rl'importo della rata %2 è troppo grande per la banca.")
                                   .arg(fattura)
                                   .arg(k);
                return esito;
            }
            if (centesimi < 0) {
                esito.errore = QStringLiteral("%1:\rl'importo della rata %2 è negativo.").arg(fattura).arg(k);
                return esito;
            }
            // An amount of zero is accepted here; it will be listed but gets no receipt.
            rate.push_back({k, scadenza, qint64(centesimi), {}});
        }
        // An invoice with all its instalments paid is left out of the list too, and uses no
        // credit.
        if (rate.empty())
            continue;

        // The credit left carries to the customer's next invoice.
        for (Rata &r : rate) {
            if (credito.centesimi <= 0)
                break;
            if (r.centesimi > credito.centesimi) {
                r.centesimi -= credito.centesimi;
                credito.centesimi = 0;
                r.nota = QStringLiteral("   (Acconto con N.A. N° ") + credito.numeri + QLatin1Char(')');
            } else {
                credito.centesimi -= r.centesimi;
                r.centesimi = 0;
                r.nota = QStringLiteral("   (Saldo con N.A. N° ") + credito.numeri + QLatin1Char(')');
            }
        }

        const QString abi = s("ABI"), cab = s("CAB");
        // The customer's bank is required only if something is left to collect; an invoice covered
        // by credit notes passes without it.
        const bool presentate =
            std::any_of(rate.begin(), rate.end(), [](const Rata &r) { return r.centesimi > 0; });
        if (presentate && (abi.isEmpty() || cab.isEmpty())) {
            esito.errore =
                QStringLiteral("%1:\rmancano l'ABI o il CAB della banca del cliente.").arg(fattura);
            return esito;
        }
        // Codes shorter than five digits are let through, since Cifre fills them with zeros on the
        // left when the record is built.
        if (presentate && (abi.size() > 5 || cab.size() > 5 || !SoloCifre(abi) || !SoloCifre(cab))) {
            esito.errore =
                QStringLiteral("%1:\rl'ABI e il CAB della banca del cliente devono essere di cinque cifre.")
                    .arg(fattura);
            return esito;
        }

        FatturaElenco elenco;
        const QString client1 = s("CLIENT1");
        elenco.cliente = client1.isEmpty() ? cliente : cliente + QLatin1Char(' ') + client1;
        elenco.residenza = s("ADDRESS") + QStringLiteral(" - ") + s("CAP") + QLatin1Char(' ') + s("CITTA") +
                           QStringLiteral(" (") + s("PROV") + QLatin1Char(')');
        elenco.pivacf = s("PIVACF");
        elenco.banca = s("BANCA");
        elenco.abi = abi;
        elenco.cab = cab;
        elenco.numFat = numFat;
        elenco.suffisso = suffisso;
        elenco.totale = FormatImporto(false, f("TOTALE").asFloat());
        elenco.data = dataFat;

        // The debtor's data is the same for all receipts of the invoice; only the due date, amount
        // and number are set anew in the loop.
        Disposizione d;
        d.abi = abi;
        d.cab = cab;
        d.codiceDebitore = codice;
        d.cliente = cliente;
        d.pivacf = elenco.pivacf;
        d.indirizzo = s("ADDRESS");
        d.cap = s("CAP");
        d.citta = s("CITTA");
        d.prov = s("PROV");
        d.riferimento = QStringLiteral("Fattura num. %1%2 del %3").arg(numFat).arg(suffisso, dataFat);
        for (const Rata &r : rate) {
            RicevutaElenco riga;
            riga.scadenza = r.scadenza.toString(QStringLiteral("dd/MM/yyyy"));
            // Shows the amount after the credit notes, followed by the remark that explains the
            // reduction.
            riga.importo = FormatImporto(false, double(r.centesimi) / 100) + r.nota;
            // A collection of nothing is refused by the bank: a settled instalment is only listed.
            if (r.centesimi > 0) {
                // Raised before use, as the stored number is the last one used: starting from 41,
                // the first receipt is 42. Settled instalments take no number, so the sequence has
                // no gaps.
                ++numero;
                ++esito.ricevute;
                riga.numero = numero;
                d.scadenza = r.scadenza;
                d.centesimi = r.centesimi;
                d.numeroRicevuta = numero;
                // This call also adds the receipt to the disposition count and the total, so the
                // trailer covers just what is presented.
                gruppi += flusso.Gruppo(d);
            }
            elenco.ricevute.push_back(riga);
        }
        esito.fatture.push_back(std::move(elenco));
    }

    // The trailer can be built only now, when all groups are counted. If nothing is left to
    // collect, the flow is just the header and the trailer, and no error is set.
    esito.flusso = testa + gruppi + RibaFlusso::Riga(flusso.RibaCoda());
    // The last number used, which the caller stores for the next run; it is unchanged when no
    // receipt was made.
    esito.numeroRicevuta = numero;
    esito.totaleCentesimi = flusso.totaleCentesimi();
    return esito;
}

} // namespace riba
