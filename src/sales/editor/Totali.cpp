/*
 * Computes line amounts, document totals, the VAT summary and the rounding discount. CalcolaTotali
 * and CalcolaRiepilogoIva both take each line's net from nettoRiga, so they agree on the goods.
 * The first returns its result, while the second writes to the shared slots of Iva.h, which each
 * call overwrites.
 */
#include "sales/editor/Totali.h"

#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"

#include <cmath>

std::optional<double> ImportoRiga(double quantita, double prezzo, double sconto, int decimali)
{
    if (quantita == 0)
        return std::nullopt;
    return Arrotonda(quantita * prezzo * (1 - sconto * 0.01), decimali);
}

namespace {

bool assegnato(const QString &porto)
{
    // Only the first nine characters count, in any case: "Assegnato al cliente" matches, but a
    // leading space prevents it.
    return porto.left(9).toUpper() == QLatin1String("ASSEGNATO");
}

// A line's net amount after the head discount.
double nettoRiga(const TestataTotali &t, const RigaTotali &r)
{
    double a = r.importo.value_or(0);
    // VAT comes off before the head discount: 122 at rate 22 gives 100, and a 10% discount leaves
    // 90.
    if (t.ivato)
        a = a / (r.iva * 0.01 + 1);
    return a * (1 - t.sconto * 0.01);
}

} // namespace

double SpeseIncassoContate(const TestataTotali &t)
{
    return t.modo == 2 || t.modo == 3 ? 0 : t.speseIncasso;
}

double SpeseTrasportoContate(const TestataTotali &t)
{
    if (t.modo == 2 || t.modo == 3 || assegnato(t.porto))
        return 0;
    return t.speseTrasporto;
}

double SpeseConIva(const TestataTotali &t)
{
    return (SpeseIncassoContate(t) + SpeseTrasportoContate(t)) * (t.impoSpe * 0.01 + 1);
}

TotaliDocumento CalcolaTotali(const TestataTotali &t, const std::vector<RigaTotali> &righe, int decTot)
{
    const double si = SpeseIncassoContate(t);
    const double st = SpeseTrasportoContate(t);
    TotaliDocumento out;
    double n = 0, v = 0, p = 0, u = 0, w = 0, c = 0;
    for (const RigaTotali &r : righe) {
        const double a = nettoRiga(t, r);
        n += a;
        p += a * r.provvigio * 0.01;
        v += a * r.iva * 0.01;
        if (t.calcPeso) {
            // A package size below 1 truncates to 0 and is skipped, which also avoids dividing by
            // zero.
            const double imballo = std::trunc(r.imballo);
            if (imballo > 0) {
                const double q = r.quantita / imballo;
                const double intera = std::trunc(q);
                // A part package counts as a whole one, line by line: 25 pieces in packages of 10
                // add 3, and 20 add 2.
                c += intera + (q != intera ? 1 : 0);
            }
            w += r.peso * r.quantita;
        }
        u += a - r.prezzoAcq * r.quantita;
    }
    out.netto = n;
    const double b = n + si + st;
    v += (si + st) * t.impoSpe * 0.01;
    out.imponibile = Arrotonda(b, decTot);
    out.imposta = Arrotonda(v, decTot);
    out.utile = Arrotonda(u, decTot);
    // The sum of the two rounded figures, so the total matches the parts shown beside it.
    out.totale = out.imponibile + out.imposta;
    out.provvigione = p;
    out.colli = c;
    out.peso = w;
    return out;
}

void CalcolaRiepilogoIva(const TestataTotali &t, const std::vector<RigaTotali> &righe)
{
    AzzeraIva();
    // Read straight from the header rather than through the counted expenses, so modo has no
    // effect on the summary.
    const double si = t.speseIncasso;
    const double st = assegnato(t.porto) ? 0 : t.speseTrasporto;
    if (si + st > 0) {
        IvaImponibile[1] = si + st;
        IvaImposta[1] = (si + st) * t.impoSpe * 0.01;
        IvaAliquota[1] = t.impoSpe;
    }
    for (const RigaTotali &r : righe)
        AddIva(nettoRiga(t, r), r.iva);
}

std::optional<double> ScontoAbbuono(double totaleSenzaSconto, double speseConIva)
{
    if (totaleSenzaSconto == 0)
        return std::nullopt;
    const double merce = totaleSenzaSconto - speseConIva;
    if (merce <= 0)
        return std::nullopt;
    const double intero = std::trunc(totaleSenzaSconto);
    // With a total of 105.50 and expenses of 5.50, the goods are 100 and the discount is 0.5%,
    // which takes off 0.50 and leaves 105.
    return (totaleSenzaSconto - intero) * 100 / merce;
}
