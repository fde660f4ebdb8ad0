/*
 * Builds an account statement in the work table PRIMANOT and the texts of its layout.
 * BuildEstrattoConto turns the two dates into keys, then reads invoices, instalments, receipts and
 * advances, handing each movement to one Costruzione. That object adds it to the opening totals,
 * writes it as a row of the period, or drops it. Once all movements are in, the two totals rows
 * are written, and a second pass in key order works out the running balance. The totals it returns
 * go to LayoutEstratto.
 */
#include "foundation/accounts/EstrattoConto.h"

#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"
#include "db/Table.h"

namespace {

// These two keys place the totals rows: the table is read in MYDATA order, so the opening row must
// sort before the movements and the period row after them.
const QString kApertura = QStringLiteral("10000000");
const QString kPeriodo = QStringLiteral("30000000");

// Gathers the four totals while it fills the table. It keeps only a reference to `primanota`,
// which must stay open as long as movements arrive.
class Costruzione {
  public:
    Costruzione(db::Table &primanota, const QString &dal, const QString &al)
        : m_primanota(primanota), m_dal(dal), m_al(al)
    {
    }

    // One movement: into the opening totals, a row of the period, or nothing. A side given as
    // nullptr is not written.
    void movimento(const QString &descrizione, const QString &data, const QString &chiave, const double *dare,
                   const double *avere)
    {
        // Keys are compared as text, and both limits belong to the period: a key equal to `m_dal`
        // or `m_al` makes a row.
        if (chiave < m_dal) {
            dareApertura += dare ? *dare : 0;
            avereApertura += avere ? *avere : 0;
            return;
        }
        // Later movements enter no total either, so the final balance is the one at the end date.
        if (chiave > m_al)
            return;
        darePeriodo += dare ? *dare : 0;
        averePeriodo += avere ? *avere : 0;
        riga(descrizione, data, chiave, dare, avere);
    }

    // Writes a row without touching the totals. The build calls it directly for the two totals
    // rows, which would otherwise be counted as movements.
    void riga(const QString &descrizione, const QString &data, const QString &chiave, const double *dare,
              const double *avere)
    {
        m_primanota.append();
        m_primanota.fieldByName("DESCRIZION").setString(descrizione);
        m_primanota.fieldByName("DATA").setString(data);
        m_primanota.fieldByName("MYDATA").setString(chiave);
        // A missing side is left unset in the row, which differs from writing a zero.
        if (dare)
            m_primanota.fieldByName("BANK0U").setFloat(*dare);
        if (avere)
            m_primanota.fieldByName("BANK0E").setFloat(*avere);
        m_primanota.post();
    }

    double dareApertura = 0, avereApertura = 0, darePeriodo = 0, averePeriodo = 0;

  private:
    db::Table &m_primanota;
    QString m_dal, m_al;
};

// The instalments of a document: n is 1 plus the flags LRATA2..4 that are set; a paid one with a
// due date is a movement.
template <typename F> void rate(db::Table &t, F &&fai)
{
    // The first instalment has no flag and always counts: with LRATA2 and LRATA3 set, n is 3 and
    // instalments 1 to 3 are looked at.
    int n = 1;
    for (int k = 2; k <= 4; ++k)
        if (t.fieldByName(QStringLiteral("LRATA%1").arg(k)).asBoolean())
            ++n;
    for (int k = 1; k <= n; ++k) {
        const QString data = t.fieldByName(QStringLiteral("DRATA%1").arg(k)).asString();
        // A skipped instalment keeps its number: if only the second of three is paid, the one
        // movement is labelled [2/3].
        if (!t.fieldByName(QStringLiteral("SRATA%1").arg(k)).asBoolean() || data.isEmpty())
            continue;
        fai(k, n, data, t.fieldByName(QStringLiteral("PRATA%1").arg(k)).asFloat());
    }
}

// For a customer, invoices and receipts are debits and paid instalments are credits. The order of
// reading does not matter, since the index on MYDATA sorts the rows.
void movimentiCliente(db::Database &db, Costruzione &c, const QString &codice, bool buoni)
{
    db::Table vendite(&db, QStringLiteral("VENDITE"), QStringLiteral("NUMCLI"));
    vendite.open();
    vendite.setRange(codice, codice);
    for (; !vendite.eof(); vendite.next()) {
        const QString numero =
            vendite.fieldByName("NUMFAT").asString() + vendite.fieldByName("SUFFISSO").asString();
        // A credit note is a negative debit, dated by DRATA1 and not by the invoice date. For 100
        // unpaid, the debit is -100 and the balance falls by 100; once paid, -100 stands on both
        // sides and the balance does not move.
        if (vendite.fieldByName("TIPO").asString() == QLatin1String("N")) {
            const QString data = vendite.fieldByName("DRATA1").asString();
            const double importo = -vendite.fieldByName("PRATA1").asFloat();
            const bool pagata = vendite.fieldByName("SRATA1").asBoolean();
            c.movimento(QStringLiteral("Nota d'Accredito N° ") + numero, data, DataToMyData(data), &importo,
                        pagata ? &importo : nullptr);
            continue;
        }
        const double totale = vendite.fieldByName("TOTALE").asFloat();
        // The invoice is booked whole on its own date and each payment on its due date. An invoice
        // of 300 from before the period with 100 paid inside it adds 300 to the opening debit and
        // 100 to the period credit.
        c.movimento(QStringLiteral("Fattura N° ") + numero, vendite.fieldByName("DATAFAT").asString(),
                    vendite.fieldByName("MYDATA").asString(), &totale, nullptr);
        const QString pagamento = vendite.fieldByName("PAGAMENTO").asString();
        rate(vendite, [&](int k, int n, const QString &data, double importo) {
            c.movimento(pagamento + QStringLiteral(" [%1/%2] rel. Fattura N° ").arg(k).arg(n) + numero, data,
                        DataToMyData(data), nullptr, &importo);
        });
    }
    qint64 n = 0;
    // Receipts are looked up by a numeric customer code, unlike the text range used on VENDITE, so
    // a code that is no whole number gets none.
    if (LeggiIntero(codice, n)) {
        db::Table ricevute(&db, QStringLiteral("RICEVUTE"), QStringLiteral("NUMCLI"));
        ricevute.open();
        ricevute.setRange(double(n), double(n));
        const QString testo =
            buoni ? QStringLiteral("BUONO DI CONSEGNA N° ") : QStringLiteral("RICEVUTA FISCALE N° ");
        for (; !ricevute.eof(); ricevute.next()) {
            const double totale = ricevute.fieldByName("TOTALE").asFloat();
            c.movimento(testo + ricevute.fieldByName("NUMERO").asString(),
                        ricevute.fieldByName("DATA").asString(), ricevute.fieldByName("MYDATA").asString(),
                        &totale, nullptr);
        }
    }
}

// The mirror of movimentiCliente: the supplier's invoices are credits and the instalments paid to
// him are debits.
void movimentiFornitore(db::Database &db, Costruzione &c, const QString &codice)
{
    db::Table acquisti(&db, QStringLiteral("ACQUISTI"), QStringLiteral("NUMFOR"));
    acquisti.open();
    acquisti.setRange(codice, codice);
    for (; !acquisti.eof(); acquisti.next()) {
        if (acquisti.fieldByName("TIPO").asString() == QLatin1String("R")) {
            const QString data = acquisti.fieldByName("DRATA1").asString();
            // A return is written as a negative amount on both sides: for 50, debit and credit
            // each fall by 50 and the balance stays the same.
            const double importo = -acquisti.fieldByName("PRATA1").asFloat();
            c.movimento(QStringLiteral("Reso Merce N° ") + acquisti.fieldByName("NUMFAT").asString(), data,
                        DataToMyData(data), &importo, &importo);
            continue;
        }
        const QString numero = acquisti.fieldByName("NUMERO").asString();
        const double totale = acquisti.fieldByName("TOTALE").asFloat();
        c.movimento(QStringLiteral("Fattura N° ") + numero, acquisti.fieldByName("DATAFAT").asString(),
                    acquisti.fieldByName("MYDATA").asString(), nullptr, &totale);
        const QString pagamento = acquisti.fieldByName("PAGAMENTO").asString();
        rate(acquisti, [&](int k, int n, const QString &data, double importo) {
            c.movimento(pagamento + QStringLiteral(" [%1/%2] rel. Fatt. N° ").arg(k).arg(n) + numero, data,
                        DataToMyData(data), &importo, nullptr);
        });
    }
}

// Advances lower what is owed: credit for a customer, debit for a supplier. Rows with a zero
// amount are left out.
void movimentiAcconti(db::Database &db, Costruzione &c, const QString &codice, bool IsCliente)
{
    db::Table acconti(&db, QStringLiteral("ACCONTI"), QStringLiteral("NUMCLI"));
    acconti.open();
    acconti.setRange(codice, codice);
    for (; !acconti.eof(); acconti.next()) {
        const double acconto = acconti.fieldByName("ACCONTO").asFloat();
        if (acconto == 0)
            continue;
        c.movimento(acconti.fieldByName("COMMENTO").asString(), acconti.fieldByName("DATA").asString(),
                    acconti.fieldByName("MYDATA").asString(), IsCliente ? nullptr : &acconto,
                    IsCliente ? &acconto : nullptr);
    }
}

} // namespace

TotaliEstratto BuildEstrattoConto(db::Database &db, bool IsCliente, const QString &codice, double apertura,
                                  QString &dal, const QString &al, bool buoni)
{
    QString chiaveDal = MakeMyData(dal);
    const QString chiaveAl = MakeMyData(al);
    // With "dal" 10/05/2024 and "al" 01/03/2024 the period becomes the single day 01/03/2024.
    // `dal` is a reference, so the caller sees the date that was used.
    if (chiaveDal > chiaveAl) {
        dal = al;
        chiaveDal = chiaveAl;
    }

    db::Table primanota(&db, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA"));
    primanota.open();
    // The work table emptied and filled in one save.
    db::SaveScope salva(db, QStringLiteral("estratto conto"));
    primanota.emptyTable();
    primanota.close();
    primanota.open();

    Costruzione c(primanota, chiaveDal, chiaveAl);
    // The opening balance goes in before any movement, on the side where the account normally
    // grows; earlier movements are then added to it.
    if (IsCliente)
        c.dareApertura = apertura;
    else
        c.avereApertura = apertura;
    if (IsCliente)
        movimentiCliente(db, c, codice, buoni);
    else
        movimentiFornitore(db, c, codice);
    movimentiAcconti(db, c, codice, IsCliente);

    // Written last because the totals are known only now; their keys, not the order of writing,
    // give them their place.
    c.riga(QStringLiteral("PARZIALI PRIMA DEL ") + dal, QString(), kApertura, &c.dareApertura,
           &c.avereApertura);
    c.riga(QStringLiteral("PARZIALI DAL ") + dal + QStringLiteral(" AL ") + al, QString(), kPeriodo,
           &c.darePeriodo, &c.averePeriodo);

    // The period row restarts the sum and so shows the balance of the period alone. With an
    // opening of 100 debit and 40 credit, then a debit of 50 and a credit of 30, the balances read
    // 60, 110, 80, and the period row 50 - 30 = 20.
    double saldo = 0;
    for (primanota.first(); !primanota.eof(); primanota.next()) {
        if (primanota.fieldByName("MYDATA").asString() == kPeriodo)
            saldo = 0;
        saldo += primanota.fieldByName("BANK0U").asFloat() - primanota.fieldByName("BANK0E").asFloat();
        primanota.edit();
        // Only the stored figure is rounded; the running sum goes on unrounded, so rounding does
        // not pile up from row to row.
        primanota.fieldByName("BANK1E").setFloat(Arrotonda(saldo, 5));
        primanota.post();
    }
    // An exception raised earlier leaves the function without reaching this commit.
    salva.commit();
    primanota.close();

    TotaliEstratto t;
    // These cover opening and period together: in the example above 150 - 70 = 80, the same as the
    // balance of the last movement.
    t.dare = c.dareApertura + c.darePeriodo;
    t.avere = c.avereApertura + c.averePeriodo;
    t.q1 = FormatImporto(false, t.dare);
    t.q2 = FormatImporto(false, t.avere);
    t.q3 = FormatImporto(false, t.dare - t.avere);
    return t;
}

// `dal` should be the date as BuildEstrattoConto left it, or the heading may name another period.
// Without a configuration the company line keeps its default.
TFEstrConto LayoutEstratto(const QString &dal, const QString &al, const QString &nome,
                           const TotaliEstratto &totali)
{
    TFEstrConto f;
    f.QRL1 = QStringLiteral("ESTRATTO CONTO");
    f.QRL2 = QStringLiteral("DAL ") + dal + QStringLiteral(" AL ") + al;
    if (FConfig)
        f.QRL4 = FConfig->Ragione + QStringLiteral(" - ") + FConfig->RigaPIva;
    f.qrl3 = nome;
    f.q1 = totali.q1;
    f.q2 = totali.q2;
    f.q3 = totali.q3;
    return f;
}
