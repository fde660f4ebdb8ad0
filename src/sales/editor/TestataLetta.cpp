#include "sales/editor/TestataLetta.h"

#include "db/Table.h"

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

void LeggiTestataStampa(TestataStampa &t, db::Table &testata)
{
    const auto s = [&](const char *c) { return testata.fieldByName(c).asString(); };
    t.client1 = s("CLIENT1");
    t.address = s("ADDRESS");
    t.cap = s("CAP");
    t.citta = s("CITTA");
    t.prov = s("PROV");
    t.pivacf = s("PIVACF");
    t.codfisc = s("CODFISC");
    t.agente = s("AGENTE");
    t.esiva = s("ESIVA");
    t.sconto = s("SCONTO");
    t.imponibile = ValoreTestata(testata, "IMPONIBILE");
    t.imposta = ValoreTestata(testata, "IMPOSTA");
    t.totale = ValoreTestata(testata, "TOTALE");
}
