#pragma once

// The search bar the article lists share: the three prefix edits, the "Ordina per" choice, the
// supplier and category filter combos with their clear buttons, and what they do to the table.

#include <initializer_list>

class QComboBox;
class QEvent;
class QGroupBox;
class QLineEdit;
class QObject;
class QRadioButton;
class QString;
class QToolButton;
class QWidget;

namespace db {
class Filter;
class Table;
} // namespace db

// EBarcode and ECodice (15 characters) and ECerca (lunghezzaCerca), each lit while it has focus.
void CampiRicercaArticoli(QWidget *parent, int lunghezzaCerca, QLineEdit *&barcode, QLineEdit *&codice,
                          QLineEdit *&cerca);

// "Ordina per" with rCodice, rBarcode and rDescrizione, description chosen.
QGroupBox *GruppoOrdinaPer(QWidget *parent, QRadioButton *&codice, QRadioButton *&barcode,
                           QRadioButton *&descrizione);

// A titled box with the combo and its "X" button that clears it (disabled until something is
// chosen); the combo's keys go through tasti's event filter.
QGroupBox *GruppoFiltroCombo(QWidget *parent, QObject *tasti, const QString &titolo, const char *nome,
                             const char *nomeBottone, const QString &suggerimento, QComboBox *&combo,
                             QToolButton *&pulisci);

// Backspace on one of the combos empties its choice; true when the key was taken.
bool SvuotaComboConBackspace(QObject *watched, QEvent *event, std::initializer_list<QComboBox *> combos);

// Sets the filter (none when empty); a table error is shown, not thrown.
void ApplicaFiltroArticoli(db::Table &t, const db::Filter &f);

// Orders by CODEDUE, BARCODE or DESCRIZION as chosen; a table error is shown, not thrown.
void OrdinaArticoli(db::Table &t, const QRadioButton *codice, const QRadioButton *barcode);
