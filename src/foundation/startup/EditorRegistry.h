#pragma once

// The document editors that are open with changes not saved yet. Backup, restore and
// verification close every table, which would throw those changes away, so they ask here first.
// An editor adds a check when it opens and removes it when it closes.

#include <functional>

namespace EditorRegistry {

using Check = std::function<bool()>; // true while the editor holds unsaved changes

int add(Check hasUnsavedChanges); // returns the id to remove it with
void remove(int id);
bool anyUnsaved();

} // namespace EditorRegistry
