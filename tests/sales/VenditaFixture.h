/*
 * Fills the customer and article tables under a clock fixed at 10 March 2026, then opens a sales
 * editor on one of four header tables and drives it. A test calls apri first, because the helpers
 * that choose, scan or type all work through the page it makes; a second call replaces both page
 * and header table. Choices and scans set the widget and then emit the signal or call the handler
 * themselves. Results are read from the page, from the open header row in testata, or from the DBF
 * files after a save.
 */
#pragma once

// A program folder with a few customers and articles and the sales editor on a header table.

#include "FormInput.h"
#include "StartupFixture.h"
#include "foundation/shared/Giacenze.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "sales/payment/PagamentoPanel.h"
#include "sales/editor/Vendpage.h"

#include <QComboBox>
#include <QDateTime>

// Filled by position, so the field order is part of every caller's list: {9, "SPESE SPA",
// QString(), 1, false, 0, 2, 8} means spesei 2 and speset 8.
struct Cliente {
    int codice;
    QString nome;
    QString pagamento;
    int listino = 1;
    bool esente = false;
    double sconto = 0, spesei = 0, speset = 0;
};

// Also filled by position. The PENN row ends 22, 4, 10, 0, 0, 12.5, true: iva 22, prices 4, 10 and
// 0, no sconto, przbase2 12.5 and checkiva2 set.
struct Articolo {
    int codice;
    QString codedue, barcode, descrizione;
    double iva = 22;
    double prezzo1 = 0, prezzo2 = 0, prezzo3 = 0;
    double sconto = 0;
    double przbase2 = 0;
    bool checkiva2 = false;
    double acquisto = 0;
};

class VenditaFixture : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        setConfig({{QStringLiteral("IMPOSPE"), QStringLiteral("22")}});
        makeConfig();
        // Zeroed for each test, so that stock figures written by one (LowStockIsDrawnInRed sets
        // index 1) cannot reach another.
        std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
        std::fill(std::begin(Accum2), std::end(Accum2), 0.0);
        pannello.resize(1000, 640);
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
    void TearDown() override
    {
        // The page goes before testata because it holds a raw pointer to that table. Left to the
        // destructors the order would be the reverse: testata is declared after pannello, the
        // page's parent, and so would be destroyed first.
        delete page;
        page = nullptr;
        testata.reset();
        plat::Clock::clearFixed();
        StartupFixture::TearDown();
    }

    void clienti(const std::vector<Cliente> &rows)
    {
        db::Table t(&FDB->Database, QStringLiteral("CLIENTI"));
        t.open();
        for (const Cliente &c : rows) {
            t.append();
            t["CODICE"].setInteger(c.codice);
            t["NOME"].setString(c.nome);
            t["PAGAMENTO"].setString(c.pagamento);
            t["LISTINO"].setInteger(c.listino);
            t["ISESIVA"].setBoolean(c.esente);
            t["MOTESIVA"].setString(c.esente ? QStringLiteral("Art. 10") : QString());
            t["SCONTO"].setFloat(c.sconto);
            t["SPESEI"].setFloat(c.spesei);
            t["SPESET"].setFloat(c.speset);
            t["CITTA"].setString(QStringLiteral("ROMA"));
            t.post();
        }
    }
    void articoli(const std::vector<Articolo> &rows)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        for (const Articolo &a : rows) {
            t.append();
            // The code is text without padding, "1" for article 1, and NUMREG repeats it as a
            // number; seghettoConZeri makes the row that breaks this pattern.
            t["CODICE"].setString(QString::number(a.codice));
            t["NUMREG"].setInteger(a.codice);
            t["CODEDUE"].setString(a.codedue);
            t["BARCODE"].setString(a.barcode);
            t["DESCRIZION"].setString(a.descrizione);
            t["IVA"].setFloat(a.iva);
            t["PREZZO1"].setFloat(a.prezzo1);
            t["PREZZO2"].setFloat(a.prezzo2);
            t["PREZZO3"].setFloat(a.prezzo3);
            t["PRZBASE2"].setFloat(a.przbase2);
            t["CHECKIVA2"].setBoolean(a.checkiva2);
            t["SCONTO"].setFloat(a.sconto);
            t["PREZZOACQ"].setFloat(a.acquisto);
            t["MISURA"].setString(QStringLiteral("PZ"));
            t.post();
        }
    }

    // Article 17 stored under the zero-padded code "000017", with no register number.
    void seghettoConZeri()
    {
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"));
        a.open();
        a.append();
        a["CODICE"].setString(QStringLiteral("000017"));
        a["CODEDUE"].setString(QStringLiteral("SEGA"));
        a["DESCRIZION"].setString(QStringLiteral("SEGHETTO"));
        a["IVA"].setFloat(22);
        a["PREZZO1"].setFloat(5);
        a.post();
    }

    // Opens the editor as the sales menu does: a new document, or the row of `numReg`.
    void apri(int modo, int nuovo = 1, int numReg = 0)
    {
        static const char *const tabelle[] = {"VENDITE", "BOLLE", "PREVENTI", "ORDINICL"};
        // The old page must go before the next line replaces the table it points to. `modo`
        // indexes the array above, so it has to be 0 to 3.
        delete page;
        testata = std::make_unique<db::Table>(&FDB->Database, QLatin1String(tabelle[modo]));
        testata->open();
        if (!nuovo) {
            // findKey searches the index in use, so NUMREG is selected first; `numReg` counts only
            // when `nuovo` is 0.
            testata->setIndexName(QStringLiteral("NUMREG"));
            ASSERT_TRUE(testata->findKey(numReg));
        }
        page = new TFVendPage(&pannello);
        page->Testata = testata.get();
        page->Modo = modo;
        page->Nuovo = nuovo;
        page->resize(pannello.size());
        pannello.show();
        page->show();
    }

    // The customer chosen in the combo as a user does.
    void scegliCliente(const QString &nome)
    {
        const int i = page->DBCliente->findText(nome);
        ASSERT_GE(i, 0) << nome.toStdString();
        page->DBCliente->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
        // emitted here.
        emit page->DBCliente->activated(i);
    }

    void perBarcode(const QString &barcode)
    {
        page->LookUpCodice->setText(barcode);
        page->LookUpCodiceInvio();
    }
    void perCodice(const QString &codedue)
    {
        // recNo counts from 1 and model rows from 0. Making the code cell current must bring up
        // LookCodedue, as the next line checks.
        page->gvendita->setCurrentIndex(page->gvendita->model()->index(page->TElementi.recNo() - 1, 1));
        ASSERT_TRUE(page->LookCodedue->isVisible());
        const int i = page->LookCodedue->findText(codedue);
        ASSERT_GE(i, 0);
        page->LookCodedue->setCurrentIndex(i);
        emit page->LookCodedue->activated(i);
    }
    // Types a value into a cell of the current row as the grid's editor does.
    void cella(int colonna, const QVariant &valore)
    {
        QAbstractItemModel *m = page->gvendita->model();
        // setData returns false for a value the model refuses, which fails the test here and not
        // at a later total.
        ASSERT_TRUE(m->setData(m->index(page->TElementi.recNo() - 1, colonna), valore, Qt::EditRole));
    }
    // Moves to the first row whose description is empty.
    void primaRigaVuota()
    {
        page->TElementi.first();
        // With no empty row left the loop stops at eof, not on a usable row.
        while (!page->TElementi.eof() && !page->TElementi["DESCRIZION"].asString().isEmpty())
            page->TElementi.next();
    }

    QJsonArray leggi(const QString &tabella)
    {
        // Reads the file on disk, so edits the editor has not yet written do not appear.
        return readDbf(dir.file(QStringLiteral("DATI/%1.DBF").arg(tabella)));
    }

    QWidget pannello;
    std::unique_ptr<db::Table> testata;
    // Owned by the fixture: apri and TearDown delete it. A test that borrows another editor here
    // must set it back to null.
    TFVendPage *page = nullptr;
};
