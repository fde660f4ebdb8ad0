#pragma once

// The credit note without its form: the invoice it refers to and that invoice's lines, the totals
// and VAT summary, and the save. Quantities and amounts are stored positive; the readers that
// total documents count a credit note (TIPO "N") negative.

#include "sales/deferred/FatturaDifferita.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>
#include <vector>

namespace db {
class Database;
class RowsAsRead;
class Table;
} // namespace db

// A goods line of the note as the totals read it.
struct RigaNota {
    double quantita = 0;
    double prezzo = 0;
    double sconto = 0;
    double iva = 0;
    double provvigio = 0;
};

// One of the two free lines.
struct VoceLibera {
    QString descrizione;
    double quantita = 0;
    double prezzo = 0;
    double iva = 0;
};

// `netto` is the goods before the head discount, and the free lines.
using TotaliNota = TotaliRighe;

// (1 - SCONTO%) x (QUANTITA x PREZZO), not rounded.
double ImportoRigaNota(const RigaNota &r);
// A free line's amount: quantity x price rounded to decDet (0 when either is 0).
double ImportoVoceLibera(const VoceLibera &v, int decDet);

TotaliNota CalcolaNota(double sconto, const std::vector<RigaNota> &righe,
                       const std::array<VoceLibera, 2> &liberi, int decDet, int decTot);
// The VAT summary into the slots of Iva.h: goods lines after the head discount, then the free
// lines with a price. No expense slot. Each line counts with its amount rounded to decDet, the
// amount the totals add up, so the printed summary and the note's totals agree to the cent.
void RiepilogoIvaNota(double sconto, const std::vector<RigaNota> &righe,
                      const std::array<VoceLibera, 2> &liberi, int decDet);

// The invoice a note can refer to: of this year, with the suffix, by its number typed as text;
// its head row as column -> value. Empty when the text is no number or nothing matches.
std::optional<QVariantMap> TrovaFatturaRiferita(db::Database &db, const QString &numero,
                                                const QString &suffisso, int anno);
// The lines a note can take back from an invoice: its own lines for an immediate invoice ("F"),
// the lines of its delivery notes for a deferred one.
QList<QVariantMap> RigheFatturaRiferita(db::Database &db, int numReg, const QString &tipo);

struct SalvataggioNota {
    QList<QVariantMap> righe; // goods lines as stored (without NUMREG)
    std::array<VoceLibera, 2> liberi;
    int decDet = 2;
    const db::RowsAsRead *letti = nullptr; // the stored note as the editor read it (none: a new one)
};

// One all-or-nothing save: NUMREG from the counter for a new note, the head keyed and posted,
// the free lines into ARCART_S with their amount, the goods lines into ARCART_V with their amount
// unrounded (ImportoRigaNota). Returns NUMREG.
int SalvaNota(db::Database &db, db::Table &testata, const SalvataggioNota &s);
