#pragma once

// Opens a file with the desktop's default application (the HTML catalogue, an export).

#include <QString>

namespace plat {

class ShellOpen {
public:
    // False when the file does not exist or no application could be started for it.
    static bool open(const QString &path);
};

} // namespace plat
