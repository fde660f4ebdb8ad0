#pragma once

// The article card's columns by price list, shared by the card and its price checks.

#include "db/Dbf.h"
#include "foundation/shared/Documenti.h"

#include <QString>

#include <cmath>
#include <utility>

namespace cartella {

inline const char *const kRicarichi[3] = {"RICARICO", "RICARING", "RICARTRE"};
inline const char *const kPrezzi[3] = {"PRZBASE1", "PRZBASE2", "PRZBASE3"};
inline const char *const kNetti[3] = {"PREZZO1", "PREZZO2", "PREZZO3"};
inline const char *const kIvaInc[3] = {"CHECKIVA1", "CHECKIVA2", "CHECKIVA3"};
// The caption of the sale discount, which runs from 0 to 100 as on every document.
inline const QString kSconto = QStringLiteral("Sconto Vendita %");
// Why the card does not store an article with that sale discount, in its words; empty when it does.
inline QString ScontoArticoloFuoriIntervallo(double sconto)
{
    return ScontoFuoriIntervallo(sconto, QStringLiteral("lo \"%1\"").arg(kSconto));
}
// The same for the purchase discount ("Sconto %" of LISTINO ACQUISTO), which every purchase line
// of the article takes: from 0 to 100 as well.
inline QString ScontoAcquistoFuoriIntervallo(double sconto)
{
    return ScontoFuoriIntervallo(sconto, QStringLiteral("lo \"Sconto %\" d'acquisto"));
}

inline QString testo(const char *s)
{
    return QString::fromLatin1(s);
}

// The values a numeric column holds with all its decimals written, as dBASE lays it out.
inline std::pair<double, double> estremi(const db::FieldDef &d)
{
    const int intere = d.width - (d.decimals > 0 ? d.decimals + 1 : 0);
    const double massimo = std::pow(10.0, intere) - std::pow(10.0, -d.decimals);
    const double minimo = -(std::pow(10.0, intere - 1) - std::pow(10.0, -d.decimals));
    return {minimo, massimo};
}

} // namespace cartella
