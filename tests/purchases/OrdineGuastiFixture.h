#pragma once

// The supplier-order and return editor under the save test every document editor shares: order 1
// of two lines stored and the archive kept aside, and the documents its saves are tried on.

#include "OrdineFixture.h"
#include "Peers.h"
#include "SalvaGuasti.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/payment/PagamentoPanel.h"

#include <vector>

class OrdineGuasti : public GuastiFixture<OrdineFixture> {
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
        page->TElementi.first();
        page->SpeedButton2Click();
        page->AddPicked(3);
    }
    void reso()
    {
        apriOrdine(2);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        perBarcode(QStringLiteral("8009999999990"));
    }
    void assesta()
    {
        PostaRiga(page->TElementi);
        page->RecalcTable();
        page->PP->RecalcRate();
    }
    struct Caso {
        const char *nome;
        void (OrdineGuasti::*prepara)();
    };
    std::vector<Caso> casi()
    {
        return {{"new order", &OrdineGuasti::nuova},
                {"changed order", &OrdineGuasti::modifica},
                {"new return", &OrdineGuasti::reso}};
    }
    std::string schermo()
    {
        return QStringList{page->numfat->text(), page->datafat->text(), page->DBCliente->currentText(),
                           page->DBTotale->text()}
            .join(QLatin1Char('|'))
            .toStdString();
    }
    void opzioni() {}
    QString filtroFiglio() const { return QStringLiteral("OrdineChild.*"); }
    void dopoFiglio(const QString &dati, const QByteArray &ini, bool)
    {
        // An order moves no return number.
        EXPECT_TRUE(ini.contains("NUMERO=4"));
        const peers::Result r = peers::python(QStringLiteral(R"PY(
import sys
from dbfread import DBF
teste = {h['NUMREG'] for h in DBF(sys.argv[1] + '/ORDINI.DBF')}
orfane = [l['NUMREG'] for l in DBF(sys.argv[1] + '/ARCART_O.DBF') if l['NUMREG'] not in teste]
print('orfane', len(orfane))
)PY"),
                                              {dati});
        EXPECT_TRUE(r.out.contains("orfane 0")) << r.out.toStdString() << r.err.toStdString();
    }
};
