#pragma once

// The routines the customer, supplier and agent cards share: the VAT-number check, the numeric
// entries that must fit their column, the next free customer/supplier code, the agent of a zone
// and the town chosen from LOCALITA.

#include "db/Table.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class QEvent;
class QFormLayout;
class QObject;
class QWidget;

namespace plat {
class DBEdit;
class DBLookupCombo;
} // namespace plat

// The check digit of an Italian VAT number: the odd positions 1 to 9 summed, the even positions 2
// to 10 doubled (less 9 from 10 up) and added; the check is what brings the sum to a multiple of
// 10, and it must be the last character. Empty passes. A text shorter than 10 characters, or with
// anything but a digit at the positions read, does not pass.
bool CheckPartitaIva(const QString &testo);

// True when the typed text is a number the column stores exactly as typed (no rounding of
// decimals, not too wide). Empty text is a blank cell and fits.
bool NumeroAmmesso(const db::FieldDef &colonna, const QString &testo);
// "Sconto %: valore non ammesso. ..." with the range and decimals the column takes.
QString MsgNumeroNonAmmesso(const QString &campo, const db::FieldDef &colonna);

// Makes `edit` (a number column) refuse at entry a value its column cannot store as typed: when
// the field is left with such a text the message box says so and the value it had when the
// field was entered is put back. `fuori`, when given, refuses a value it gives a reason for (its
// message is shown), as a discount above 100.
void SorvegliaNumero(plat::DBEdit *edit, const QString &campo, std::function<QString(double)> fuori = {});
// The same check for an entry that may not have been left (Salva pressed while typing): false
// after the message, with the old value back and the focus on the field.
bool NumeroValido(plat::DBEdit *edit);

// The next customer/supplier code: the next value of the counter "CLIENTI", or the first after it
// that neither CLIENTI nor FORNITOR holds (a code taken meanwhile, or a counter behind the codes,
// never gives a code twice). With `prendi` the counter is moved to it, in the caller's save.
int CodiceLibero(db::Database &db, bool prendi = true);

// The agent of a zone: the AGENTI row in stored order whose ZONA1 to ZONA5 holds the zone (a later
// row wins). Name and number as texts, both empty when the zone is empty or has no agent.
void AgenteDellaZona(db::Table &agenti, const QString &zona, QString &agente, QString &numero);

// The town chosen at `index` of a list of LOCALITA's rows in stored order: its province (SGL) and
// CAP go into the card's PROV and CAP, the card put into edit first. A read error is shown.
void ScegliLocalita(db::Table &localita, db::Table &scheda, int index);
// The town list fills town, province and postcode unless "Disattiva l'elenco dei comuni" is set.
bool UsaElencoComuni();

// Drops the edit or the new row in progress on a card's table, if any.
void AnnullaInCorso(db::Table &scheda);

// The card's town row (the list of LOCALITA and the free entry in one place, one of them shown)
// and its province row with the postcode beside it.
void RigheCitta(QFormLayout *form, QWidget *parent, QWidget *elenco, QWidget *libera, QWidget *prov,
                QWidget *cap);
// Opens LOCALITA for the town list and shows the list, or closes it and shows the free entry.
void PreparaElencoComuni(db::Table &localita, plat::DBLookupCombo *elenco, QWidget *libera);

// The field Enter leads to from `campo` in a card's `ordine` of (field, next) pairs; null for a
// field not in it.
QWidget *CampoSeguente(const QObject *campo, std::initializer_list<std::pair<const QObject *, QWidget *>> ordine);
// Enter in a card's field moves the focus to the field `seguente` gives (none: the key goes on).
// True when the key was taken.
bool InvioAlSeguente(const QEvent *event, const std::function<QWidget *()> &seguente);
