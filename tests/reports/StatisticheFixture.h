/*
 * Fills the database behind FDB with made-up but repeatable archive data, so that reports can be
 * compared with independent calculations over the same rows. archivio() writes the categories and
 * articles first and then the sales lines, table by table. The random values come from one
 * generator state, m_seme, so the order and number of draws decide the data of whatever is written
 * later. python() runs a script on the same folder and hands back its JSON.
 */
#pragma once

// A program folder with articles, categories and the sales lines of every kind of document over
// two years: counter sales, invoices with credit notes, delivery notes, quotes and receipts,
// free-text lines, blank codes, unreadable dates and customers.

#include "Peers.h"
#include "StartupFixture.h"
#include "db/Table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

class StatisticheFixture : public StartupFixture {
  protected:
    // A small linear congruential generator: the same archive on every run.
    unsigned m_seme = 12345;
    // Returns a value from 0 to n - 1; n must not be zero. The low eight bits are dropped because
    // in a generator of this kind they repeat quickly. From 12345 the state becomes 3554416254,
    // shifted 13884438, so n = 50 gives 38.
    unsigned prossimo(unsigned n)
    {
        m_seme = m_seme * 1103515245u + 12345u;
        return (m_seme >> 8) % n;
    }

    void articoli()
    {
        db::Table cat(&FDB->Database, QStringLiteral("CATEGOR"));
        cat.open();
        const char *nomi[] = {"BEVANDE", "CASALINGHI", "ZAINI"};
        for (int i = 0; i < 3; ++i) {
            cat.append();
            cat.fieldByName("NOME").setString(QString::fromLatin1(nomi[i]));
            cat.fieldByName("NUMREG").setFloat(i + 1);
            cat.post();
        }
        db::Table art(&FDB->Database, QStringLiteral("ARTICOLI"));
        art.open();
        const double iva[] = {22, 10, 4, 0};
        for (int n = 1; n <= 20; ++n) {
            art.append();
            art.fieldByName("CODICE").setString(QString::number(n));
            art.fieldByName("CODEDUE").setString(QStringLiteral("C%1").arg(n, 3, 10, QLatin1Char('0')));
            art.fieldByName("BARCODE").setString(QStringLiteral("80%1").arg(n * 7, 6, 10, QLatin1Char('0')));
            // 7 and 20 share no factor, so the twenty articles get distinct letters from A to T:
            // article 1 gets H. The apostrophe puts a quote into searches by description.
            art.fieldByName("DESCRIZION")
                .setString(QStringLiteral("Articolo %1 l'ottimo").arg(char('A' + (n * 7) % 20)));
            art.fieldByName("IVA").setFloat(iva[n % 4]);
            if (n % 5 != 0)
                art.fieldByName("NUMCAT").setFloat(n % 3 + 1); // every fifth has none
            art.fieldByName("NUMFOR").setString(n % 2 ? QStringLiteral("7") : QString());
            art.post();
        }
    }

    // Three draws in 25 give something that is no date. The others stop at day 28, which exists in
    // every month, and fall in 2025 or 2026.
    QString dataCasuale()
    {
        switch (prossimo(25)) {
        case 0:
            return {};
        case 1:
            return QStringLiteral("31/02/2026");
        case 2:
            return QStringLiteral("ieri");
        default:
            break;
        }
        const int anno = 2025 + int(prossimo(2));
        const int mese = 1 + int(prossimo(12));
        const int giorno = 1 + int(prossimo(28));
        // Day and month of one digit now and then, as typed.
        return QStringLiteral("%1/%2/%3")
            .arg(giorno, prossimo(3) ? 2 : 1, 10, QLatin1Char('0'))
            .arg(mese, 2, 10, QLatin1Char('0'))
            .arg(anno);
    }

    void righe(const QString &tabella, int quante, bool conNote)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        for (int i = 0; i < quante; ++i) {
            t.append();
            t.fieldByName("NUMREG").setFloat(1 + prossimo(50));
            // Values 0 to 20 pick a real article, and since 20 wraps round to code 1, article 1
            // comes up twice as often as the others.
            const unsigned c = prossimo(24);
            if (c == 21)
                t.fieldByName("CODICE").setFloat(30000); // free-text line
            else if (c == 22)
                t.fieldByName("CODICE").clear();
            else if (c == 23)
                t.fieldByName("CODICE").setFloat(99); // no such article
            else
                t.fieldByName("CODICE").setFloat(1 + c % 20);
            // Halves and quarters only: sums of them are exact, so a quantity netted to zero is 0.
            const double q = (1 + prossimo(16)) * 0.25;
            const double prezzo = 1 + prossimo(5000) / 100.0;
            t.fieldByName("QUANTITA").setFloat(q);
            t.fieldByName("IMPORTO").setFloat(std::round(q * prezzo * 100) / 100);
            t.fieldByName("PREZZOACQ").setFloat(std::round(prezzo * 60) / 100);
            // The draw happens only when conNote is true, so changing the flag for one table also
            // shifts the random data after it.
            t.fieldByName("TIPO").setString(conNote && prossimo(4) == 0 ? QStringLiteral("N")
                                                                        : QStringLiteral("F"));
            t.fieldByName("DATAREG").setString(dataCasuale());
            const unsigned cli = prossimo(12);
            // Values 2 to 11 give customers 1 to 5, twice each; "x1" is a code that is not a
            // number.
            t.fieldByName("NUMCLI").setString(cli == 0   ? QStringLiteral("x1")
                                              : cli == 1 ? QString()
                                                         : QString::number(cli % 5 + 1));
            t.post();
        }
    }

    // Changing a row count or the order of these calls changes the contents of the tables filled
    // afterwards.
    void archivio()
    {
        articoli();
        righe(QStringLiteral("ARCART_D"), 150, false);
        righe(QStringLiteral("ARCART_V"), 400, true);
        righe(QStringLiteral("ARCART_B"), 150, false);
        righe(QStringLiteral("ARCART_P"), 100, false);
        righe(QStringLiteral("ARCART_F"), 100, false);
        righe(QStringLiteral("ARCART_S"), 80, true); // never counted
        righe(QStringLiteral("ARCART_O"), 80, false);
    }

    // The script gets the database folder as its first argument, then args. A non-zero exit code
    // fails the test without stopping it, and output that is not a JSON object comes back as an
    // empty object.
    QJsonObject python(const QString &script, const QStringList &args)
    {
        const peers::Result r = peers::python(script, QStringList{FDB->Database.folder()} + args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).object();
    }
};

// Finds a table's file whatever the case of its name.
inline const char *PythonApri = R"(
import glob, os
from dbfread import DBF
def apri(cartella, nome):
    for f in glob.glob(os.path.join(cartella, '*')):
        if os.path.basename(f).upper() == nome + '.DBF':
            return DBF(f, encoding='cp1252')
    raise SystemExit('manca ' + nome)
)";
