#pragma once

// A column name written as a plain literal.

#include <QString>

inline QString campo(const char *nome)
{
    return QLatin1String(nome);
}
