#pragma once

// The supplier-order and return editor under the save test every document editor shares: order 1
// of two lines stored and the archive kept aside, and the documents its saves are tried on.

#include "GuastiAcquisto.h"
#include "OrdineFixture.h"

#include <vector>

class OrdineGuasti : public GuastiAcquisto<OrdineFixture> {
  protected:
    void SetUp() override
    {
        OrdineFixture::SetUp();
        writeIni("[RESOMERCE]\r\nNUMERO=4\r\n");
        // Order 1 with two lines, stored.
        apriOrdine(1);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        perBarcode(QStringLiteral("8001234567890"));
        perBarcode(QStringLiteral("8009999999990"));
        page->BSalvaClick();
        ASSERT_TRUE(page->isHidden());
        tieniArchivio();
    }

  public:
    void nuova()
    {
        apriOrdine(1);
        scegliFornitore(QStringLiteral("COLORIFICIO SUD"));
        page->AddPicked(3);
        rigaLibera(QStringLiteral("TRASPORTO"), 1, 12, 22);
    }
    void modifica()
    {
        apriOrdine(1, 0, 1);
        primaRigaCambiata();
    }
    void reso()
    {
        apriOrdine(2);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        perBarcode(QStringLiteral("8009999999990"));
    }
    std::vector<CasoGuasti<OrdineGuasti>> casi()
    {
        return {{"new order", &OrdineGuasti::nuova},
                {"changed order", &OrdineGuasti::modifica},
                {"new return", &OrdineGuasti::reso}};
    }
    std::string schermo() { return testataMostrata(false); }
    void opzioni() {}
    QString nomeSalvataggio() const { return QStringLiteral("ordine di acquisto N° 2 di COLORIFICIO SUD"); }
    QString filtroFiglio() const { return QStringLiteral("OrdineChild.*"); }
    void dopoFiglio(const QString &dati, const QByteArray &ini, bool)
    {
        // An order moves no return number.
        EXPECT_TRUE(ini.contains("NUMERO=4"));
        nessunaRigaOrfana(dati, QStringLiteral("ORDINI"), QStringLiteral("ARCART_O"));
    }
};
