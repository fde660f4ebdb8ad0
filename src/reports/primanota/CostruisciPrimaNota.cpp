#include "CostruisciPrimaNota.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "platform/Dialogs.h"

#include <array>

namespace {

// One pass of the build: the period's keys, the totals and the output table.
struct Costruzione {
    db::Table &out;
    QString inizio, fine;
    int annoInizio = 0;
    EsitoPrimaNota &esito;
    db::Field data, descr, mydata;
    db::Field colonne[4][2];

    Costruzione(db::Table &t, EsitoPrimaNota &e) : out(t), esito(e)
    {
        data = out.fieldByName("DATA");
        descr = out.fieldByName("DESCRIZION");
        mydata = out.fieldByName("MYDATA");
        static const char *nomi[4][2] = {
            {"BANK0E", "BANK0U"}, {"BANK1E", "BANK1U"}, {"BANK2E", "BANK2U"}, {"BANK3E", "BANK3U"}};
        for (int c = 0; c < 4; ++c)
            for (int v = 0; v < 2; ++v)
                colonne[c][v] = out.fieldByName(nomi[c][v]);
    }

    // A document's movement: brought forward, written in the period, or ignored after it.
    void movimento(const QString &testoData, const QString &chiave, double importo, int conto, int verso,
                   const QString &descrizione)
    {
        if (chiave < inizio) {
            esito.riporto[conto][verso] += importo;
            return;
        }
        if (chiave > fine)
            return;
        out.append();
        data.setString(testoData);
        descr.setString(descrizione);
        colonne[conto][verso].setFloat(importo);
        mydata.setString(chiave);
        out.post();
        esito.periodo[conto][verso] += importo;
    }
};

// Counter sales or receipts: one row per day and table, cash and bank side by side.
void PerGiorno(db::Database &database, Costruzione &c, const QString &tabella, const QString &testo)
{
    // [account][year offset][month][day]
    std::array<std::array<std::array<std::array<double, 31>, 12>, 4>, 2> giorni{};
    db::Table t(&database, tabella);
    t.open();
    db::Field mydata = t.fieldByName("MYDATA"), totale = t.fieldByName("TOTALE"),
              banca = t.fieldByName("ISBANCA");
    for (t.first(); !t.eof(); t.next()) {
        const QString chiave = mydata.asString();
        const int conto = banca.asBoolean() ? 1 : 0;
        if (chiave < c.inizio) {
            c.esito.riporto[conto][0] += totale.asFloat();
            continue;
        }
        if (chiave > c.fine)
            continue;
        const int anno = chiave.left(4).toInt() - c.annoInizio;
        const int mese = chiave.mid(4, 2).toInt();
        const int giorno = chiave.mid(6, 2).toInt();
        if (anno < 0 || anno > 3 || mese < 1 || mese > 12 || giorno < 1 || giorno > 31)
            continue; // not a date key: no day to put it on
        giorni[conto][anno][mese - 1][giorno - 1] += totale.asFloat();
    }
    t.close();
    for (int anno = 0; anno < 4; ++anno)
        for (int mese = 1; mese <= 12; ++mese)
            for (int giorno = 1; giorno <= 31; ++giorno) {
                const double cassa = giorni[0][anno][mese - 1][giorno - 1];
                const double banca = giorni[1][anno][mese - 1][giorno - 1];
                if (cassa == 0 && banca == 0)
                    continue;
                const QString data = QStringLiteral("%1/%2/%3")
                                         .arg(giorno, 2, 10, QLatin1Char('0'))
                                         .arg(mese, 2, 10, QLatin1Char('0'))
                                         .arg(c.annoInizio + anno);
                c.out.append();
                c.descr.setString(testo);
                c.data.setString(data);
                if (cassa != 0)
                    c.colonne[0][0].setFloat(cassa);
                if (banca != 0)
                    c.colonne[1][0].setFloat(banca);
                c.mydata.setString(MakeMyData(data));
                c.out.post();
                c.esito.periodo[0][0] += cassa;
                c.esito.periodo[1][0] += banca;
            }
}

// Paid instalments of sales (`vendite`) or purchase headers. Instalment 1 is always in use, 2 to 4
// when their LRATA flag is set, gaps included; they are numbered in the description by their place
// among those in use. The first instalment of a credit note or a return has its own wording and its
// date is taken as it is, empty or not.
void Rate(db::Database &database, Costruzione &c, bool vendite)
{
    db::Table t(&database, vendite ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"));
    t.open();
    db::Field tipo = t.fieldByName("TIPO"), numfat = t.fieldByName("NUMFAT"),
              pagamento = t.fieldByName("PAGAMENTO"), banca = t.fieldByName("ISBANCA");
    db::Field nome = t.fieldByName(vendite ? "CLIENTE" : "FORNITORE");
    db::Field suffisso = vendite ? t.fieldByName("SUFFISSO") : db::Field();
    db::Field numero = vendite ? db::Field() : t.fieldByName("NUMERO");
    db::Field lrata[5], srata[5], drata[5], prata[5];
    for (int k = 1; k <= 4; ++k) {
        lrata[k] = t.fieldByName(QStringLiteral("LRATA%1").arg(k));
        srata[k] = t.fieldByName(QStringLiteral("SRATA%1").arg(k));
        drata[k] = t.fieldByName(QStringLiteral("DRATA%1").arg(k));
        prata[k] = t.fieldByName(QStringLiteral("PRATA%1").arg(k));
    }
    const QString inverso = vendite ? QStringLiteral("N") : QStringLiteral("R");
    for (t.first(); !t.eof(); t.next()) {
        const bool storno = tipo.asString() == inverso;
        // Sales are collections, purchases payments; a credit note or a return turns them round.
        const int verso = (vendite != storno) ? 0 : 1;
        const int conto = banca.asBoolean() ? 1 : 0;
        int n = 1;
        for (int k = 2; k <= 4; ++k)
            if (lrata[k].asBoolean())
                ++n;
        const QString fattura = TestoNumero(numfat.asFloat());
        const QString controparte = QStringLiteral(" (") + nome.asString() + QLatin1Char(')');
        int posto = 0;
        for (int k = 1; k <= 4; ++k) {
            if (k > 1 && !lrata[k].asBoolean())
                continue;
            ++posto;
            if (!srata[k].asBoolean())
                continue;
            const QString data = drata[k].asString();
            if (storno && k == 1) {
                const QString descrizione =
                    vendite
                        ? QStringLiteral("Nota d'Accredito N° ") + fattura + suffisso.asString() + controparte
                        : QStringLiteral("Reso Merce N° ") + fattura + controparte;
                c.movimento(data, DataToMyData(data), prata[k].asFloat(), conto, verso, descrizione);
                continue;
            }
            if (data.isEmpty())
                continue;
            const QString rif = vendite ? QStringLiteral("] rel. Fatt. N° ") + fattura + suffisso.asString()
                                        : QStringLiteral("] rel. Fattura N° ") + numero.asString();
            const QString descrizione = pagamento.asString() + QStringLiteral(" [") + QString::number(posto) +
                                        QLatin1Char('/') + QString::number(n) + rif + controparte;
            c.movimento(data, DataToMyData(data), prata[k].asFloat(), conto, verso, descrizione);
        }
    }
}

// Down payments of customers (in) or of suppliers (out); those of 0 are left out.
void Acconti(db::Database &database, Costruzione &c, bool clienti)
{
    db::Table t(&database, QStringLiteral("ACCONTI"));
    t.open();
    db::Field cliente = t.fieldByName("ISCLIENTE"), acconto = t.fieldByName("ACCONTO"),
              banca = t.fieldByName("ISBANCA"), mydata = t.fieldByName("MYDATA"),
              data = t.fieldByName("DATA"), commento = t.fieldByName("COMMENTO"),
              nome = t.fieldByName("CLIENTE");
    for (t.first(); !t.eof(); t.next()) {
        if (cliente.asBoolean() != clienti || acconto.asFloat() == 0)
            continue;
        c.movimento(data.asString(), mydata.asString(), acconto.asFloat(), banca.asBoolean() ? 1 : 0,
                    clienti ? 0 : 1,
                    commento.asString() + QStringLiteral(" (") + nome.asString() + QLatin1Char(')'));
    }
}

void Giornale(db::Database &database, Costruzione &c, int conto)
{
    db::Table t(&database, QStringLiteral("BANK%1").arg(conto));
    t.open();
    db::Field descr = t.fieldByName("DESCRIZION"), data = t.fieldByName("DATA"),
              in = t.fieldByName("IMPORTOI"), out = t.fieldByName("IMPORTOU"),
              mydata = t.fieldByName("MYDATA");
    for (t.first(); !t.eof(); t.next()) {
        const QString chiave = mydata.asString();
        const double entrata = in.asFloat(), uscita = out.asFloat();
        if (chiave < c.inizio) {
            c.esito.riporto[conto][0] += entrata;
            c.esito.riporto[conto][1] += uscita;
            continue;
        }
        if (chiave > c.fine)
            continue;
        c.out.append();
        c.descr.setString(descr.asString());
        c.data.setString(data.asString());
        c.mydata.setString(chiave);
        if (entrata != 0)
            c.colonne[conto][0].setFloat(entrata);
        if (uscita != 0)
            c.colonne[conto][1].setFloat(uscita);
        c.out.post();
        c.esito.periodo[conto][0] += entrata;
        c.esito.periodo[conto][1] += uscita;
    }
}

void RigaTotali(Costruzione &c, const char *chiave, const QString &descrizione, const double totali[4][2])
{
    c.out.append();
    c.descr.setString(descrizione);
    for (int conto = 0; conto < 4; ++conto)
        for (int verso = 0; verso < 2; ++verso)
            c.colonne[conto][verso].setFloat(totali[conto][verso]);
    c.mydata.setString(QString::fromLatin1(chiave));
    c.out.post();
}

} // namespace

EsitoPrimaNota BuildPrimaNota(db::Database &database, const QString &da, const QString &al,
                              bool buoniConsegna)
{
    EsitoPrimaNota esito;
    esito.da = da;
    QString inizio = MakeMyData(da);
    const QString fine = MakeMyData(al);
    if (inizio > fine) {
        // The period becomes the single end day.
        esito.da = al;
        inizio = fine;
    }
    const int annoInizio = inizio.left(4).toInt();
    if (fine.left(4).toInt() - annoInizio > 3) {
        plat::dialogs().error(QStringLiteral("L'intervallo massimo è 4 anni"));
        return esito;
    }

    db::Table out(&database, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA"));
    out.open();
    out.emptyTable();
    Costruzione c(out, esito);
    c.inizio = inizio;
    c.fine = fine;
    c.annoInizio = annoInizio;

    // The rows go to the file together at the end instead of one write per row. A failure keeps
    // the rows appended before it, as a build without the transaction would.
    db::SaveScope scrittura(database, QStringLiteral("prima nota"));
    try {
        PerGiorno(database, c, QStringLiteral("BANCO"), QStringLiteral("Incasso con Vendite al Banco"));
        PerGiorno(database, c, QStringLiteral("RICEVUTE"),
                  buoniConsegna ? QStringLiteral("Incasso con Buoni di Consegna")
                                : QStringLiteral("Incasso con Ricevute Fiscali"));
        Rate(database, c, true);
        Acconti(database, c, true);
        Rate(database, c, false);
        Acconti(database, c, false);
        for (int conto = 0; conto < 4; ++conto)
            Giornale(database, c, conto);

        RigaTotali(c, MyDataRiporto, QStringLiteral("PARZIALI PRIMA DEL ") + esito.da, esito.riporto);
        RigaTotali(c, MyDataPeriodo, QStringLiteral("PARZIALI DAL ") + esito.da + QStringLiteral(" AL ") + al,
                   esito.periodo);
    } catch (...) {
        if (out.state() == db::Table::State::Insert || out.state() == db::Table::State::Edit)
            out.cancel();
        try {
            scrittura.commit();
        } catch (...) {
        }
        throw;
    }
    scrittura.commit();
    esito.costruita = true;
    return esito;
}
