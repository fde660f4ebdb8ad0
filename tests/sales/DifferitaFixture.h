#pragma once

// Delivery notes made in the sales editor, and the deferred invoice editor on VENDITE.

#include "VenditaFixture.h"
#include "platform/DBEdit.h"
#include "sales/deferred/Semplice.h"

#include <QJsonObject>

class DifferitaFixture : public VenditaFixture {
  protected:
    void TearDown() override
    {
        delete semplice;
        semplice = nullptr;
        fatture.reset();
        VenditaFixture::TearDown();
    }

    // A delivery note saved in the sales editor; returns its NUMREG.
    int bolla(const QString &cliente, const QString &suffisso, const QStringList &barcodes,
              const QString &data = QStringLiteral("02/03/2026"))
    {
        apri(1);
        scegliCliente(cliente);
        (*testata)["SUFFISSO"].setString(suffisso);
        page->dbsuffissoChange(); // the number of that suffix
        type(page->datafat, data);
        for (const QString &b : barcodes)
            perBarcode(b);
        page->BSalvaClick();
        return page->NumReg;
    }

    // The deferred invoice editor: a new invoice, or the stored one of `numReg`.
    void apriFattura(int nuovo = 1, int numReg = 0)
    {
        apriEditore<TFSemplice>(semplice, fatture, QStringLiteral("VENDITE"), nuovo, numReg,
                                [](TFSemplice &s) { FSemplice = &s; });
    }

    void scegliClienteFattura(const QString &nome) { scegliNomeSu(semplice, nome); }

    // Types an extra line into the first free row of the extra lines.
    void voce(const QString &descrizione, double quantita, double prezzo, double iva, double sconto = 0)
    {
        db::Table &e = semplice->TElementi;
        primaRigaVuotaIn(e);
        e.edit();
        e["DESCRIZION"].setString(descrizione);
        e["QUANTITA"].setFloat(quantita);
        e["PREZZO"].setFloat(prezzo);
        e["IVA"].setFloat(iva);
        e["SCONTO"].setFloat(sconto);
        e.post();
    }

    QJsonObject perNumReg(const QString &tabella, int numReg)
    {
        for (const QJsonValue &v : leggi(tabella))
            if (v.toObject()["NUMREG"].toInt() == numReg)
                return v.toObject();
        ADD_FAILURE() << "no row " << numReg << " in " << tabella.toStdString();
        return {};
    }

    std::unique_ptr<db::Table> fatture;
    TFSemplice *semplice = nullptr;
};
