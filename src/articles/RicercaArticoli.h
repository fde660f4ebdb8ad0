#pragma once

// The search bar the article lists share: the three prefix edits, the "Ordina per" choice, the
// supplier and category filter combos with their clear buttons, and what they do to the table.

#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>

class QComboBox;
class QEvent;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QObject;
class QRadioButton;
class QString;
class QToolButton;
class QWidget;

namespace db {
class Database;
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

// "Filtro Fornitore" and "Filtro Categoria" (cFornitore, cCategoria with their "X" buttons).
std::pair<QGroupBox *, QGroupBox *> GruppiFornitoreCategoria(QWidget *parent, QObject *tasti, QComboBox *&fornitore,
                                                             QToolButton *&rimuoviFornitore, QComboBox *&categoria,
                                                             QToolButton *&rimuoviCategoria);

// The export of the articles in view: the file chosen under `prefisso`, the rows `righe` builds
// (a table error shown, nothing written), the table back on its first row.
void EsportaArticoli(db::Table &articoli, const QString &prefisso, const std::function<QStringList()> &righe);

// Backspace on one of the combos empties its choice; true when the key was taken.
bool SvuotaComboConBackspace(QObject *watched, QEvent *event, std::initializer_list<QComboBox *> combos);

// Sets the filter (none when empty); a table error is shown, not thrown.
void ApplicaFiltroArticoli(db::Table &t, const db::Filter &f);

// Orders by CODEDUE, BARCODE or DESCRIZION as chosen; a table error is shown, not thrown.
void OrdinaArticoli(db::Table &t, const QRadioButton *codice, const QRadioButton *barcode);

// The search edits in a row, the description taking the rest.
QHBoxLayout *RigaRicercaArticoli(QLineEdit *barcode, QLineEdit *codice, QLineEdit *cerca);

// Runs `cambia` on `ctx` whenever a search text or a filter combo changes; each "X" button empties
// its combo.
void CollegaRicercaArticoli(QObject *ctx, std::initializer_list<QLineEdit *> testi,
                            std::initializer_list<std::pair<QComboBox *, QToolButton *>> filtri,
                            const std::function<void()> &cambia);

// The screen's showing: the supplier combo (and the category combo, where there is one) filled
// again, the barcode and description searches emptied without running the search.
void RiempiRicercaArticoli(db::Database &db, QComboBox *fornitore, QComboBox *categoria, QLineEdit *barcode,
                           QLineEdit *cerca);

// Each "X" enabled while its combo holds a choice.
void AbilitaRimuoviFiltri(std::initializer_list<std::pair<const QComboBox *, QToolButton *>> filtri);

// The filter of the search edits and the two combos set on `t` (none when empty).
void FiltraRicercaArticoli(db::Table &t, const QLineEdit *barcode, const QLineEdit *codice, const QLineEdit *cerca,
                           const QComboBox *fornitore, const QComboBox *categoria);
