/*
 * Gathers taxable amounts and their VAT by rate in three parallel arrays, where one index ties
 * rate, amount and tax together.
 */
#include "foundation/shared/Iva.h"

std::array<double, 6> IvaAliquota{0, -1, -1, -1, -1, -1};
std::array<double, 6> IvaImponibile{};
std::array<double, 6> IvaImposta{};

void AzzeraIva()
{
    for (int k = 1; k <= 5; ++k) {
        IvaAliquota[k] = -1;
        IvaImponibile[k] = 0;
        IvaImposta[k] = 0;
    }
}

void AddIva(double imponibile, double aliquota)
{
    if (imponibile == 0)
        return;
    const double imposta = imponibile * aliquota * 0.01;
    for (int k = 1; k <= 4; ++k) {
        // Slots fill from 1 upward without gaps, so a free one proves the rate is in no later
        // slot. Adding 100 and then 50 at 22 leaves 150 and 33 in slot 1.
        if (IvaAliquota[k] == -1) {
            IvaImponibile[k] = imponibile;
            IvaImposta[k] = imposta;
            IvaAliquota[k] = aliquota;
            return;
        }
        if (IvaAliquota[k] == aliquota) {
            IvaImponibile[k] += imponibile;
            IvaImposta[k] += imposta;
            return;
        }
    }
    IvaImponibile[5] += imponibile;
    IvaImposta[5] += imposta;
    IvaAliquota[5] = 99;
}
