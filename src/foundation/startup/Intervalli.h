#pragma once

// The settings of "Dati.ini" that the configuration offers within a range (its spin edits and
// lists). A value outside the range, or one that is no whole number, is never used as it stands:
// the program uses what the configuration screen shows for it (the nearest end of a spin edit's
// range, a list's default) and the owner is told once, at start, which value was found and which
// is used instead.

#include <QString>
#include <QStringList>

namespace plat {
class IniFile;
}

struct Intervallo {
    const char *sezione;
    const char *chiave;
    int minimo;
    int massimo;
    int predefinito;
    bool elenco; // a choice from a list: a value outside it gives the default, not the nearest end
    // Missing from a file that is there: told, not taken from the default in silence (the
    // decimals decide every stored figure).
    bool dettoSeManca = false;
};

namespace Intervalli {

extern const Intervallo DecDet;         // [DECIMALI] DECDET, "Dettaglio" 2 to 5
extern const Intervallo DecTot;         // [DECIMALI] DECTOT, "Totali" 2 to 5
extern const Intervallo DecQta;         // [DECIMALI] DECQTA, "Quantità" 0 to 3
extern const Intervallo MargSup;        // [FATTURA] MARGSUP, "Margine Superiore" 5 to 30
extern const Intervallo Seriale;        // [REGCASSA] SERIALE, "COM1" to "COM9"
extern const Intervallo Marca;          // [REGCASSA] MARCA, the seven brands, 1-based
extern const Intervallo Speed;          // [REGCASSA] SPEED, the eight line settings, 0-based
extern const Intervallo Frequenza;      // [PALMARE] FREQ, the seven poll intervals, 0-based
extern const Intervallo ListinoPalmare; // [PALMARE] LISTINO, the three price lists, 0-based

// The setting as the program uses it. A value found outside its range is noted for avvisi().
int leggi(const plat::IniFile &ini, const Intervallo &intervallo);

// What was noted since the last call, one line per setting ("[DECIMALI] DECTOT=-3: ..."),
// forgotten once returned.
QStringList avvisi();
// The message for the owner that tells them (empty when there is nothing to tell).
QString messaggio(const QStringList &avvisi);

// The settings told when missing are written, at the values used, into a "Dati.ini" the program
// creates to keep any other setting: the file it made is never taken later for one that lost them.
void scriviNelFileNuovo();

} // namespace Intervalli
