#include "foundation/startup/EditorRegistry.h"

#include "db/Table.h"

#include <map>
#include <vector>

namespace EditorRegistry {

namespace {
std::map<int, Editor> &editors()
{
    static std::map<int, Editor> all;
    return all;
}
int nextId = 1;

bool holds(const Check &check)
{
    return check && check();
}
} // namespace

int add(Check hasUnsavedChanges)
{
    return add(Editor{std::move(hasUnsavedChanges), {}, {}});
}

int add(Editor editor)
{
    const int id = nextId++;
    editors().emplace(id, std::move(editor));
    return id;
}

void remove(int id)
{
    editors().erase(id);
}

bool anyUnsaved()
{
    for (const auto &[id, e] : editors())
        if (holds(e.unsaved))
            return true;
    return false;
}

bool anyBusy()
{
    for (const auto &[id, e] : editors())
        if (holds(e.busy))
            return true;
    return false;
}

bool leaveAll()
{
    // An editor may come or go while another is left (a save that opens the next sale).
    std::vector<int> ids;
    for (const auto &[id, e] : editors())
        ids.push_back(id);
    for (const int id : ids) {
        const auto it = editors().find(id);
        if (it == editors().end() || !it->second.leave)
            continue;
        const auto leave = it->second.leave;
        if (!leave())
            return false;
    }
    return true;
}

QStringList rowImage(db::Table &table)
{
    QStringList image;
    if (!table.active() || table.state() == db::Table::State::Inactive)
        return image;
    try {
        for (int i = 0; i < table.fieldCount(); ++i)
            image << table.field(i).asString();
    } catch (const db::DbError &) {
        image << QStringLiteral("?"); // no row to read: never equal to an image that had one
    }
    return image;
}

} // namespace EditorRegistry
