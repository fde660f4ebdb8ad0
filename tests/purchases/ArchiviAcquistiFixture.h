/*
 * Each test starts from a base archive fixture whose FORNITOR table has been filled with four
 * suppliers. A test then inserts document headers straight into the tables, opens an archive on
 * them, and moves that archive's own table onto the row it needs. One struct serves the three
 * header tables, and columns that exist in only some of them are written when the opened table has
 * them. Rows read back as JSON are found by NUMREG, the key that ties a header to its lines.
 */
#pragma once

// A program folder with suppliers and purchase documents (invoices, deferred invoices, returns,
// supplier delivery notes, supplier orders) and one purchase archive in a work panel.

#include "../salesarchives/ArchiviFixture.h"
#include "purchases/archives/ArchiviAcquisti.h"

// One header row of ACQUISTI, BOLLEACQ or ORDINI.
struct Acquisto {
    // Declared because the constructor below suppresses the implicit one; it lets a test fill the
    // fields one by one and reuse the object for a second row.
    Acquisto() = default;
    Acquisto(int numReg, int numFat, const QString &numero, const QString &tipo, int numFor,
             const QString &fornitore, const QString &data, double totale, double imposta,
             bool pagato = false, int nrifperbol = 0, const QString &numdoc = {},
             const QString &pagamento = {})
        : numReg(numReg), numFat(numFat), numero(numero), tipo(tipo), numFor(numFor), fornitore(fornitore),
          data(data), totale(totale), imposta(imposta), pagato(pagato), nrifperbol(nrifperbol),
          numdoc(numdoc), pagamento(pagamento)
    {
    }
    int numReg = 0;
    int numFat = 0; // load number (return number, order number)
    QString numero; // the supplier's number
    QString tipo;   // "F", "S", "R", "B", "O"
    int numFor = 0;
    QString fornitore;
    QString data; // dd/mm/yyyy
    double totale = 0, imposta = 0;
    bool pagato = false;
    // NUMREG of the deferred invoice that includes this delivery note; 0 while none does.
    int nrifperbol = 0;
    QString numdoc;
    QString pagamento;
};

class AcquistiFixture : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        ArchiviFixture::SetUp();
        fornitori();
    }

    // The codes skip from 3 to 7, so a supplier's code and its position in a list differ for
    // DELTA.
    void fornitori()
    {
        db::Table t(&FDB->Database, QStringLiteral("FORNITOR"));
        t.open();
        for (const auto &[codice, nome] : std::map<int, QString>{{1, QStringLiteral("ACME SRL")},
                                                                 {2, QStringLiteral("BRAVO SPA")},
                                                                 {3, QStringLiteral("CORTI & FIGLI")},
                                                                 {7, QStringLiteral("DELTA")}}) {
            t.append();
            t["CODICE"].setInteger(codice);
            t["NOME"].setString(nome);
            t["ADDRESS"].setString(QStringLiteral("VIA ROMA %1").arg(codice));
            t["CAP"].setInteger(40100 + codice);
            t["CITTA"].setString(QStringLiteral("BOLOGNA"));
            t["PROV"].setString(QStringLiteral("BO"));
            t["PIVACF"].setString(QStringLiteral("0123456789%1").arg(codice));
            t.post();
        }
    }

    // Writes the row past the editors, so no rule of theirs is applied. MYDATA comes from the same
    // date as DATAFAT, and the taxable amount is derived: 122 with 22 of tax stores 100.
    void acquisto(const QString &tabella, const Acquisto &d)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        t.append();
        t["NUMREG"].setInteger(d.numReg);
        t["NUMFAT"].setInteger(d.numFat);
        t["NUMERO"].setString(d.numero);
        t["TIPO"].setString(d.tipo);
        // NUMFOR is a text column here, unlike the integer NUMREG and NUMFAT.
        t["NUMFOR"].setString(QString::number(d.numFor));
        t["FORNITORE"].setString(d.fornitore);
        t["DATAFAT"].setString(d.data);
        t["MYDATA"].setString(chiave(d.data));
        t["TOTALE"].setFloat(d.totale);
        t["IMPOSTA"].setFloat(d.imposta);
        t["IMPONIBILE"].setFloat(d.totale - d.imposta);
        t["PAGATO"].setBoolean(d.pagato);
        t["PAGAMENTO"].setString(d.pagamento);
        // One field stands for both: a table without NRIFPERBOL gets neither value, and numdoc is
        // then ignored.
        if (t.hasField(QStringLiteral("NRIFPERBOL"))) {
            t["NRIFPERBOL"].setInteger(d.nrifperbol);
            t["NUMDOC"].setString(d.numdoc);
        }
        t.post();
    }

    // Needs an archive already opened by the test. A failed ASSERT returns from this helper only,
    // so the failure is recorded while the test body goes on.
    void scegli(int numReg) { ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), numReg)); }

    // A missing row gives an empty object, whose fields read as 0, false or an empty string.
    static QJsonObject riga(const QJsonArray &righe, int numReg)
    {
        for (const auto &r : righe) {
            if (r.toObject()[QStringLiteral("NUMREG")].toInt() == numReg)
                return r.toObject();
        }
        return {};
    }
};
