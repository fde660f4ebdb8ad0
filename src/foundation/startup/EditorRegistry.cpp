#include "foundation/startup/EditorRegistry.h"

#include <map>

namespace EditorRegistry {

namespace {
std::map<int, Check> &checks()
{
    static std::map<int, Check> all;
    return all;
}
int nextId = 1;
} // namespace

int add(Check hasUnsavedChanges)
{
    const int id = nextId++;
    checks().emplace(id, std::move(hasUnsavedChanges));
    return id;
}

void remove(int id)
{
    checks().erase(id);
}

bool anyUnsaved()
{
    for (const auto &[id, check] : checks())
        if (check && check())
            return true;
    return false;
}

} // namespace EditorRegistry
