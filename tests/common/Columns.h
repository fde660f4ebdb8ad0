#pragma once

// A column definition in one line, for the tables the tests create.

#include "db/Dbf.h"

inline db::FieldDef col(const char *name, db::FieldType t, int width = 0, int decimals = 0)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = t;
    f.width = width;
    f.decimals = decimals;
    return f;
}
