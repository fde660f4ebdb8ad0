/*
 * Gives each sales test the same small starting data and the steps to open the editor on it. SetUp
 * starts the base fixture, then hands literal rows to clienti and articoli, which turn each struct
 * into column values for the base class's row helpers. A test may add rows of its own through the
 * same two methods, then calls apri and works on the document with scegliCliente and perCodice.
 */
#pragma once

// A program folder with a few customers and articles and the sales editor on a header table.

#include "EditorFixture.h"
#include "foundation/shared/Giacenze.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "sales/editor/Vendpage.h"
#include "sales/payment/PagamentoPanel.h"

#include <QComboBox>
#include <QDateTime>

// Filled by position in SetUp, so a field added or moved in the middle shifts the values after it;
// trailing ones left out keep the defaults here.
struct Cliente {
    int codice;
    QString nome;
    QString pagamento;
    int listino = 1;
    bool esente = false;
    double sconto = 0, spesei = 0, speset = 0;
};

// Also filled by position: PENN's 22, 4, 10, 0, 0, 12.5, true are iva, prezzo1, prezzo2, prezzo3,
// sconto, przbase2 and checkiva2.
struct Articolo {
    int codice;
    QString codedue, barcode, descrizione;
    double iva = 22;
    double prezzo1 = 0, prezzo2 = 0, prezzo3 = 0, sconto = 0, przbase2 = 0;
    bool checkiva2 = false;
    double acquisto = 0;
};

class VenditaFixture : public EditorFixture<TFVendPage> {
  protected:
    void SetUp() override
    {
        avvia(QStringLiteral("22"));
        // One customer per case: 5 has a payment in instalments, 6 no payment and price list 2, 7
        // is exempt.
        clienti({{5, QStringLiteral("ROSSI MARIO"), QStringLiteral("RIMESSA BANCARIA 30 60")},
                 {6, QStringLiteral("BIANCHI SRL"), QString(), 2},
                 {7, QStringLiteral("ESENTE ONLUS"), QStringLiteral("Rimessa Diretta"), 1, true}});
        articoli({{1, QStringLiteral("VIT10"), QStringLiteral("8001234567890"), QStringLiteral("VITE 10 MM"),
                   22, 10, 9, 8},
                  {2, QStringLiteral("DAD5"), QStringLiteral("8009999999990"), QStringLiteral("DADO 5 MM"),
                   10, 2.5},
                  {3, QStringLiteral("COLLA"), QString(), QStringLiteral("COLLA VINILICA"), 22, 7.3},
                  {4, QStringLiteral("PENN"), QStringLiteral("PENN01"), QStringLiteral("PENNELLO"), 22, 4, 10,
                   0, 0, 12.5, true}});
    }

    void clienti(const std::vector<Cliente> &rows)
    {
        // The exemption reason is written only for an exempt customer, and the city is the same
        // for all.
        for (const Cliente &c : rows)
            nuovoNome(QStringLiteral("CLIENTI"), c.codice, c.nome, c.pagamento,
                      {{"LISTINO", c.listino},
                       {"ISESIVA", c.esente},
                       {"MOTESIVA", c.esente ? QStringLiteral("Art. 10") : QString()},
                       {"SCONTO", c.sconto},
                       {"SPESEI", c.spesei},
                       {"SPESET", c.speset},
                       {"CITTA", QStringLiteral("ROMA")}});
    }
    void articoli(const std::vector<Articolo> &rows)
    {
        for (const Articolo &a : rows)
            nuovoArticolo(a.codice, a.codedue, a.barcode, a.descrizione, a.iva,
                          {{"PREZZO1", a.prezzo1},
                           {"PREZZO2", a.prezzo2},
                           {"PREZZO3", a.prezzo3},
                           {"PRZBASE2", a.przbase2},
                           {"CHECKIVA2", a.checkiva2},
                           {"SCONTO", a.sconto},
                           {"PREZZOACQ", a.acquisto}});
    }

    // Article 17 stored under the zero-padded code "000017", with no register number.
    void seghettoConZeri()
    {
        // Written straight to the table because Articolo holds its code as an int, which would
        // lose the leading zeros. SetUp does not add this row: a test that needs it calls this
        // itself.
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"));
        a.open();
        aggiungiRiga(a, {{"CODICE", QStringLiteral("000017")},
                         {"CODEDUE", QStringLiteral("SEGA")},
                         {"DESCRIZION", QStringLiteral("SEGHETTO")},
                         {"IVA", 22.0},
                         {"PREZZO1", 5.0}});
    }

    // Opens the editor as the sales menu does: a new document, or the row of `numReg`.
    void apri(int modo, int nuovo = 1, int numReg = 0)
    {
        // Indexed by modo, which must be 0 to 3: 1 opens BOLLE. The order here has to follow the
        // editor's mode numbers, since the same value is also passed on to apriSu.
        static const char *const tabelle[] = {"VENDITE", "BOLLE", "PREVENTI", "ORDINICL"};
        apriSu(QLatin1String(tabelle[modo]), modo, nuovo, numReg);
    }

    // The customer chosen in the combo as a user does.
    void scegliCliente(const QString &nome) { scegliNome(nome); }
    void perCodice(const QString &codedue) { perCodiceQui(codedue); }
};
