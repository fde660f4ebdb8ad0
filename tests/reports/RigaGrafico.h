#pragma once

// One line of an article as the charts read it (code, quantity, kind, date) appended to a line
// table of the open archive.

#include "StartupFixture.h"
#include "db/Table.h"

// Returns the line's record number.
inline qint64 AggiungiRigaGrafico(const char *tabella, double codice, double quantita, const char *tipo,
                                  const char *data)
{
    db::Table t(&FDB->Database, QString::fromLatin1(tabella));
    t.open();
    t.append();
    t.fieldByName("CODICE").setFloat(codice);
    t.fieldByName("QUANTITA").setFloat(quantita);
    t.fieldByName("TIPO").setString(QString::fromLatin1(tipo));
    t.fieldByName("DATAREG").setString(QString::fromLatin1(data));
    t.post();
    return t.physicalRecNo();
}
