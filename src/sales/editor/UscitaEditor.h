#pragma once

// Leaving a document editor, the same rule for the sales and the purchase editors: a document
// already printed or mailed is saved, a changed one is saved or dropped as the user says (or kept
// open, the way back), and any other is dropped with the header's unsaved buffer.

namespace db {
class Table;
}

enum class Uscendo { Salva, Scarta, Resta };

// What leaving does: Salva at once when `emesso` (it exists already); when `cambiato`, what the
// user answers to "Salvare i cambiamenti?" (Yes saves, No drops, Cancel stays); else Scarta.
Uscendo ChiediUscendo(bool emesso, bool cambiato);

// Drops the header's edit or insert buffer, if any (a null or closed header is left alone).
void AnnullaTestata(db::Table *testata);
