#pragma once

#include <QString>

#include <array>

// The customer's lines of a document page as every sales print reads them from the header row.
struct DestinatarioStampa {
    QString client1, address, cap, citta, prov, pivacf, codfisc, agente;
};

// The head of a document page as both prints read it.
struct TestataStampa : DestinatarioStampa {
    QString cliente;
    QString numero, suffisso, data;
    QString banca, pagamento, annotaz, esiva;
    QString sconto; // the head discount as text
    double speseIncasso = 0, speseTrasporto = 0, impoSpe = 0;
    double imposta = 0, imponibile = 0, totale = 0;
    QString netto; // the goods net text (LNetto)
    // The VAT summary slots 1 to 5 as the editor's VAT recomputation left them.
    std::array<double, 6> ivaAliquota{}, ivaImponibile{}, ivaImposta{};
};
