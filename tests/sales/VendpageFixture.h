#pragma once

// The sales editor as its tests drive it: the grid's columns by name, and the stored lines of one
// document read back. Each file that includes it is compiled alone: the till's tests name their
// columns alike.

#include "VenditaFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

enum { cBarcode, cCodedue, cDescrizione, cMisura, cQuantita, cPrezzo, cSconto };

// The `indice`-th stored line of document `numReg`; empty when it has none.
inline QJsonObject conNumReg(const QJsonArray &righe, int numReg, int indice = 0)
{
    int n = 0;
    for (const QJsonValue &v : righe)
        if (v.toObject()["NUMREG"].toInt() == numReg && n++ == indice)
            return v.toObject();
    return {};
}

// The stored lines of document `numReg`, in their order.
inline QList<QJsonObject> righeDi(const QJsonArray &righe, int numReg)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : righe)
        if (v.toObject()["NUMREG"].toInt() == numReg)
            out << v.toObject();
    return out;
}

using VendpageTest = VenditaFixture;
