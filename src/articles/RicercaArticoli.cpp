/*
 * Builds the article search controls, connects them to a caller's callback, and turns their
 * contents into a filter and a sort order on a table. The functions keep no state of their own:
 * widgets and table come from the caller, and the widgets hold the current search. A combo at
 * index -1 has no choice, and the clear buttons, the Backspace key and the enabling of the buttons
 * all work through that index. Database errors caught while filtering, sorting or gathering rows
 * for export are shown to the user and not passed on.
 */
#include "RicercaArticoli.h"
#include "FiltriArticoli.h"
#include "foundation/shared/Esporta.h"
#include "db/DbError.h"
#include "db/Filter.h"
#include "db/Table.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QToolButton>

// The three pointers are results and whatever they held is overwritten. The edits belong to
// parent, so the caller does not delete them.
void CampiRicercaArticoli(QWidget *parent, int lunghezzaCerca, QLineEdit *&barcode, QLineEdit *&codice,
                          QLineEdit *&cerca)
{
    barcode = new QLineEdit(parent);
    barcode->setObjectName(QStringLiteral("EBarcode"));
    barcode->setMaxLength(15);
    codice = new QLineEdit(parent);
    codice->setObjectName(QStringLiteral("ECodice"));
    codice->setMaxLength(15);
    cerca = new QLineEdit(parent);
    cerca->setObjectName(QStringLiteral("ECerca"));
    cerca->setMaxLength(lunghezzaCerca);
    for (QLineEdit *e : {barcode, codice, cerca})
        plat::FocusHighlight::install(e, plat::FocusHighlight::EditColor);
}

QGroupBox *GruppoOrdinaPer(QWidget *parent, QRadioButton *&codice, QRadioButton *&barcode,
                           QRadioButton *&descrizione)
{
    auto *box = new QGroupBox(QStringLiteral("Ordina per"), parent);
    codice = new QRadioButton(QStringLiteral("Codice"), box);
    codice->setObjectName(QStringLiteral("rCodice"));
    barcode = new QRadioButton(QStringLiteral("Barcode"), box);
    barcode->setObjectName(QStringLiteral("rBarcode"));
    descrizione = new QRadioButton(QStringLiteral("Descrizione"), box);
    descrizione->setObjectName(QStringLiteral("rDescrizione"));
    // The same default as in OrdinaArticoli, which sorts by DESCRIZION unless one of the other two
    // is chosen. The buttons exclude each other because they share the box as parent.
    descrizione->setChecked(true);
    auto *l = new QHBoxLayout(box);
    for (QRadioButton *r : {codice, barcode, descrizione})
        l->addWidget(r);
    return box;
}

// The clear button is only created here; CollegaRicercaArticoli gives it its action. The object
// passed as tasti sees the combo's events before the combo does, and its eventFilter can hand them
// to SvuotaComboConBackspace.
QGroupBox *GruppoFiltroCombo(QWidget *parent, QObject *tasti, const QString &titolo, const char *nome,
                             const char *nomeBottone, const QString &suggerimento, QComboBox *&combo,
                             QToolButton *&pulisci)
{
    auto *box = new QGroupBox(titolo, parent);
    combo = new QComboBox(box);
    combo->setObjectName(QLatin1String(nome));
    combo->installEventFilter(tasti);
    pulisci = new QToolButton(box);
    pulisci->setObjectName(QLatin1String(nomeBottone));
    pulisci->setText(QStringLiteral("X"));
    pulisci->setToolTip(suggerimento);
    // Starts disabled, as there is no choice to remove yet; AbilitaRimuoviFiltri updates it later.
    pulisci->setEnabled(false);
    auto *l = new QHBoxLayout(box);
    l->addWidget(combo, 1);
    l->addWidget(pulisci);
    return box;
}

std::pair<QGroupBox *, QGroupBox *> GruppiFornitoreCategoria(QWidget *parent, QObject *tasti, QComboBox *&fornitore,
                                                             QToolButton *&rimuoviFornitore, QComboBox *&categoria,
                                                             QToolButton *&rimuoviCategoria)
{
    QGroupBox *fornBox = GruppoFiltroCombo(
        parent, tasti, QStringLiteral("Filtro Fornitore"), "cFornitore", "BRimuoviFornitore",
        QStringLiteral("Rimuove il filtro sul fornitore selezionato"), fornitore, rimuoviFornitore);
    QGroupBox *catBox = GruppoFiltroCombo(
        parent, tasti, QStringLiteral("Filtro Categoria"), "cCategoria", "BRimuoviCategoria",
        QStringLiteral("Rimuove il filtro sulla categoria selezionata"), categoria, rimuoviCategoria);
    return {fornBox, catBox};
}

// The file is asked for before the rows are gathered, so a cancelled dialog costs no reading of
// the table.
void EsportaArticoli(db::Table &articoli, const QString &prefisso, const std::function<QStringList()> &righe)
{
    if (!articoli.active())
        return;
    const QString file = ScegliFileExport(prefisso);
    if (file.isEmpty())
        return;
    // All the rows are collected before the file is written, so a database error on the way leaves
    // no partial export.
    QStringList scritte;
    try {
        scritte = righe();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    ScriviExport(file, scritte);
    // Puts the table on its first record, wherever gathering the rows left it.
    articoli.first();
}

// Meant for an eventFilter: true says the key is used up and must not reach the combo. Emptying
// the combo emits currentIndexChanged, so a search connected by CollegaRicercaArticoli is
// refreshed without further calls.
bool SvuotaComboConBackspace(QObject *watched, QEvent *event, std::initializer_list<QComboBox *> combos)
{
    // The type is tested first, since the cast is valid only for key events.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Backspace)
        return false;
    for (QComboBox *c : combos) {
        if (watched == c) {
            c->setCurrentIndex(-1);
            return true;
        }
    }
    return false;
}

void ApplicaFiltroArticoli(db::Table &t, const db::Filter &f)
{
    try {
        // An empty filter has to clear the table's own, or the rows hidden by the previous search
        // would stay hidden.
        if (f.isEmpty())
            t.clearFilter();
        else
            t.setFilter(f);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void OrdinaArticoli(db::Table &t, const QRadioButton *codice, const QRadioButton *barcode)
{
    // Holds when neither button passed in is checked, so the third button need not be a parameter.
    // The "Codice" choice sorts by CODEDUE, not by the CODICE field.
    QString tag = QStringLiteral("DESCRIZION");
    if (codice->isChecked())
        tag = QStringLiteral("CODEDUE");
    else if (barcode->isChecked())
        tag = QStringLiteral("BARCODE");
    try {
        t.setIndexName(tag);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

// The layout has no parent yet: the caller must add it to a widget's layout, which then owns it.
// The stretch of 1 gives the spare width to the text search.
QHBoxLayout *RigaRicercaArticoli(QLineEdit *barcode, QLineEdit *codice, QLineEdit *cerca)
{
    auto *ricerca = new QHBoxLayout;
    ricerca->addWidget(barcode);
    ricerca->addWidget(codice);
    ricerca->addWidget(cerca, 1);
    return ricerca;
}

void CollegaRicercaArticoli(QObject *ctx, std::initializer_list<QLineEdit *> testi,
                            std::initializer_list<std::pair<QComboBox *, QToolButton *>> filtri,
                            const std::function<void()> &cambia)
{
    // Each connection keeps its own copy of cambia, so the caller's may be a temporary. The
    // connections end when ctx is destroyed, so what cambia captures must live as long as ctx.
    for (QLineEdit *e : testi)
        QObject::connect(e, &QLineEdit::textChanged, ctx, cambia);
    for (const auto &[combo, pulisci] : filtri) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, ctx, cambia);
        // Only resets the index; the change of index then runs cambia through the connection
        // above. Connecting the click to cambia as well would run the search twice.
        QObject::connect(pulisci, &QToolButton::clicked, ctx, [combo] { combo->setCurrentIndex(-1); });
    }
}

void RiempiRicercaArticoli(db::Database &db, QComboBox *fornitore, QComboBox *categoria, QLineEdit *barcode,
                           QLineEdit *cerca)
{
    CaricaComboNomi(db, fornitore, QStringLiteral("FORNITOR"), QStringLiteral("CODICE"));
    // A window without a category filter passes null here; the supplier combo is required.
    if (categoria)
        CaricaComboNomi(db, categoria, QStringLiteral("CATEGOR"), QStringLiteral("NUMREG"));
    // Without the blockers each clear() of a filled edit would run the connected search. They last
    // to the end of the function, so the caller applies the filter itself afterwards.
    const QSignalBlocker q1(barcode), q2(cerca);
    barcode->clear();
    cerca->clear();
}

// To be called after the choices change: index 0 is already a real choice, only -1 disables the
// button.
void AbilitaRimuoviFiltri(std::initializer_list<std::pair<const QComboBox *, QToolButton *>> filtri)
{
    for (const auto &[combo, pulisci] : filtri)
        pulisci->setEnabled(combo->currentIndex() >= 0);
}

// The filter is built anew from all five controls at each call, so clearing one field widens the
// search again without any memory of the earlier filter.
void FiltraRicercaArticoli(db::Table &t, const QLineEdit *barcode, const QLineEdit *codice, const QLineEdit *cerca,
                           const QComboBox *fornitore, const QComboBox *categoria)
{
    ApplicaFiltroArticoli(t, FiltroArticoli(barcode->text(), codice->text(), cerca->text(), SceltaCombo(fornitore),
                                            SceltaCombo(categoria)));
}
