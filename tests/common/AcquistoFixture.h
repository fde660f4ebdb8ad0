/*
 * Fills a program folder with two suppliers and three articles that refer to each other by code,
 * then gives tests short steps to drive the purchase editor. SetUp stops at the data: a test calls
 * apri itself, which picks the header table, and only then selects a supplier or enters rows. The
 * row helpers work through the page's TElementi table and share its current row, so each one sets
 * its position before writing. iniNumero and setOpzione reach outside the page, to the settings
 * file and the configuration form.
 */
#pragma once

// A program folder with a few suppliers and articles and the purchase editor on a header table.

#include "EditorFixture.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/startup/Config.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "platform/IniFile.h"
#include "purchases/editor/AAcqPage.h"
#include "sales/payment/PagamentoPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

#include <functional>

struct Fornitore {
    int codice;
    QString nome;
    QString pagamento;
};

// The rows in SetUp fill this by position, so a field added or moved here shifts their values. The
// second half has defaults, which lets a test list only the leading fields.
struct ArticoloAcq {
    int codice;
    QString codedue, barcode, descrizione;
    double iva = 22;
    double acquisto = 0, scoacq = 0, carico = 0, ricarico = 0, prezzo1 = 0, przbase1 = 0;
    bool checkiva1 = false;
    // A supplier's codice, written to NUMFOR as text although it is held here as a number.
    int numfor = 0;
};

class AcquistoFixture : public EditorFixture<TFAAcqPage> {
  protected:
    // The base SetUp is not called from here; a derived fixture with its own SetUp must call this
    // one to get the folder and its rows.
    void SetUp() override
    {
        avvia(QStringLiteral("20"));
        fornitori({{11, QStringLiteral("FERRAMENTA NORD"), QStringLiteral("RI.BA. 30 GG")},
                   {12, QStringLiteral("COLORIFICIO SUD"), QString()}});
        // The articles cover different pricing cases: the first costs 5 with a 25 markup and sells
        // at 6.25 (5 × 1.25), the second has a purchase discount of 10 and no selling price yet,
        // the third has only PRZBASE1, with CHECKIVA1 on.
        articoli({{1, QStringLiteral("VIT10"), QStringLiteral("8001234567890"), QStringLiteral("VITE 10 MM"),
                   22, 5, 0, 10, 25, 6.25, 0, false, 11},
                  {2, QStringLiteral("DAD5"), QStringLiteral("8009999999990"), QStringLiteral("DADO 5 MM"),
                   10, 2, 10, 0, 50, 0, 0, false, 11},
                  {3, QStringLiteral("COLLA"), QString(), QStringLiteral("COLLA VINILICA"), 22, 4, 0, 3, 0, 0,
                   6, true, 12}});
    }

    void fornitori(const std::vector<Fornitore> &rows)
    {
        for (const Fornitore &f : rows)
            nuovoNome(QStringLiteral("FORNITOR"), f.codice, f.nome, f.pagamento,
                      {{"ADDRESS", QStringLiteral("VIA DEI MILLE 4")},
                       {"CAP", 20100},
                       {"CITTA", QStringLiteral("MILANO")},
                       {"PROV", QStringLiteral("MI")},
                       {"PIVACF", QStringLiteral("01234567890")}});
    }
    void articoli(const std::vector<ArticoloAcq> &rows)
    {
        for (const ArticoloAcq &a : rows)
            nuovoArticolo(a.codice, a.codedue, a.barcode, a.descrizione, a.iva,
                          {{"PREZZOACQ", a.acquisto},
                           {"SCOACQ", a.scoacq},
                           {"CARICO", a.carico},
                           {"RICARICO", a.ricarico},
                           {"PREZZO1", a.prezzo1},
                           {"PRZBASE1", a.przbase1},
                           {"CHECKIVA1", a.checkiva1},
                           {"NUMFOR", QString::number(a.numfor)}});
    }

    // Opens the editor as the archives do: a new document, or the row of `numReg`.
    void apri(int modo, int nuovo = 1, int numReg = 0)
    {
        // Only modo 1 opens BOLLEACQ; any other value falls to ACQUISTI.
        apriSu(modo == 1 ? QStringLiteral("BOLLEACQ") : QStringLiteral("ACQUISTI"), modo, nuovo, numReg);
    }

    void scegliFornitore(const QString &nome) { scegliNome(nome); }

    // `righe` rows of their own from the first, each with a description two or three printed lines
    // long; row i takes the quantity `quantita(i)` and the price `prezzo(i)`.
    void righeLunghe(int righe, const std::function<double(int)> &quantita,
                     const std::function<double(int)> &prezzo)
    {
        page->TElementi.first();
        for (int i = 0; i < righe; ++i, page->TElementi.next()) {
            page->TElementi.edit();
            page->TElementi["CODEDUE"].setString(QStringLiteral("C%1").arg(i));
            page->TElementi["DESCRIZION"].setString(
                QStringLiteral(
                    "ARTICOLO %1 CON UNA DESCRIZIONE MOLTO LUNGA CHE NON ENTRA NELLA SUA COLONNA E "
                    "CONTINUA SULLE RIGHE SEGUENTI")
                    .arg(i));
            page->TElementi["MISURA"].setString(QStringLiteral("PZ"));
            page->TElementi["QUANTITA"].setFloat(quantita(i));
            page->TElementi["PREZZO"].setFloat(prezzo(i));
            page->TElementi["IVA"].setFloat(22);
            // Each row is posted before the loop's next() moves on, so no edit is left pending
            // when the position changes.
            page->TElementi.post();
        }
        page->TElementi.first();
        page->RecalcTable();
    }
    void perCodice(const QString &codedue)
    {
        primaRigaVuota();
        perCodiceQui(codedue);
    }
    void numero(const QString &n) { type(page->numfat, n); }

    QString iniNumero()
    {
        const plat::IniFile ini(dir.file(QStringLiteral("Dati.ini")));
        // The file is opened afresh at each call, so a test can compare the number before and
        // after a save; a missing key gives an empty string.
        return ini.readString(QStringLiteral("ACQUISTI"), QStringLiteral("NUMERO"), QString());
    }
    // The box is named by member pointer, so one helper serves every QCheckBox of TFConfig;
    // FConfig must already exist.
    void setOpzione(QCheckBox *TFConfig::*box, bool on) { (FConfig->*box)->setChecked(on); }
};
