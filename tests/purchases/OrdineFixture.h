#pragma once

// The purchase fixture with the supplier-order and return editor open on ORDINI or ACQUISTI as the
// archives open it. The editor is a purchase editor, so the fixture's line helpers drive it too.

#include "AcquistoFixture.h"
#include "purchases/ordini/AcqPage.h"

#include <QJsonObject>

#include <initializer_list>
#include <tuple>

class OrdineFixture : public AcquistoFixture {
  protected:
    void TearDown() override
    {
        ordine = nullptr;
        AcquistoFixture::TearDown();
    }

    // Modo 1 supplier order, 2 return; a new document or the one with `numReg`.
    void apriOrdine(int modo, int nuovo = 1, int numReg = 0)
    {
        delete page;
        page = nullptr;
        ordine = nullptr;
        apriEditore<TFAcqPage>(ordine, testata,
                               modo == 2 ? QStringLiteral("ACQUISTI") : QStringLiteral("ORDINI"), nuovo,
                               numReg, [](TFAcqPage &o) { FAcqPage = &o; }, modo);
        page = ordine;
    }

    // A row typed by hand on the first free row.
    void rigaLibera(const QString &descrizione, double quantita, double prezzo, double iva)
    {
        primaRigaVuota();
        db::Table &e = page->TElementi;
        e.edit();
        e["DESCRIZION"].setString(descrizione);
        e["QUANTITA"].setFloat(quantita);
        e["PREZZO"].setFloat(prezzo);
        e["IVA"].setFloat(iva);
        e.post();
    }

    // Pack size and weight of articles, as their cards hold them.
    void confezioni(std::initializer_list<std::tuple<int, double, double>> articoli)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        t.open();
        for (const auto &[codice, imballo, peso] : articoli) {
            ASSERT_TRUE(TrovaCodice(t, QStringLiteral("CODICE"), codice));
            t.edit();
            t["IMBALLO"].setFloat(imballo);
            t["PESO"].setFloat(peso);
            t.post();
        }
    }

    // A new document of `modo` for FERRAMENTA NORD holding 13 VITE 10 MM and one DADO 5 MM, not
    // saved yet.
    void viteEDado(int modo)
    {
        apriOrdine(modo);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        page->AddPicked(1);
        page->TElementi.first();
        page->TElementi.edit();
        page->TElementi["QUANTITA"].setFloat(13);
        page->TElementi.post();
        page->AddPicked(2);
    }

    QString iniReso()
    {
        const plat::IniFile ini(dir.file(QStringLiteral("Dati.ini")));
        return ini.readString(QStringLiteral("RESOMERCE"), QStringLiteral("NUMERO"), QString());
    }

    static QJsonObject unica(const QJsonArray &righe)
    {
        EXPECT_EQ(righe.size(), 1);
        return righe.isEmpty() ? QJsonObject() : righe[0].toObject();
    }

    TFAcqPage *ordine = nullptr;
};
