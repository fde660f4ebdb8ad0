#pragma once

// Customer address labels: on sheets of labels in rows and columns, or one per page on a label
// printer. Plain drawing routines over a list of labels, one entry per label to print.

#include <QString>

#include <vector>

namespace plat {
class Canvas;
}

struct EtichettaCliente {
    QString nome, client1, indirizzo, localita; // localita: CAP + " - " + CITTA + " (" + PROV + ")"
};

struct FoglioClienti {
    int righe = 10;
    int colonne = 4;
    int interlinea = 0;  // printer units added per row
    int dimensione = 10; // points
    int riga = 0;        // where the first label goes, from 0
    int colonna = 0;
};

// The starting row or column typed in its prompt ("1" to n) as an index 0..n-1: a text that is no
// whole number gives 0, values out of range are brought into it.
int IndicePartenza(const QString &testo, int n);

// The text cut at the right, one character at a time, until it is at most `larghezza` wide in
// the canvas's font.
QString Accorcia(plat::Canvas &canvas, QString testo, int larghezza);

// The labels on sheets: each column filled from top to bottom, columns from left to right, a new
// page when a sheet is full and labels remain.
void DisegnaFoglio(plat::Canvas &canvas, const FoglioClienti &foglio,
                   const std::vector<EtichettaCliente> &etichette);

// One label per page of the label printer.
void DisegnaEtichettatrice(plat::Canvas &canvas, int dimensione,
                           const std::vector<EtichettaCliente> &etichette);
