#pragma once

// What the purchase editors' kinds share under the save test every document editor runs
// (SalvaGuasti.h): the lines settled before a snapshot, the first document changed, what the
// editor shows of the header, and the check that a folder holds no line without its header.

#include "Peers.h"
#include "SalvaGuasti.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/payment/PagamentoPanel.h"

#include <QLineEdit>
#include <QStringList>

#include <string>

template <class Fixture> class GuastiAcquisto : public GuastiFixture<Fixture> {
  public:
    // What the save reads is settled before the snapshot.
    void assesta()
    {
        PostaRiga(this->page->TElementi);
        this->page->RecalcTable();
        this->page->PP->RecalcRate();
    }

  protected:
    // The open document changed: its first line removed, an article of the list added.
    void primaRigaCambiata()
    {
        this->page->TElementi.first();
        this->page->SpeedButton2Click();
        this->page->AddPicked(3);
    }

    // What the editor shows of the header, the down payment too where the kind takes one.
    std::string testataMostrata(bool acconto)
    {
        QStringList campi{this->page->numfat->text(), this->page->datafat->text(),
                          this->page->DBCliente->currentText(), this->page->DBTotale->text()};
        if (acconto)
            campi << this->page->PP->eacconto->text();
        return campi.join(QLatin1Char('|')).toStdString();
    }

    // No lines of `righe` without their header in `teste`, checked by an independent reader.
    static void nessunaRigaOrfana(const QString &dati, const QString &teste, const QString &righe)
    {
        const peers::Result r = peers::python(QStringLiteral(R"PY(
import sys
from dbfread import DBF
cartella, teste, righe = sys.argv[1:4]
numeri = {h['NUMREG'] for h in DBF(cartella + '/' + teste + '.DBF')}
orfane = [l['NUMREG'] for l in DBF(cartella + '/' + righe + '.DBF') if l['NUMREG'] not in numeri]
print('orfane', len(orfane))
)PY"),
                                              {dati, teste, righe});
        EXPECT_TRUE(r.out.contains("orfane 0")) << r.out.toStdString() << r.err.toStdString();
    }
};
