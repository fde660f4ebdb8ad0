/*
 * Gives each print test a company, a fixed date and small sets of rows whose odd values the tests
 * look for on paper. SetUp prepares the company and the clock; a test then calls the sets it
 * needs, which all append their rows through aggiungi(), so calling one twice would double its
 * rows. articoli() writes the numbers and names of suppliers and categories as plain text, so they
 * have to be kept in step with fornitori() and categorie() by hand. pdf() sends a page routine
 * through a ListReport to a file that can be read back.
 */
#pragma once

// A program folder with a company, customers, suppliers, categories and articles for the print
// menu's lists, and the print of a page routine to a PDF file.

#include "../platform/PdfWords.h"
#include "Peers.h"
#include "StartupFixture.h"
#include "db/Table.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Clock.h"
#include "platform/ListReport.h"
#include "platform/PrintJob.h"
#include "reports/stampe/SceltaStampe.h"

#include <QBuffer>
#include <QImage>

#include <functional>
#include <map>

class StampeFixture : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // The company's values are given before makeConfig() runs. The first two are the heading
        // lines that the tests expect at the top of a list.
        setConfig({{"RAGIONE", "Ferramenta Rossi"},
                   {"RAGION2", "di Mario Rossi & C. s.n.c."},
                   {"ADDRESS", "Via Roma, 12"},
                   {"CITTA", "20121 Milano (MI)"},
                   {"PIVA", "01234567897"}});
        makeConfig();
        Carattere = QStringLiteral("Arial");
        // Expected texts depend on this day: "15 Dicembre 2026" on the printed page, 01/01/2026 as
        // the menu's start date and the date in the sheet's title.
        plat::Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    }
    void TearDown() override
    {
        // The clock and the current print destination are not members of the fixture and outlast
        // it. Without these two calls the next test would start with this date and with a PDF path
        // in a folder of this test.
        plat::Clock::clearFixed();
        plat::PrintJob::setCurrent(plat::PrintDestination{});
        StartupFixture::TearDown();
    }

    using Riga = std::map<QString, QString>;

    // Appends one row, with every value given as text, numbers too ("6.5"). Riga is a map, so the
    // columns are written in alphabetical order and not as listed. An empty foto leaves the FOTO
    // column untouched.
    void aggiungi(const QString &tabella, const Riga &valori, const QByteArray &foto = {})
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        t.append();
        for (const auto &[col, v] : valori)
            t.fieldByName(col).setString(v);
        if (!foto.isEmpty())
            t.fieldByName(QStringLiteral("FOTO")).setBytes(foto);
        t.post();
    }

    // A BMP picture of one colour.
    static QByteArray bmp(const QColor &colore, int w = 64, int h = 48)
    {
        // This format has no transparency, so the picture is one solid colour.
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colore);
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "BMP");
        return out;
    }

    void clienti()
    {
        // The customer with every field filled, used to see each column printed.
        aggiungi("CLIENTI", {{"CODICE", "1"}, {"NOME", "Rossi Mario"}, {"CLIENT1", "Ferramenta"},
                             {"ADDRESS", "Via Roma 1"}, {"CAP", "20121"}, {"CITTA", "Milano"}, {"PROV", "MI"},
                             {"TELEFONO", "02 111"}, {"MOBILE", "333 1"}, {"FAX", "02 112"},
                             {"EMAIL", "rossi@esempio.it"}, {"PIVACF", "01234567897"},
                             {"PAGAMENTO", "Rimessa diretta"}, {"BANCA", "Banca Uno"}, {"ABI", "01234"},
                             {"CAB", "05678"}});
        // A four-digit CAP, which is expected as 02410, and a payment that a spreadsheet would
        // take for a formula.
        aggiungi("CLIENTI", {{"CODICE", "2"}, {"NOME", "Bianchi Anna"}, {"ADDRESS", "Piazza Duomo 3"},
                             {"CAP", "2410"}, {"CITTA", "Bergamo"}, {"PROV", "BG"}, {"TELEFONO", "035 22"},
                             {"PAGAMENTO", "=SOMMA(A1)"}});
        // A name too long for its column, to force a second line; it also comes first in the order
        // by name.
        aggiungi("CLIENTI",
                 {{"CODICE", "3"},
                  {"NOME", "Azienda Agricola dal nome lunghissimo che non entra nella colonna"},
                  {"CAP", "00100"},
                  {"CITTA", "Roma"},
                  {"PROV", "RM"}});
    }

    void fornitori()
    {
        // CAP 1234 must come out as 01234. This supplier is added first but comes second both by
        // name and by town.
        aggiungi("FORNITOR", {{"CODICE", "7"}, {"NOME", "Utensili Verdi"}, {"ADDRESS", "Via Po 4"}, {"CAP", "1234"},
                              {"CITTA", "Torino"}, {"TELEFONO", "011 5"}, {"FAX", "011 6"},
                              {"PIVACF", "09876543210"}, {"BANCA", "Banca Due"}, {"ABI", "03069"}, {"CAB", "01000"}});
        aggiungi("FORNITOR", {{"CODICE", "8"}, {"NOME", "Colori Blu"}, {"CAP", "40100"}, {"CITTA", "Bologna"}});
    }

    void categorie()
    {
        // The numbers run against the alphabet: by name the order is Giardino 3, Utensili 2,
        // Vernici 1, so a number taken for a position in the list shows up at once.
        aggiungi("CATEGOR", {{"NUMREG", "1"}, {"NOME", "Vernici"}});
        aggiungi("CATEGOR", {{"NUMREG", "2"}, {"NOME", "Utensili"}});
        aggiungi("CATEGOR", {{"NUMREG", "3"}, {"NOME", "Giardino"}}); // no article
    }

    // Five articles of two suppliers and two categories, one without either.
    void articoli(bool conFoto = false)
    {
        // The article with all three prices, discounts on purchase and sale, and VAT at 20 where
        // the others have 22.
        aggiungi("ARTICOLI", {{"CODICE", "1"}, {"CODEDUE", "MART01"}, {"BARCODE", "8001234567890"},
                              {"DESCRIZION", "Martello da carpentiere"}, {"MISURA", "PZ"}, {"PREZZOACQ", "50"},
                              {"SCOACQ", "10"}, {"PREZZO1", "100"}, {"PREZZO2", "90"}, {"PREZZO3", "80"},
                              {"SCONTO", "10"}, {"IVA", "20"}, {"UBICAZIONE", "A1"}, {"NUMFOR", "7"},
                              {"FORNITORE", "Utensili Verdi"}, {"NUMCAT", "2"}, {"CATEGORIA", "Utensili"},
                              {"CARICO", "5"}},
                 conFoto ? bmp(Qt::red) : QByteArray());
        // Fractions in both price and quantity, and no second or third price.
        aggiungi("ARTICOLI", {{"CODICE", "2"}, {"CODEDUE", "CACC02"}, {"BARCODE", "8001234567906"},
                              {"DESCRIZION", "Cacciavite a croce"}, {"MISURA", "PZ"}, {"PREZZOACQ", "3"},
                              {"PREZZO1", "6.5"}, {"IVA", "22"}, {"NUMFOR", "7"}, {"FORNITORE", "Utensili Verdi"},
                              {"NUMCAT", "2"}, {"CATEGORIA", "Utensili"}, {"CARICO", "2.5"}},
                 conFoto ? bmp(Qt::blue) : QByteArray());
        // Has no picture even with conFoto, so a list with pictures also meets an article without
        // one. Its price goes over a thousand.
        aggiungi("ARTICOLI", {{"CODICE", "3"}, {"CODEDUE", "VERN03"}, {"BARCODE", "8001234567913"},
                              {"DESCRIZION", "Vernice bianca 1 litro"}, {"MISURA", "LT"}, {"PREZZOACQ", "8"},
                              {"PREZZO1", "1234.5"}, {"IVA", "22"}, {"NUMFOR", "8"}, {"FORNITORE", "Colori Blu"},
                              {"NUMCAT", "1"}, {"CATEGORIA", "Vernici"}, {"CARICO", "3.5"}});
        // A description too long for one line, a negative CARICO and no purchase price.
        aggiungi("ARTICOLI", {{"CODICE", "4"}, {"CODEDUE", "ABET04"}, {"BARCODE", "8001234567920"},
                              {"DESCRIZION", "Abete sbiancante per legno da esterni e da interni, confezione risparmio famiglia"},
                              {"MISURA", "KG"}, {"PREZZO1", "12"}, {"IVA", "22"}, {"NUMFOR", "8"},
                              {"FORNITORE", "Colori Blu"}, {"NUMCAT", "1"}, {"CATEGORIA", "Vernici"},
                              {"CARICO", "-3"}},
                 conFoto ? bmp(Qt::green) : QByteArray());
        // No supplier, category, purchase price or CARICO: lists grouped by supplier or category
        // must cope with the blanks.
        aggiungi("ARTICOLI", {{"CODICE", "5"}, {"CODEDUE", "SFUS05"}, {"BARCODE", "8001234567937"},
                              {"DESCRIZION", "Chiodi sfusi"}, {"MISURA", "KG"}, {"PREZZO1", "4"}, {"IVA", "22"}});
    }

    // Prints the pages to a PDF file of the test folder and returns its path.
    QString pdf(const QString &nome, const std::function<int(plat::Canvas &)> &pagine, bool orizzontale = false)
    {
        // The path depends on the name alone, so two prints with one name in the same test share a
        // file. A failed print marks the test as failed, yet the path is still returned.
        const QString file = dir.file(nome + QStringLiteral(".pdf"));
        plat::ListReport report(nome, pagine);
        report.setLandscape(orizzontale);
        QString errore;
        EXPECT_TRUE(report.print(plat::PrintDestination::pdf(file), &errore)) << errore.toStdString();
        return file;
    }

    // Read from the database at each call, so it shows the company as it is at that moment.
    DittaStampe ditta() { return LeggiDitta(FDB->Database); }
};
