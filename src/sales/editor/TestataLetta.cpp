/*
 * Reads the current header row into plain structures for totals and printing. LeggiTestataStampa
 * fills the address part through LeggiDestinatario, then adds the exemption, discount and totals.
 * Numbers go through ValoreTestata, which turns a database error into 0, while text columns are
 * read directly and let such an error reach the caller.
 */
#include "sales/editor/TestataLetta.h"

#include "db/Table.h"

#include <utility>

double ValoreTestata(db::Table &testata, const char *colonna)
{
    try {
        return testata.fieldByName(colonna).asFloat();
    } catch (const db::DbError &) {
        return 0;
    }
}

void LeggiSpese(SpeseTestata &s, db::Table &testata)
{
    s.sconto = ValoreTestata(testata, "SCONTO");
    s.speseIncasso = ValoreTestata(testata, "SPESEI");
    s.speseTrasporto = ValoreTestata(testata, "SPESET");
    s.impoSpe = ValoreTestata(testata, "IMPOSPE");
}

void LeggiDestinatario(DestinatarioStampa &d, db::Table &testata)
{
    using D = DestinatarioStampa;
    // Each entry pairs a member with its column, so one more text column needs only one more
    // entry.
    static const std::pair<QString D::*, const char *> colonne[] = {
        {&D::client1, "CLIENT1"}, {&D::address, "ADDRESS"}, {&D::cap, "CAP"},         {&D::citta, "CITTA"},
        {&D::prov, "PROV"},       {&D::pivacf, "PIVACF"},   {&D::codfisc, "CODFISC"}, {&D::agente, "AGENTE"}};
    for (const auto &[campo, colonna] : colonne)
        d.*campo = testata.fieldByName(colonna).asString();
}

void LeggiTestataStampa(TestataStampa &t, db::Table &testata)
{
    LeggiDestinatario(t, testata);
    const auto s = [&](const char *c) { return testata.fieldByName(c).asString(); };
    t.esiva = s("ESIVA");
    // Taken as text here, while LeggiSpese reads the same column as a number.
    t.sconto = s("SCONTO");
    t.imponibile = ValoreTestata(testata, "IMPONIBILE");
    t.imposta = ValoreTestata(testata, "IMPOSTA");
    t.totale = ValoreTestata(testata, "TOTALE");
}
