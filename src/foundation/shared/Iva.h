#pragma once

// The VAT breakdown of a document: taxable amounts gathered by rate into four slots and an
// overflow slot 5 ("varie", rate 99) for a fifth and further rates. Indexed 1 to 5 as the
// prints number them; element 0 is unused. A caller clears the slots (AzzeraIva) before each
// document and reads them right after its AddIva calls.

#include <array>

extern std::array<double, 6> IvaAliquota;   // rate of slot k in percent; -1 = free; 99 on slot 5 once used
extern std::array<double, 6> IvaImponibile; // taxable amount of slot k
extern std::array<double, 6> IvaImposta;    // VAT amount of slot k

// Rates -1, amounts 0 on all five slots.
void AzzeraIva();
// Adds a taxable amount at a rate: to the first slot of that rate or the first free one among
// 1 to 4, else to slot 5. Zero amounts are ignored; nothing is rounded; rates compare exactly.
void AddIva(double imponibile, double aliquota);
