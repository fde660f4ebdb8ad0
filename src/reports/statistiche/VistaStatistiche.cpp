/*
 * Shows the sales figures that CaricaStatistiche puts into TABLE5 for one customer and period, and
 * narrows them on screen without computing them again. Inizializza sets the controls, then runs
 * LoadTable to fill the table, ECodiceChange to apply the filters and RecalcTable to add up the
 * totals. Later a period change goes through LoadTable again, an order change only switches the
 * index, and the search edits and filter combos only rebuild the filter. Caricamento holds the
 * slots back: it is true from construction until Inizializza lowers it, and again after Chiudi.
 */
#include "reports/statistiche/VistaStatistiche.h"

#include "articles/GrigliaArticoli.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/Data.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Riletti.h"
#include "reports/statistiche/Colonna.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QResizeEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QLabel *totale(const char *name, const QColor &colore, QWidget *parent)
{
    auto *l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setAutoFillBackground(true);
    // QColor::name gives the "#rrggbb" form that a style sheet accepts: 255, 224, 224 becomes
    // "#ffe0e0". The totals use the same tints as their grid columns.
    l->setStyleSheet(QStringLiteral("background-color: %1;").arg(colore.name()));
    l->setMinimumWidth(100);
    return l;
}

QLineEdit *edit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

// The tables are only bound to their names and indexes here; opening them is left to riempiCombo
// and LoadTable. The signals are connected at the end, so filling the combos with their fixed
// entries calls no slot.
VistaStatistiche::VistaStatistiche(bool conFornitori, QWidget *parent)
    : QWidget(parent), TTable5(&FDB->Database, QStringLiteral("TABLE5")),
      TArticoli(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION")),
      TCategor(&FDB->Database, QStringLiteral("CATEGOR"), QStringLiteral("NOME")),
      TFornitor(&FDB->Database, QStringLiteral("FORNITOR"), QStringLiteral("NOME")), m_adatta(conFornitori)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *filtri = new QHBoxLayout;
    cdata = new QComboBox(this);
    cdata->setObjectName(QStringLiteral("cdata"));
    // The entries must keep the order of PeriodoStat, because the current index is cast to it
    // wherever the period is read.
    cdata->addItems({QStringLiteral("< Qualsiasi >"), QStringLiteral("Anno Corrente"),
                     QStringLiteral("Mese Corrente"), QStringLiteral("Dal... Al...")});
    filtri->addWidget(cdata);
    PData = new QWidget(this);
    PData->setObjectName(QStringLiteral("PData"));
    auto *pd = new QHBoxLayout(PData);
    pd->setContentsMargins(0, 0, 0, 0);
    // Must come before the layout calls below, which place the dal and al edits it creates. A new
    // date recomputes the table, except while Caricamento is set.
    plat::CreaDalAl(
        PData, dal, al,
        [this] {
            if (!Caricamento) {
                plat::BusyCursor attesa(this);
                LoadTable();
                RecalcTable();
            }
        },
        TestoData(plat::Clock::today()));
    pd->addWidget(new QLabel(QStringLiteral("Dal"), PData));
    pd->addWidget(dal);
    pd->addWidget(new QLabel(QStringLiteral("Al"), PData));
    pd->addWidget(al);
    PData->hide();
    filtri->addWidget(PData);
    cordine = new QComboBox(this);
    cordine->setObjectName(QStringLiteral("cordine"));
    // Same order as the index names in cordineChange, which picks the index by the position of the
    // entry.
    cordine->addItems({QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Quantità"),
                       QStringLiteral("Fatturato"), QStringLiteral("Utile")});
    filtri->addWidget(new QLabel(QStringLiteral("Ordine"), this));
    filtri->addWidget(cordine);
    filtri->addWidget(new QLabel(QStringLiteral("Filtro Categoria"), this));
    ccategorie = new QComboBox(this);
    ccategorie->setObjectName(QStringLiteral("ccategorie"));
    ccategorie->setMinimumWidth(140);
    filtri->addWidget(ccategorie);
    bclearC = new QToolButton(this);
    bclearC->setObjectName(QStringLiteral("bclearC"));
    bclearC->setText(QStringLiteral("X"));
    bclearC->setToolTip(QStringLiteral("Rimuove il filtro sulla categoria selezionata"));
    bclearC->setEnabled(false);
    filtri->addWidget(bclearC);
    // Without the supplier filter cfornitori and bclearf stay null, so code that runs for both
    // kinds of form has to test cfornitori first.
    if (conFornitori) {
        filtri->addWidget(new QLabel(QStringLiteral("Filtro Fornitore"), this));
        cfornitori = new QComboBox(this);
        cfornitori->setObjectName(QStringLiteral("cfornitori"));
        cfornitori->setMinimumWidth(140);
        filtri->addWidget(cfornitori);
        bclearf = new QToolButton(this);
        bclearf->setObjectName(QStringLiteral("bclearf"));
        bclearf->setText(QStringLiteral("X"));
        bclearf->setToolTip(QStringLiteral("Rimuove il filtro sul Fornitore selezionato"));
        bclearf->setEnabled(false);
        filtri->addWidget(bclearf);
    }
    filtri->addStretch();
    outer->addLayout(filtri);

    auto *cerca = new QHBoxLayout;
    ECodice = edit("ECodice", this);
    ecodedue = edit("ecodedue", this);
    ECerca = edit("ECerca", this);
    ECodice->setFixedWidth(85);
    ecodedue->setFixedWidth(85);
    ECerca->setFixedWidth(300);
    for (QLineEdit *e : {ECodice, ecodedue, ECerca}) {
        cerca->addWidget(e);
        plat::FocusHighlight::install(e, plat::FocusHighlight::EditColor);
    }
    cerca->addStretch();
    outer->addLayout(cerca);

    grid = new plat::DBGrid(QStringLiteral("grid"), this);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setDataSource(&TTable5);
    // The inner lambda keeps only the pointer to the field name, so pass string literals, which
    // outlive the grid.
    auto importo = [](const char *campo) {
        return [campo](db::Table &t) { return FormatImporto(false, t.fieldByName(campo).asFloat()); };
    };
    // A whole EAN-13 in the barcode column; the description gives up what it takes.
    const int barcode = std::max(85, LarghezzaBarcode(grid));
    // Barcode and description together keep 385 pixels while the barcode takes less than that: a
    // barcode of 110 leaves 275 for the description. The description must stay at position 2,
    // which resizeEvent addresses by number.
    grid->setColumns({
        colonna(QStringLiteral("BARCODE"), QStringLiteral("Barcode"), barcode,
                Qt::AlignLeft | Qt::AlignVCenter, {}, {}, QColor(248, 248, 248)),
        colonna(QStringLiteral("CODEDUE"), QStringLiteral("Codice"), 85),
        colonna(QStringLiteral("ARTICOLO"), QStringLiteral("Descrizione"), 300 - (barcode - 85)),
        colonna(
            QStringLiteral("QUANTITA"), QStringLiteral("Quantità"), 80, Qt::AlignRight | Qt::AlignVCenter,
            [](db::Table &t) { return FormatQuantita(t.fieldByName("QUANTITA").asFloat()).trimmed(); },
            Qt::red, QColor(255, 224, 224)),
        colonna(QStringLiteral("INCASSO"), QStringLiteral("Fatturato"), 100,
                Qt::AlignRight | Qt::AlignVCenter, importo("INCASSO"), QColor(0, 0, 128),
                QColor(240, 240, 255)),
        colonna(QStringLiteral("UTILE"), QStringLiteral("Utile"), 100, Qt::AlignRight | Qt::AlignVCenter,
                importo("UTILE"), QColor(0, 128, 0), QColor(232, 255, 232)),
    });
    outer->addWidget(grid, 1);
    // Replaces the width of 85 set earlier, so that the barcode edit is as wide as the column it
    // searches.
    ECodice->setFixedWidth(barcode);

    auto *totali = new QHBoxLayout;
    totali->addStretch();
    lquantita = totale("lquantita", QColor(255, 224, 224), this);
    ltotali = totale("ltotali", QColor(240, 240, 255), this);
    lutile = totale("lutile", QColor(232, 255, 232), this);
    totali->addWidget(lquantita);
    totali->addWidget(ltotali);
    totali->addWidget(lutile);
    outer->addLayout(totali);

    connect(cdata, &QComboBox::currentIndexChanged, this, &VistaStatistiche::cdataChange);
    plat::RicalcolaSeRiletti(this, {&TTable5}, [this] { RecalcTable(); });
    connect(cordine, &QComboBox::currentIndexChanged, this, &VistaStatistiche::cordineChange);
    for (QLineEdit *e : {ECodice, ecodedue, ECerca})
        connect(e, &QLineEdit::textChanged, this, &VistaStatistiche::ECodiceChange);
    // Entry 0 is the blank one and means no filter, so the clear button is enabled only from entry
    // 1 on.
    connect(ccategorie, &QComboBox::currentIndexChanged, this, [this] {
        bclearC->setEnabled(ccategorie->currentIndex() > 0);
        ECodiceChange();
    });
    // Going back to entry 0 emits currentIndexChanged, and the slot above then rebuilds the
    // filter; no direct call is needed here.
    connect(bclearC, &QToolButton::clicked, this, [this] {
        ccategorie->setCurrentIndex(0);
        bclearC->setEnabled(false);
    });
    // Lets eventFilter see the combo's keys before the combo does.
    ccategorie->installEventFilter(this);
    if (cfornitori) {
        connect(cfornitori, &QComboBox::currentIndexChanged, this, [this] {
            bclearf->setEnabled(cfornitori->currentIndex() > 0);
            ECodiceChange();
        });
        connect(bclearf, &QToolButton::clicked, this, [this] {
            cfornitori->setCurrentIndex(0);
            bclearf->setEnabled(false);
        });
        cfornitori->installEventFilter(this);
    }
}

// Does its work only where the supplier filter is offered; elsewhere the columns keep the widths
// given in the constructor.
void VistaStatistiche::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!m_adatta)
        return;
    // "Descrizione" takes the grid's width less 36 and less the other five columns; the search edit
    // above it follows.
    int altre = 0;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (c != 2)
            altre += grid->columnWidth(c);
    const QFontMetrics fm(grid->horizontalHeader()->font());
    // With a grid 900 wide and 450 taken by the other columns, 900 - 36 - 450 gives 414. In a
    // narrow window the result could drop below zero, so the header text plus 14 is the lower
    // limit.
    const int descrizione = qMax(fm.horizontalAdvance(QStringLiteral("Descrizione")) + 14, grid->width() - 36 - altre);
    grid->setColumnWidth(2, descrizione);
    ECerca->setFixedWidth(descrizione);
}

// Backspace on a filter combo does what its X button does. Returning true stops the key there;
// other keys and objects go on to QWidget.
bool VistaStatistiche::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Backspace) {
        if (o == ccategorie) {
            ccategorie->setCurrentIndex(0);
            bclearC->setEnabled(false);
            return true;
        }
        if (cfornitori && o == cfornitori) {
            cfornitori->setCurrentIndex(0);
            bclearf->setEnabled(false);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Refills a combo from the table's NOME column, with the number in the field `valore` as item
// data, and selects again the entry that was chosen before. Clearing and adding emit
// currentIndexChanged, so call it with Caricamento set, or the filter would be rebuilt from a
// half-filled combo.
void VistaStatistiche::riempiCombo(QComboBox *combo, db::Table &t, const char *valore)
{
    // Has to be read before clear(), which drops the item data.
    const QVariant scelto = combo->currentData();
    combo->clear();
    // The blank entry has no data and stays at index 0, the position the slots take as no filter.
    combo->addItem(QString());
    t.close();
    t.open();
    for (t.first(); !t.eof(); t.next())
        combo->addItem(t.fieldByName("NOME").asString(), t.fieldByName(valore).asFloat());
    // The choice is found by its number, not its position, so it survives new or renamed entries.
    // If the number is gone, findData gives -1 and the blank entry is selected.
    const int i = scelto.isValid() ? combo->findData(scelto) : 0;
    combo->setCurrentIndex(std::max(0, i));
}

// Codice must be set before this call, since LoadTable reads it. A database error while the combos
// are filled is reported and the load is still tried.
void VistaStatistiche::Inizializza()
{
    const QDate oggi = plat::Clock::today();
    // Both are padded with zeros to a fixed width: March gives "03".
    Anno = QString::number(oggi.year()).rightJustified(4, QLatin1Char('0'));
    Mese = QString::number(oggi.month()).rightJustified(2, QLatin1Char('0'));
    // From here on each control changed below fires its slot, and the flag makes those slots
    // return before they load, filter or sum.
    Caricamento = true;
    cdata->setCurrentIndex(int(PeriodoStat::AnnoCorrente));
    // Entry 1 is "Descrizione", matching the ARTICOLO index that LoadTable leaves set.
    cordine->setCurrentIndex(1);
    PData->hide();
    try {
        riempiCombo(ccategorie, TCategor, "NUMREG");
        ccategorie->setCurrentIndex(0);
        bclearC->setEnabled(false);
        if (cfornitori) {
            riempiCombo(cfornitori, TFornitor, "CODICE");
            bclearf->setEnabled(cfornitori->currentIndex() > 0);
        }
        for (QLineEdit *e : {ECodice, ecodedue, ECerca})
            e->clear();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Must be lowered before LoadTable, which returns at once while it is set.
    Caricamento = false;
    {
        plat::BusyCursor attesa(this);
        LoadTable();
    }
    // LoadTable keeps the filter of the previous showing if the table was still open; this
    // replaces it with one built from the controls as they now stand and then sums the rows.
    ECodiceChange();
}

// Caricamento stays set after this, so a late signal cannot reload or filter the closed tables;
// the next Inizializza lowers it.
void VistaStatistiche::Chiudi()
{
    Caricamento = true;
    TCategor.close();
    TFornitor.close();
    TTable5.close();
    TArticoli.close();
}

// Built from the same five inputs as the key range in LoadTable, read at the moment of the call.
QString VistaStatistiche::TestoPeriodo() const
{
    return testoPeriodo(PeriodoStat(cdata->currentIndex()), Anno, Mese, dal->text(), al->text());
}

// Recomputes TABLE5 for Codice and the chosen period. If this fails before the table is open
// again, it stays closed, and the order, filter and totals methods then return on their active()
// test.
void VistaStatistiche::LoadTable()
{
    if (Caricamento)
        return;
    const ChiaviPeriodo k =
        chiaviPeriodo(PeriodoStat(cdata->currentIndex()), Anno, Mese, dal->text(), al->text());
    // Without a configuration form or its check box this is false.
    const bool preventivi = FConfig && FConfig->scaprev && FConfig->scaprev->isChecked();
    try {
        // The filter has to be taken before close(); it is set again after the reopening, so a
        // change of period keeps the search the user has typed.
        const db::Filter filtro = TTable5.active() ? TTable5.filter() : db::Filter();
        TTable5.close();
        CaricaStatistiche(FDB->Database, Codice, k.da, k.a, preventivi);
        TTable5.setIndexName(QString());
        TTable5.open();
        TTable5.setFilter(filtro);
        TTable5.setIndexName(QStringLiteral("ARTICOLO"));
        TTable5.first();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void VistaStatistiche::cdataChange()
{
    // Stands before the guard so that the date edits follow the combo even while Caricamento is
    // set.
    PData->setVisible(PeriodoStat(cdata->currentIndex()) == PeriodoStat::DalAl);
    if (Caricamento)
        return;
    plat::BusyCursor attesa(this);
    LoadTable();
    // The filter was kept by LoadTable, so the totals only need to be added up again.
    RecalcTable();
}

void VistaStatistiche::cordineChange()
{
    if (Caricamento || !TTable5.active())
        return;
    static const char *const tag[] = {"CODEDUE", "ARTICOLO", "QUANTITA", "INCASSO", "UTILE"};
    // The clamp keeps the array access in range when the combo has no current entry: index -1
    // becomes 0.
    TTable5.setIndexName(QLatin1String(tag[std::clamp(cordine->currentIndex(), 0, 4)]));
    TTable5.first();
}

// Rebuilds the whole filter from the three edits and the combos at each change, instead of
// altering the one in force.
void VistaStatistiche::ECodiceChange()
{
    if (Caricamento || !TTable5.active())
        return;
    // Keeps RecalcTable from running on signals sent while the filter changes; it is lowered just
    // before the one call at the end.
    Caricamento = true;
    plat::BusyCursor attesa(this);
    db::Filter f;
    bool vuoto = true;
    // The first condition replaces the empty filter and the later ones are joined with "and". With
    // "80" in ECodice and category 12 chosen, the rows need a BARCODE starting with "80" and a
    // NUMCAT of 12.
    auto aggiungi = [&](const db::Filter &parte) {
        f = vuoto ? parte : (f && parte);
        vuoto = false;
    };
    const std::pair<QLineEdit *, const char *> testi[] = {
        {ECodice, "BARCODE"}, {ecodedue, "CODEDUE"}, {ECerca, "ARTICOLO"}};
    for (const auto &[e, col] : testi)
        if (!e->text().isEmpty())
            aggiungi(db::Filter::prefix(QLatin1String(col), e->text()));
    if (ccategorie->currentIndex() > 0)
        aggiungi(db::Filter::eq(QStringLiteral("NUMCAT"), ccategorie->currentData()));
    if (cfornitori && cfornitori->currentIndex() > 0)
        aggiungi(db::Filter::eq(QStringLiteral("NUMFOR"), cfornitori->currentData()));
    if (vuoto)
        TTable5.clearFilter();
    else
        TTable5.setFilter(f);
    Caricamento = false;
    RecalcTable();
}

// Sums what passes the current filter, so it has to run after each change of the rows or of the
// filter.
void VistaStatistiche::RecalcTable()
{
    if (Caricamento || !TTable5.active())
        return;
    // The rows the grid shows, read where they are: the cursor (and the grid with it) stays put.
    double q = 0, incasso = 0, utile = 0;
    const db::Field fIncasso = TTable5.fieldByName("INCASSO"), fUtile = TTable5.fieldByName("UTILE"),
                    fQuantita = TTable5.fieldByName("QUANTITA");
    for (const db::Bookmark r : *TTable5.rowsInView()) {
        incasso += fIncasso.asFloatAt(r);
        utile += fUtile.asFloatAt(r);
        q += fQuantita.asFloatAt(r);
    }
    ltotali->setText(FormatImporto(false, incasso));
    lutile->setText(FormatImporto(false, utile));
    // A sum of 12.5 is greater than its truncation 12 and asks for two decimals; a sum of 12 is
    // not and asks for none.
    lquantita->setText(FormatNumero(q, q > std::trunc(q) ? 2 : 0));
}
