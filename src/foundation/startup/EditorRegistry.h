#pragma once

// The document editors that are open. Backup, restore and verification close every table, which
// would throw unsaved changes away, so they ask here first; leaving the program ends every open
// editor here as its own exit does, and nothing ends or starts while an editor is busy (loading a
// document, running the cash register). An editor adds itself when it is made and goes when it
// is destroyed (a Registration member does both).

#include <QStringList>

#include <functional>

namespace db {
class Table;
}

namespace EditorRegistry {

using Check = std::function<bool()>;

struct Editor {
    Check unsaved; // true while it holds changes that only its save stores
    // Ends the editor as its own exit does, asking first when it holds changes; true once it is
    // closed, false when it stays open (its save was refused or failed).
    std::function<bool()> leave;
    Check busy; // true while it may be neither left nor closed under it
};

int add(Check hasUnsavedChanges); // returns the id to remove it with
int add(Editor editor);
void remove(int id);
bool anyUnsaved();
bool anyBusy();
// Every open editor left in turn; false at the first that stays open.
bool leaveAll();

// The current row as text, to tell later whether anything in it changed; empty when closed.
QStringList rowImage(db::Table &table);

class Registration {
  public:
    Registration() = default;
    explicit Registration(Editor editor) : m_id(add(std::move(editor))) {}
    ~Registration()
    {
        if (m_id)
            remove(m_id);
    }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;
    void set(Editor editor)
    {
        if (m_id)
            remove(m_id);
        m_id = add(std::move(editor));
    }

  private:
    int m_id = 0;
};

} // namespace EditorRegistry
