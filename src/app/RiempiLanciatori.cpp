/*
 * Connects the entries of Lanciatori to the functions that open the purchase, payment and
 * statistics screens. Several entries pass straight through, while others adapt the argument list.
 * The entries for opening, closing and printing an order share one global editor, FAcqPage, and
 * read that pointer when they are called, so it may still be null when this function runs.
 */
#include "app/RiempiLanciatori.h"

#include "foundation/startup/Lanciatori.h"
#include "purchases/ordini/AcqPage.h"
#include "purchases/ordini/OrdineReso.h"
#include "reports/statistiche/Grafico.h"
#include "reports/statistiche/Istogramma.h"
#include "reports/statistiche/Paintd.h"
#include "reports/statistiche/Provvig.h"
#include "reports/statistiche/Vendite.h"
#include "salesarchives/acconti/Arcridi.h"
#include "salesarchives/rate/Arcpagam.h"

#include <QPointer>
#include <QToolButton>

#include <algorithm>

void RiempiLanciatori()
{
    Lanciatori::MostraAcconti = [](bool IsCliente, int Codice, const QString &nome) {
        MostraAcconti(IsCliente, Codice, nome);
    };
    Lanciatori::MostraRate = [](bool IsCliente, int Codice, const QString &nome, std::function<void()> chiusura) {
        MostraRate(IsCliente, Codice, nome, std::move(chiusura));
    };
    Lanciatori::ApriIstogramma = ApriIstogramma;
    Lanciatori::ApriStatistico = ApriStatistico;
    // Six strings of the same type are packed by position, so a swapped pair would still compile.
    Lanciatori::ApriAnteprimaFatturato = [](const QString &codice, const QString &nome, const QString &dei,
                                            const QString &def, const QString &ragione, const QString &ragion2) {
        ApriAnteprimaFatturato({codice, nome, dei, def, ragione, ragion2});
    };
    Lanciatori::ApriProvvigioni = ApriProvvigioni;
    Lanciatori::ApriGrafico = ApriGrafico;

    Lanciatori::ApriOrdineConvertito = [](QWidget *pannello, db::Table &testata, int numReg,
                                          std::function<bool()> &aperto) -> QWidget * {
        if (!ApriOrdineReso(pannello, testata, 1, numReg))
            return nullptr;
        FAcqPage->BUscita->setEnabled(false);
        // The QPointer is tied to this editor and turns null when it is deleted, so `aperto` then
        // answers false instead of reaching a freed object.
        aperto = [e = QPointer<TFAcqPage>(FAcqPage)] { return e && e->Aperto(); };
        return FAcqPage;
    };
    Lanciatori::ChiudiOrdineSu = [](const std::vector<db::Table *> &tabelle) {
        // Only an editor whose header table is in the list is deleted; the pointer is cleared
        // because the other entries test it.
        if (FAcqPage && std::find(tabelle.begin(), tabelle.end(), FAcqPage->testata()) != tabelle.end()) {
            delete FAcqPage;
            FAcqPage = nullptr;
        }
    };
    Lanciatori::NumeroOrdineProposto = NumeroOrdineProposto;
    Lanciatori::DisegnoOrdine = []() -> std::function<void(const Lanciatori::Pagina &)> {
        // With no order on screen the result is an empty function, which the caller must test
        // before calling.
        if (!FAcqPage || !FAcqPage->testata())
            return {};
        return [dati = FAcqPage->DatiStampa(true)](const Lanciatori::Pagina &pagina) { PaintOrdine(dati, pagina); };
    };
}
