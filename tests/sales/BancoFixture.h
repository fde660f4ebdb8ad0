/*
 * Sets up company data, articles and an open sale form, and gives the tests short ways to drive
 * that form. SetUp fills the tables while no form exists; apriBanco must come next, since the
 * helpers that scan, write cells or look for a free row work on the form held in `banco`. That
 * form stands on the header table in `testata`, and both are replaced at each opening. What a save
 * has written is read back from the tables, with righeDi picking the rows of one sale.
 */
#pragma once

// A program folder with the till's articles (ten with barcodes, one sold by the shop's own price
// labels) and the counter-sale form or the receipt editor on their header tables.

#include "../foundation/Golden.h"
#include "../platform/PdfWords.h"
#include "PageText.h"
#include "VenditaFixture.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/DBEdit.h"
#include "platform/PrintJob.h"
#include "sales/editor/Totali.h"
#include "sales/receipt/Ricepage.h"
#include "sales/till/Banco.h"
#include "sales/till/BancoRighe.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

class BancoFixture : public VenditaFixture {
  protected:
    void SetUp() override
    {
        VenditaFixture::SetUp();
        setConfig({{QStringLiteral("RAGIONE"), QStringLiteral("Ferramenta Rossi")},
                   {QStringLiteral("RAGION2"), QStringLiteral("di Mario Rossi & C. s.n.c.")},
                   {QStringLiteral("ADDRESS"), QStringLiteral("Via Roma, 12")},
                   {QStringLiteral("CITTA"), QStringLiteral("20121 Milano (MI)")},
                   {QStringLiteral("PIVA"), QStringLiteral("01234567897")},
                   {QStringLiteral("TEL"), QStringLiteral("02 1234567")}});
        delete FConfig; // the company data above, as the configuration loads it
        makeConfig();
        Carattere = QStringLiteral("Arial");
        MargSup = 5;
        articoli(
            {{10, QStringLiteral("LAT1"), QStringLiteral("8000000000010"), QStringLiteral("LATTE INTERO 1L"),
              4, 1.20},
             {11, QStringLiteral("PANE"), QStringLiteral("200123"), QStringLiteral("PANE AL KG"), 4, 3},
             {12, QStringLiteral("MART"), QStringLiteral("8000000000027"),
              QStringLiteral("MARTELLO DA CARPENTIERE CON MANICO IN FIBRA DI VETRO ANTISCIVOLO"), 22, 15},
             {13, QStringLiteral("CACC"), QStringLiteral("8000000000034"), QStringLiteral("CACCIAVITE"), 22,
              3.5},
             {14, QStringLiteral("PINZ"), QStringLiteral("8000000000041"), QStringLiteral("PINZA"), 22, 8.2},
             {15, QStringLiteral("NAST"), QStringLiteral("8000000000058"), QStringLiteral("NASTRO ISOLANTE"),
              22, 1.1},
             {16, QStringLiteral("GUAN"), QStringLiteral("8000000000065"), QStringLiteral("GUANTI"), 10,
              2.9}});
        // Register departments, purchase prices and a typed VAT-inclusive price on list 1.
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"));
        // Runs over the base fixture's articles too, so article 1 gets department 1 % 4 + 1 = 2.
        // Article 12 costs 12 * 0.5 = 6.00 less 10 % = 5.40. Article 13 gets a typed price of
        // 4.50, distinct from 3.50 net + 22 % = 4.27, so a test can tell which one was used.
        a.open();
        for (a.first(); !a.eof(); a.next()) {
            const int codice = a["CODICE"].asString().toInt();
            a.edit();
            a["REPARTO"].setInteger(codice % 4 + 1);
            a["PREZZOACQ"].setFloat(codice * 0.5);
            a["SCOACQ"].setFloat(codice == 12 ? 10 : 0);
            if (codice == 13) {
                a["CHECKIVA1"].setBoolean(true);
                a["PRZBASE1"].setFloat(4.5);
            }
            a.post();
        }
    }
    void TearDown() override
    {
        // The form goes before the base fixture takes down what it stands on. The print
        // destination is process-wide and would otherwise carry over into the next test.
        delete banco;
        banco = nullptr;
        plat::PrintJob::setCurrent(plat::PrintDestination{});
        VenditaFixture::TearDown();
    }

    // Opens the till (or the receipt editor) as the sales menu does, or on the row of `numReg`.
    template <class Editor = TFBanco> Editor *apriBanco(int nuovo = 1, int numReg = 0)
    {
        // The old form holds a pointer to the table that `testata` is about to drop, so it is
        // deleted first. Pointers returned by earlier calls dangle from here on.
        delete banco;
        const bool ricevuta = std::is_same_v<Editor, TFRicepage>;
        testata = std::make_unique<db::Table>(&FDB->Database, ricevuta ? QStringLiteral("RICEVUTE")
                                                                       : QStringLiteral("BANCO"));
        testata->open();
        if (!nuovo) {
            testata->setIndexName(QStringLiteral("NUMREG"));
            EXPECT_TRUE(testata->findKey(numReg));
        }
        auto *e = new Editor(&pannello);
        banco = e;
        e->Apri({testata.get(), nuovo != 0}); // set up as the panel shows
        pannello.show();
        return e;
    }

    void scansiona(const QString &codice)
    {
        // Calls the Enter handler directly, so no focus or active window is needed.
        banco->LookUpCodice->setText(codice);
        banco->LookUpCodiceInvio();
    }
    void perCodiceBanco(const QString &codedue) { perCodiceSu(banco, TFBanco::cCodedue, codedue); }
    void cellaBanco(int colonna, const QVariant &valore) { cellaSu(banco, colonna, valore); }
    void primaRigaLibera() { primaRigaVuotaIn(banco->TElementi); }
    QList<QJsonObject> righeDi(const QString &tabella, int numReg)
    {
        // Keeps the table's order, which lets tests address lines by index.
        QList<QJsonObject> out;
        for (const QJsonValue &v : leggi(tabella))
            if (v.toObject()["NUMREG"].toInt() == numReg)
                out << v.toObject();
        return out;
    }

    TFBanco *banco = nullptr;
};
