#pragma once

// The VAT registers as the print menu starts them: the choices of its "Registri IVA" panel and
// where the register goes.

#include <QString>

struct SceltaRegistro {
    enum Registro { Acquisti, Fatture, RicevuteFiscali };
    Registro registro = Acquisti; // racqvnd
    bool ragioneSociale = true;   // a1
    bool partitaIva = true;       // a2
    bool numeroData = true;       // a3
    bool tipoDocumento = true;    // a4 (off and cleared for the receipts)
    bool riepiloghiIva = true;    // a5
    bool totale = true;           // a6
    bool includiNaR = false;      // IncNaR (off and cleared for the receipts)
    QString dal;                  // dei, "dd/mm/yyyy"
    bool orizzontale = false;     // b3or
};

enum class DestinazioneRegistro { Stampa, Esporta }; // the "Stampa" (tag 0) or "Esporta" (tag 1) button

// Prints or exports the register chosen.
void stampaRegistroIva(const SceltaRegistro &scelta, DestinazioneRegistro destinazione);
