/*
 * Checks the ranged settings of the ini file and collects a line for the owner about each value it
 * replaced or found missing where that matters. leggi looks up one setting by its descriptor and
 * puts any notice in a shared list; avvisi empties that list and messaggio turns the result into
 * text. Notices therefore cover the reads made since the last avvisi call.
 */
#include "foundation/startup/Intervalli.h"

#include "platform/IniFile.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Intervalli {

const Intervallo DecDet{"DECIMALI", "DECDET", 2, 5, 2, false, true};
const Intervallo DecTot{"DECIMALI", "DECTOT", 2, 5, 2, false, true};
const Intervallo DecQta{"DECIMALI", "DECQTA", 0, 3, 2, false, true};
const Intervallo MargSup{"FATTURA", "MARGSUP", 5, 30, 5, false};
const Intervallo Seriale{"REGCASSA", "SERIALE", 1, 9, 1, true};
const Intervallo Marca{"REGCASSA", "MARCA", 1, 7, 1, true};
const Intervallo Speed{"REGCASSA", "SPEED", 0, 7, 0, true};
const Intervallo Frequenza{"PALMARE", "FREQ", 0, 6, 3, true};
const Intervallo ListinoPalmare{"PALMARE", "LISTINO", 0, 2, 0, true};

namespace {
QStringList &annotati()
{
    static QStringList righe;
    return righe;
}

void annota(const QString &riga)
{
    // A setting may be read several times before avvisi is called; an identical line is kept once.
    if (!annotati().contains(riga))
        annotati() << riga;
}
} // namespace

int leggi(const plat::IniFile &ini, const Intervallo &i)
{
    const QString sezione = QLatin1String(i.sezione);
    const QString chiave = QLatin1String(i.chiave);
    if (!ini.valueExists(sezione, chiave)) {
        // A fresh installation has no file yet: its defaults are the program's own.
        if (i.dettoSeManca && ini.exists())
            annota(QStringLiteral("[%1] %2 manca, si usa %3").arg(sezione, chiave).arg(i.predefinito));
        return i.predefinito;
    }
    // Read twice with two different defaults: a value that is no whole number gives each back.
    const int a = ini.readInteger(sezione, chiave, i.minimo - 1);
    // For DECTOT, minimum 2, the defaults are 1 and 0: text that is no number returns 1 and then
    // 0, while 7 returns 7 both times.
    const int b = ini.readInteger(sezione, chiave, i.minimo - 2);
    const QString scritto = ini.readString(sezione, chiave, QString());
    QString perche;
    int usato = a;
    if (a != b) {
        usato = i.predefinito;
        perche = QStringLiteral("non è un numero intero");
    } else if (a < i.minimo || a > i.massimo) {
        // MARGSUP=45 gives 30, the nearest end, but MARCA=9 gives the default 1, since a neighbour
        // in a list would be an unrelated choice.
        usato = i.elenco ? i.predefinito : std::clamp(a, i.minimo, i.massimo);
        perche = QStringLiteral("fuori dai valori ammessi (da %1 a %2)").arg(i.minimo).arg(i.massimo);
    } else {
        return a;
    }
    const QString riga =
        QStringLiteral("[%1] %2=%3: %4, si usa %5").arg(sezione, chiave, scritto, perche).arg(usato);
    annota(riga);
    return usato;
}

void scriviNelFileNuovo()
{
    std::vector<plat::IniBatch::Change> chiavi;
    // Only the three decimals have dettoSeManca set, so theirs are the keys handed over, each with
    // the value 2.
    for (const Intervallo *i : {&DecDet, &DecTot, &DecQta, &MargSup, &Seriale, &Marca, &Speed, &Frequenza,
                                &ListinoPalmare})
        if (i->dettoSeManca)
            chiavi.push_back({QLatin1String(i->sezione), QLatin1String(i->chiave), QString::number(i->predefinito)});
    plat::IniBatch::setNewFileKeys(QStringLiteral("Dati.ini"), std::move(chiavi));
}

QStringList avvisi()
{
    return std::exchange(annotati(), QStringList());
}

QString messaggio(const QStringList &avvisi)
{
    if (avvisi.isEmpty())
        return {};
    return QStringLiteral("Il file Dati.ini contiene impostazioni non ammesse o mancanti:\r") + avvisi.join(QLatin1Char('\r')) +
           QStringLiteral("\rLa configurazione mostra i valori usati; \"Salva\" li scrive nel file.");
}

} // namespace Intervalli
