#pragma once

// Leaving a document editor, the same rule for the sales and the purchase editors: a document
// already printed or mailed is saved, a changed one is saved when the user says so, and any other
// is dropped with the header's unsaved buffer.

namespace db {
class Table;
}

// True when leaving should save: at once when `emesso` (it exists already), else when `cambiato`
// and the user answers yes to "Salvare i cambiamenti?".
bool SalvaUscendo(bool emesso, bool cambiato);

// Drops the header's edit or insert buffer, if any (a null or closed header is left alone).
void AnnullaTestata(db::Table *testata);
