/*
 * Builds and runs the modal "Varie" dialog, which maintains five short lookup lists and applies
 * bulk changes to the articles. The lists are shown straight from tables held by FDB, while the
 * articles go through the dialog's own TArticoli. exec() opens what is needed, fills the choosers
 * and shares out the list widths, then closes TArticoli when the dialog ends. Adding or deleting
 * an entry runs in a transaction, after which the widths, and for categories the choosers too, are
 * worked out again. Both bulk changes first walk the filtered articles collecting bookmarks, then
 * drop the filter and write everything in one transaction, with Modificati holding the count only
 * after a successful commit.
 */
#include "foundation/maintenance/Altri.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "db/NumberText.h"
#include "db/Values.h"
#include "platform/BusyCursor.h"
#include "platform/ColumnWidths.h"
#include "platform/DBGrid.h"
#include "platform/WholeFigureDelegate.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

// The constructor does not set this pointer; the destructor resets it when it points at the dialog
// being destroyed.
TFAltri *FAltri = nullptr;

namespace {

QPushButton *bottone(QWidget *parent, const char *nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(QLatin1String(nome));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a line
    // edit would then press it.
    b->setAutoDefault(false);
    return b;
}

// A button no wider than its caption needs, measured on the caption it shows now (a letter given
// after it was made, "Elimina (B)", included): five lists side by side fit the form's 800 pixels.
class BottoneStretto : public QPushButton {
  public:
    using QPushButton::QPushButton;
    // Takes the caption's width plus 16 pixels, but never more than Qt's own hint: a 60 pixel
    // caption gives 76 where Qt asks for 80, and 70 where Qt asks for 70. It reads text() on each
    // call, so a changed caption is measured without further work.
    QSize minimumSizeHint() const override
    {
        const QSize h = QPushButton::minimumSizeHint();
        return {std::min(h.width(), fontMetrics().size(Qt::TextShowMnemonic, text()).width() + 16), h.height()};
    }
};

QPushButton *bottoneStretto(QWidget *parent, const char *nome, const QString &testo)
{
    auto *b = new BottoneStretto(testo, parent);
    b->setObjectName(QLatin1String(nome));
    // A push button's own policy keeps it as wide as its usual size; this one may give way.
    b->setSizePolicy(QSizePolicy::Preferred, b->sizePolicy().verticalPolicy());
    b->setAutoDefault(false);
    return b;
}

QLineEdit *campo(QWidget *parent, const char *nome)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// A chooser as wide as the form gives it, whatever the names it holds (the form stays inside
// 800 pixels); its open list is as wide as its longest name.
QComboBox *scelta(QWidget *parent, const char *nome)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(nome));
    // The size hint comes from the six-character minimum set on the next line and not from the
    // items, so refilling the chooser does not push the layout wider.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(6);
    return c;
}

// A whole VAT rate as typed: digits only (blanks around allowed), a rate the column can hold.
bool aliquota(const QString &testo, int &valore)
{
    // The range is checked on the 64-bit value before it is narrowed to int, so a huge number
    // cannot wrap into a valid rate. "0" and "99" pass, "100" and "-1" do not. On failure valore
    // keeps what it had, so callers must test the result.
    qint64 v = 0;
    if (!LeggiIntero(testo, v) || v < 0 || v > 99)
        return false;
    valore = int(v);
    return true;
}

// The value fits the column exactly as it will be kept (rounded to its decimals).
bool entra(const db::FieldDef &d, double v)
{
    // Infinity and NaN are refused first, since they have no fixed-decimal form to compare.
    if (!std::isfinite(v))
        return false;
    // The test is a round trip: round to the column's decimals, format to its width, parse the
    // text back and compare. With 2 decimals 12.344 becomes 12.34 and must read back as exactly
    // 12.34. A negative length from the formatter counts as "does not fit".
    const double r = Arrotonda(v, d.decimals);
    char buf[db::numtext::kBufferSize];
    const int n = db::numtext::formatFixed(r, d.width, d.decimals, buf);
    return n >= 0 && db::numtext::parse(buf, n) == r;
}

plat::GridColumn colonna(const QString &campo, const QString &titolo)
{
    plat::GridColumn c;
    c.field = campo;
    c.caption = titolo;
    // Only a starting width: the lists built below set their single column to stretch, which
    // overrides it.
    c.width = 140;
    return c;
}

// The pending change of one article, filled while reading and applied only after every article has
// passed its checks. riga leads back to the row, codice names the article in error messages, and
// valori pairs each column to write with its new value.
struct Modifica {
    db::Bookmark riga;
    QString codice;
    std::vector<std::pair<QString, double>> valori;
};

} // namespace

// TArticoli is bound to FDB->Database in the initializer list, so FDB must exist before this
// dialog is constructed.
TFAltri::TFAltri(QWidget *parent) : QDialog(parent), TArticoli(&FDB->Database, QStringLiteral("ARTICOLI.DBF"))
{
    setObjectName(QStringLiteral("FAltri"));
    setWindowTitle(QStringLiteral("Varie"));
    setModal(true);
    resize(800, 600);

    auto *tutto = new QVBoxLayout(this);
    tutto->setContentsMargins(0, 0, 0, 0);
    tutto->addWidget(headerBand(QStringLiteral("VARIE"), this));
    auto *barra = new QHBoxLayout;
    BUscita = bottone(this, "BUscita", QStringLiteral("Uscita"));
    barra->addWidget(BUscita);
    barra->addStretch();
    tutto->addLayout(barra);

    // The five lists.
    auto *liste = new QHBoxLayout;
    // Builds one list: a group box with a read-only grid and its two buttons. The button members
    // are passed as references to pointers and are set here, while the grid is returned for the
    // caller to store.
    auto lista = [&](const char *nome, const QString &titolo, db::Table *tabella, QPushButton *&nuovo,
                     const char *nomeNuovo, const QString &testoNuovo, QPushButton *&elimina,
                     const char *nomeElimina) {
        auto *box = new QGroupBox(titolo, this);
        auto *v = new QVBoxLayout(box);
        auto *g = new plat::DBGrid(QLatin1String(nome), box);
        g->setDataSource(tabella);
        g->setColumns({colonna(QStringLiteral("DESCRIZION"), titolo)});
        // The one column takes the list's whole width: no text hides behind a side scroll.
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setReadOnly(true);
        g->setRowSelect(true);
        v->addWidget(g, 1);
        // The buttons one above the other: a list is no wider than its names need.
        auto *b = new QVBoxLayout;
        nuovo = bottoneStretto(box, nomeNuovo, testoNuovo);
        elimina = bottoneStretto(box, nomeElimina, QStringLiteral("Elimina"));
        b->addWidget(nuovo);
        b->addWidget(elimina);
        v->addLayout(b);
        liste->addWidget(box);
        // The box goes into the first empty slot of m_liste, so the order of the calls below
        // decides the index. dividiListe pairs these slots with its own array of grids, and the
        // two orders must stay the same.
        for (QWidget *&posto : m_liste)
            if (!posto) {
                posto = box;
                break;
            }
        return g;
    };
    GMerci = lista("GMerci", QStringLiteral("Aspetto Merci"), &FDB->TMerce, SpeedButton5, "SpeedButton5",
                   QStringLiteral("Nuovo"), SpeedButton6, "SpeedButton6");
    GCategorie = lista("GCategorie", QStringLiteral("Categorie"), &FDB->TCategorie, SpeedButton1,
                       "SpeedButton1", QStringLiteral("Nuova"), SpeedButton2, "SpeedButton2");
    // Categories keep their text in NOME, not in the DESCRIZION column that the lambda has just
    // set, so the column is replaced. nuovaVoce and eliminaVoce recognise the category table by
    // that same field.
    GCategorie->setColumns({colonna(QStringLiteral("NOME"), QStringLiteral("Categorie"))});
    GPagamenti = lista("GPagamenti", QStringLiteral("Pagamenti"), &FDB->TPagamento, SpeedButton3,
                       "SpeedButton3", QStringLiteral("Nuovo"), SpeedButton4, "SpeedButton4");
    GCausali = lista("GCausali", QStringLiteral("Causali Vendita"), &FDB->TOggetto, rcausale, "rcausale",
                     QStringLiteral("Nuova"), dc, "dc");
    GVettori = lista("GVettori", QStringLiteral("Vettori"), &FDB->Tvettori, RxSpeedButton1, "RxSpeedButton1",
                     QStringLiteral("Nuovo"), RxSpeedButton2, "RxSpeedButton2");
    tutto->addLayout(liste, 1);
    // Stored only once all five lists exist; until then dividiListe returns without doing
    // anything.
    m_rigaListe = liste;

    // VAT change.
    auto *gruppi = new QHBoxLayout;
    auto *iva = new QGroupBox(QStringLiteral("Variazione IVA (%)"), this);
    auto *gi = new QGridLayout(iva);
    gi->setHorizontalSpacing(4);
    CIva = campo(iva, "CIva");
    EIVA = campo(iva, "EIVA");
    ccateg = scelta(iva, "ccateg");
    ctuttec = new QCheckBox(QStringLiteral("Tutte"), iva);
    ctuttec->setObjectName(QStringLiteral("ctuttec"));
    besegui = bottone(iva, "besegui", QStringLiteral("Esegui"));
    gi->addWidget(new QLabel(QStringLiteral("DAL"), iva), 0, 0);
    gi->addWidget(CIva, 0, 1);
    gi->addWidget(new QLabel(QStringLiteral("AL"), iva), 0, 2);
    gi->addWidget(EIVA, 0, 3);
    gi->addWidget(new QLabel(QStringLiteral("Categoria"), iva), 1, 0);
    gi->addWidget(ccateg, 1, 1, 1, 2);
    gi->addWidget(ctuttec, 1, 3);
    gi->addWidget(besegui, 2, 3);
    gruppi->addWidget(iva);

    // Variation.
    auto *var = new QGroupBox(QStringLiteral("Variazioni"), this);
    auto *gv = new QGridLayout(var);
    gv->setHorizontalSpacing(4);
    EVar = campo(var, "EVar");
    auto radio = [var](const char *nome, const QString &testo) {
        auto *r = new QRadioButton(testo, var);
        r->setObjectName(QLatin1String(nome));
        return r;
    };
    c1 = radio("c1", QStringLiteral("Prezzo di Acquisto"));
    c2 = radio("c2", QStringLiteral("Sconto Vendita"));
    c3 = radio("c3", QStringLiteral("Provvigione Articolo"));
    c4 = radio("c4", QStringLiteral("Ricarico Listino1"));
    c5 = radio("c5", QStringLiteral("Ricarico Listino2"));
    c6 = radio("c6", QStringLiteral("Ricarico Listino3"));
    rr1 = radio("rr1", QStringLiteral("Assoluta"));
    rr2 = radio("rr2", QStringLiteral("Relativa"));
    // All eight radio buttons share one parent, where Qt would let only one of them be checked.
    // Two button groups keep "what to change" and "absolute or relative" as independent choices.
    auto *cosa = new QButtonGroup(var);
    for (QRadioButton *r : {c1, c2, c3, c4, c5, c6})
        cosa->addButton(r);
    auto *come = new QButtonGroup(var);
    come->addButton(rr1);
    come->addButton(rr2);
    CFornitore = scelta(var, "CFornitore");
    tuttif = new QCheckBox(QStringLiteral("Tutti"), var);
    tuttif->setObjectName(QStringLiteral("tuttif"));
    ccategoria = scelta(var, "ccategoria");
    tuttic = new QCheckBox(QStringLiteral("Tutte"), var);
    tuttic->setObjectName(QStringLiteral("tuttic"));
    Bvariazioni = bottone(var, "Bvariazioni", QStringLiteral("Esegui"));
    gv->addWidget(new QLabel(QStringLiteral("del (%)"), var), 0, 0);
    gv->addWidget(EVar, 0, 1);
    int r = 1;
    for (QRadioButton *b : {c1, c2, c3, c4, c5, c6})
        gv->addWidget(b, r++, 0, 1, 2);
    gv->addWidget(rr1, 1, 2);
    gv->addWidget(rr2, 2, 2);
    SceltaInGriglia(gv, 3, 2, QStringLiteral("Fornitore"), CFornitore, tuttif);
    SceltaInGriglia(gv, 4, 2, QStringLiteral("Categoria"), ccategoria, tuttic);
    gv->addWidget(Bvariazioni, 6, 4);
    gruppi->addWidget(var, 1);
    tutto->addLayout(gruppi);

    c1->setChecked(true);
    rr2->setChecked(true);
    for (QCheckBox *b : {ctuttec, tuttif, tuttic})
        b->setChecked(true);
    // setChecked does not emit clicked, and the connections are made further down, so the handlers
    // are called by hand to bring the enabled states into line with the initial checks.
    ctuttecClick();
    tuttifClick();
    tutticClick();
    c1Click();

    connect(BUscita, &QPushButton::clicked, this, &TFAltri::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
    connect(SpeedButton5, &QPushButton::clicked, this, &TFAltri::SpeedButton5Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &TFAltri::SpeedButton6Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFAltri::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFAltri::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFAltri::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TFAltri::SpeedButton4Click);
    connect(rcausale, &QPushButton::clicked, this, &TFAltri::rcausaleClick);
    connect(dc, &QPushButton::clicked, this, &TFAltri::dcClick);
    connect(RxSpeedButton1, &QPushButton::clicked, this, &TFAltri::RxSpeedButton1Click);
    connect(RxSpeedButton2, &QPushButton::clicked, this, &TFAltri::RxSpeedButton2Click);
    connect(besegui, &QPushButton::clicked, this, &TFAltri::BEseguiClick);
    connect(Bvariazioni, &QPushButton::clicked, this, &TFAltri::bvariazioniClick);
    for (QLineEdit *e : {EVar, CIva, EIVA})
        connect(e, &QLineEdit::textChanged, this, &TFAltri::EIVAChange);
    connect(tuttic, &QCheckBox::clicked, this, &TFAltri::tutticClick);
    connect(tuttif, &QCheckBox::clicked, this, &TFAltri::tuttifClick);
    connect(ctuttec, &QCheckBox::clicked, this, &TFAltri::ctuttecClick);
    for (QRadioButton *b : {c1, c2, c3, c4, c5, c6})
        connect(b, &QRadioButton::clicked, this, &TFAltri::c1Click);
}

TFAltri::~TFAltri()
{
    if (FAltri == this)
        FAltri = nullptr;
}

// FormClose normally runs twice, once from BUscitaClick or reject and again here, so it must stay
// harmless when repeated.
int TFAltri::exec()
{
    FormActivate();
    const int esito = QDialog::exec();
    FormClose();
    return esito;
}

// Prepares each showing. Only the two VAT fields are emptied; the variation field, the radio
// buttons and the check boxes keep their last state.
void TFAltri::FormActivate()
{
    CIva->clear();
    EIVA->clear();
    try {
        // Tables already open are left as they are. The try surrounds the whole loop, so the first
        // table that fails to open also stops the ones after it, yet the choosers and widths below
        // are still set up.
        for (db::Table *t :
             {&FDB->TMerce, &FDB->TCategorie, &FDB->TPagamento, &FDB->TOggetto, &FDB->Tvettori})
            if (!t->active())
                t->open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    caricaScelte();
    dividiListe();
}

void TFAltri::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    dividiListe();
}

// Shares the dialog's width among the five lists by what their texts need. It must be called again
// whenever the width or the texts change, as resizeEvent, FormActivate, nuovaVoce and eliminaVoce
// do.
void TFAltri::dividiListe()
{
    plat::DBGrid *griglie[] = {GMerci, GCategorie, GPagamenti, GCausali, GVettori};
    // Slots fill in order, so a box in the last one means that all five are there.
    if (!m_rigaListe || !m_liste[4])
        return;
    // Each text is measured twice, in the grid's own font and at the smallest size the delegate
    // goes down to, giving a comfortable width and a tighter one.
    QFont piccolo = GMerci->font();
    piccolo.setPointSizeF(plat::WholeFigureDelegate::SmallestPoints);
    const QFontMetricsF fm(GMerci->font()), fmPiccolo(piccolo);
    std::vector<plat::ColumnNeed> needs;
    for (int i = 0; i < 5; ++i) {
        plat::DBGrid *g = griglie[i];
        QWidget *box = m_liste[i];
        // What a list takes beside its texts: the box's frame and margins, the grid's frame, row
        // marks and scroll bar, and a cell's margins.
        const QMargins m = box->layout()->contentsMargins();
        const int contorno = box->width() - box->contentsRect().width() + m.left() + m.right() +
                             2 * g->frameWidth() + g->verticalHeader()->width() +
                             g->verticalScrollBar()->sizeHint().width() + plat::cellMargins(g);
        plat::ColumnNeed k;
        k.name = true;
        // The floor keeps both the box's own minimum and the column caption in view, whichever
        // needs more.
        k.floor = std::max(box->minimumSizeHint().width(),
                           contorno + g->horizontalHeader()->fontMetrics().horizontalAdvance(
                                          g->model()->headerData(0, Qt::Horizontal).toString()));
        double largo = 0, stretto = 0;
        // Every row is measured, so the cost grows with the length of the list. An empty list
        // leaves both widths at 0 and asks only for its surroundings.
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            const QString t = g->cellText(r, 0);
            largo = std::max(largo, fm.horizontalAdvance(t));
            stretto = std::max(stretto, fmPiccolo.horizontalAdvance(t));
        }
        // whole is the width at the smallest font, need the width at the normal one. With 60
        // pixels of surroundings and a longest text of 90.2 small and 120.4 normal, they become
        // 151 and 181; rounding up avoids cutting the last pixel.
        k.whole = contorno + int(std::ceil(stretto));
        k.need = contorno + int(std::ceil(largo));
        needs.push_back(k);
    }
    const QMargins fuori = layout()->contentsMargins();
    // Five lists have four gaps between them. At a width of 800 with no outer margins and a
    // spacing of 6, 776 pixels are left to share.
    const int spazio = width() - fuori.left() - fuori.right() - 4 * m_rigaListe->spacing();
    const std::vector<int> larghe = plat::ShareColumnWidths(needs, spazio);
    for (int i = 0; i < 5; ++i) {
        // The minimum is capped by the share: with a floor of 110 but a share of 90, both limits
        // become 90. Without the cap the minimum could exceed the maximum set on the next line.
        m_liste[i]->setMinimumWidth(std::min(larghe[size_t(i)], needs[size_t(i)].floor));
        m_liste[i]->setMaximumWidth(larghe[size_t(i)]);
    }
}

void TFAltri::FormClose()
{
    // Only the dialog's own table is closed; the five list tables belong to FDB and stay open.
    TArticoli.close();
}

void TFAltri::BUscitaClick()
{
    FormClose();
    accept();
}

void TFAltri::reject()
{
    // QDialog sends both Esc and the window's close button here, so the articles table is closed
    // on these ways out as well.
    FormClose();
    QDialog::reject();
}

// The choosers list categories and suppliers by name; their values are the row's number.
void TFAltri::caricaScelte()
{
    // Each chooser with its table and the key stored as item data. That key is what the bulk
    // changes later compare with NUMCAT or NUMFOR, so the user sees names while the filters work
    // on numbers.
    const std::tuple<QComboBox *, const char *, const char *> scelte[] = {
        {ccateg, "CATEGOR", "NUMREG"}, {ccategoria, "CATEGOR", "NUMREG"}, {CFornitore, "FORNITOR", "CODICE"}};
    for (const auto &[combo, tabella, chiave] : scelte) {
        // The choice is remembered by key and not by position, because a new or deleted category
        // shifts the rows.
        const QVariant prima = combo->currentData();
        combo->clear();
        // The try is inside the loop, so a table that fails to open does not keep the other
        // choosers from being filled.
        try {
            // A separate table object does the walk, which leaves the cursor of the FDB table
            // shown in the grid where the user put it.
            db::Table t(&FDB->Database, QLatin1String(tabella), QStringLiteral("NOME"));
            t.open();
            for (t.first(); !t.eof(); t.next())
                combo->addItem(t.fieldByName(QStringLiteral("NOME")).asString(),
                               t.fieldByName(QLatin1String(chiave)).asString());
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
        }
        // findData returns -1 when the remembered key is gone, which leaves nothing selected;
        // sceltaMancante then asks for a choice instead of another row being used silently.
        combo->setCurrentIndex(prima.isValid() ? combo->findData(prima) : -1);
    }
}

// ---- Lists --------------------------------------------------------------------------------

void TFAltri::nuovaVoce(db::Table &tabella, const QString &titolo, const QString &richiesta)
{
    // Cancelling the input leaves before any table is touched.
    QString voce;
    if (!plat::dialogs().input(titolo, richiesta, voce))
        return;
    try {
        if (!tabella.active())
            tabella.open();
        db::Transaction salva(FDB->Database, QStringLiteral("voce \"%1\"").arg(voce));
        // The presence of a NOME field marks the category table; the other lists have just a
        // description and need no number.
        const bool categoria = tabella.hasField(QStringLiteral("NOME"));
        // The number is drawn inside the transaction, so the counter and the row that uses it are
        // committed together. It is stored in NUMREG, the key the category choosers carry.
        const int numero = categoria ? NextCounter(FDB->Database, QStringLiteral("CATEGORIE"), 1) : 0;
        tabella.append();
        if (categoria) {
            tabella.fieldByName(QStringLiteral("NOME")).setString(voce);
            tabella.fieldByName(QStringLiteral("NUMREG")).setInteger(numero);
        } else {
            tabella.fieldByName(QStringLiteral("DESCRIZION")).setString(voce);
        }
        tabella.post();
        salva.commit();
        if (categoria)
            caricaScelte();
        // The new text may be the longest of its list, so the widths are worked out again.
        dividiListe();
    } catch (const db::DbError &e) {
        // A failure between append and post leaves the table in Insert state, and the half-made
        // row has to be cancelled before the table is used again. By this point salva has already
        // been destroyed by the unwinding.
        if (tabella.state() == db::Table::State::Insert)
            tabella.cancel();
        plat::dialogs().error(e.message());
    }
}

void TFAltri::eliminaVoce(db::Table &tabella, const QString &domanda)
{
    try {
        // Without a current row there is nothing to delete, so the user is not even asked.
        if (!tabella.active() || tabella.isEmpty() || (tabella.eof() && tabella.bof()))
            return;
        // The question comes before the transaction starts, so none is held open while the user
        // decides. No is the answer offered by default.
        if (!plat::dialogs().confirm(domanda, plat::Answer::No))
            return;
        db::Transaction salva(FDB->Database, QStringLiteral("eliminazione di una voce"));
        // Deletes the table's current record, so nothing may move the cursor between the question
        // and this line.
        tabella.deleteRecord();
        salva.commit();
        if (tabella.hasField(QStringLiteral("NOME")))
            caricaScelte();
        dividiListe();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFAltri::SpeedButton5Click()
{
    nuovaVoce(FDB->TMerce, QStringLiteral("Nuovo Aspetto Merce"), QStringLiteral("Inserisci la voce"));
}

void TFAltri::SpeedButton6Click()
{
    eliminaVoce(FDB->TMerce, QStringLiteral("Eliminare il tipo merce selezionato?"));
}

void TFAltri::SpeedButton1Click()
{
    nuovaVoce(FDB->TCategorie, QStringLiteral("Nuova Categoria"), QStringLiteral("Inserisci nominativo"));
}

void TFAltri::SpeedButton2Click()
{
    eliminaVoce(FDB->TCategorie, QStringLiteral("Eliminare la Categoria selezionata?"));
}

void TFAltri::SpeedButton3Click()
{
    nuovaVoce(FDB->TPagamento, QStringLiteral("Nuovo Pagamento"), QStringLiteral("Inserisci la voce"));
}

void TFAltri::SpeedButton4Click()
{
    eliminaVoce(FDB->TPagamento, QStringLiteral("Eliminare il pagamento selezionato?"));
}

void TFAltri::rcausaleClick()
{
    nuovaVoce(FDB->TOggetto, QStringLiteral("Nuova Causale Vendita"), QStringLiteral("Inserisci la voce"));
}

void TFAltri::dcClick()
{
    eliminaVoce(FDB->TOggetto, QStringLiteral("Eliminare la Causale selezionata?"));
}

void TFAltri::RxSpeedButton1Click()
{
    nuovaVoce(FDB->Tvettori, QStringLiteral("Nuovo Vettore"), QStringLiteral("Inserisci il Nominativo"));
}

void TFAltri::RxSpeedButton2Click()
{
    eliminaVoce(FDB->Tvettori, QStringLiteral("Eliminare il Vettore selezionato?"));
}

// ---- Choosers -----------------------------------------------------------------------------

void TFAltri::EIVAChange()
{
    qint64 v = 0;
    // Text that is not a whole number empties the field. clear() emits textChanged again and
    // re-enters this slot, and the test for empty text ends that second call.
    if (!EIVA->text().isEmpty() && !LeggiIntero(EIVA->text(), v))
        EIVA->clear();
}

void TFAltri::tutticClick()
{
    ccategoria->setEnabled(!tuttic->isChecked());
}

void TFAltri::tuttifClick()
{
    CFornitore->setEnabled(!tuttif->isChecked());
}

void TFAltri::ctuttecClick()
{
    ccateg->setEnabled(!ctuttec->isChecked());
}

void TFAltri::c1Click()
{
    // A purchase price can only be varied in relative terms, as bvariazioniClick applies the
    // percentage to it without looking at rr1 and rr2. The absolute option is therefore disabled
    // and the relative one checked, and it stays checked when another item is chosen later.
    rr1->setEnabled(!c1->isChecked());
    if (!rr1->isEnabled())
        rr2->setChecked(true);
}

// Returns true when the caller must stop, after showing the message itself. An index of -1 means
// no row is chosen; with the "all" box ticked the chooser is ignored.
bool TFAltri::sceltaMancante(QCheckBox *tutti, QComboBox *scelta, const QString &messaggio)
{
    if (tutti->isChecked() || scelta->currentIndex() >= 0)
        return false;
    plat::dialogs().error(messaggio);
    return true;
}

// ---- Bulk changes -------------------------------------------------------------------------

void TFAltri::BEseguiClick()
{
    // -1 stands for a run that did not complete. It is replaced only after the commit, so 0 means
    // a successful run that matched no article.
    Modificati = -1;
    int dal = 0, al = 0;
    if (!aliquota(CIva->text(), dal) || !aliquota(EIVA->text(), al)) {
        plat::dialogs().error(
            QStringLiteral("Indicare l'aliquota da sostituire (DAL) e la nuova aliquota (AL) "
                           "come numeri interi da 0 a 99."));
        return;
    }
    if (sceltaMancante(ctuttec, ccateg, QStringLiteral("Scegliere la categoria oppure spuntare \"Tutte\".")))
        return;
    const plat::BusyCursor clessidra;
    // Disabled for the duration of the run; the catch block and the normal end each enable it
    // again.
    besegui->setEnabled(false);
    int modificati = 0;
    try {
        TArticoli.close();
        // Selects the articles at the old rate, narrowed to one category unless all are wanted.
        // With DAL 10 and AL 12, only articles whose IVA is 10 are collected.
        db::Filter filtro = db::Filter::eq(QStringLiteral("IVA"), dal);
        if (!ctuttec->isChecked())
            filtro = filtro && db::Filter::eq(QStringLiteral("NUMCAT"), ccateg->currentData().toString());
        TArticoli.open();
        TArticoli.setFilter(filtro);
        // Rows leave the view as they change: collect them first.
        std::vector<db::Bookmark> righe;
        // Articles with no rate at all are skipped, so with DAL 0 an empty IVA is not taken for a
        // rate of 0.
        for (TArticoli.first(); !TArticoli.eof(); TArticoli.next())
            if (!TArticoli.fieldByName(QStringLiteral("IVA")).isNull())
                righe.push_back(TArticoli.bookmark());
        // Dropped before writing, because posting the new rate would otherwise take each row out
        // of the filtered view while the loop is still working.
        TArticoli.clearFilter();
        // Every article changes or none.
        db::Transaction salva(FDB->Database, QStringLiteral("variazione dell'aliquota IVA"));
        for (db::Bookmark b : righe) {
            TArticoli.gotoBookmark(b);
            TArticoli.edit();
            TArticoli.fieldByName(QStringLiteral("IVA")).setInteger(al);
            TArticoli.post();
            ++modificati;
        }
        salva.commit();
        TArticoli.close();
    } catch (const db::DbError &e) {
        // An edit interrupted by the error is cancelled before the table is closed.
        if (TArticoli.active() && TArticoli.state() != db::Table::State::Browse)
            TArticoli.cancel();
        TArticoli.close();
        besegui->setEnabled(true);
        plat::dialogs().error(e.message());
        return;
    }
    Modificati = modificati;
    besegui->setEnabled(true);
    plat::dialogs().information(
        QStringLiteral("Variazione eseguita con successo!\rArticoli modificati: %1").arg(modificati));
}

void TFAltri::bvariazioniClick()
{
    // As in the VAT change, -1 remains unless the whole run is committed.
    Modificati = -1;
    if (sceltaMancante(tuttif, CFornitore,
                       QStringLiteral("Scegliere il fornitore oppure spuntare \"Tutti\".")) ||
        sceltaMancante(tuttic, ccategoria,
                       QStringLiteral("Scegliere la categoria oppure spuntare \"Tutte\".")))
        return;
    bool ok = false;
    double v = db::values::toNumber(EVar->text().trimmed(), &ok);
    if (!ok)
        v = 0;
    const bool relativa = rr2->isChecked();
    // The number of decimals for prices, read once so that the whole run rounds alike.
    const int D = DecDet;
    // New value of a percentage field. Relative scales the old one and rounds to 2 decimals, so 40
    // with a variation of 10 gives 44; absolute ignores the old one and gives 10.
    auto r = [&](double x) { return relativa ? Arrotonda(x * (1 + v * 0.01), 2) : v; };

    const plat::BusyCursor clessidra;
    Bvariazioni->setEnabled(false);
    try {
        if (!TArticoli.active())
            TArticoli.open();
        TArticoli.clearFilter();
        // With both boxes ticked no condition is added and all articles are taken; otherwise
        // supplier and category conditions are joined, and an article must meet both.
        db::Filter filtro;
        if (!tuttif->isChecked())
            filtro = db::Filter::eq(QStringLiteral("NUMFOR"), CFornitore->currentData().toString());
        if (!tuttic->isChecked())
            filtro = filtro && db::Filter::eq(QStringLiteral("NUMCAT"), ccategoria->currentData().toString());
        TArticoli.setFilter(filtro);

        // Every new value is worked out and checked against its column before any is written, so a
        // value that cannot be stored leaves every article as it was.
        std::vector<Modifica> modifiche;
        for (TArticoli.first(); !TArticoli.eof(); TArticoli.next()) {
            // Reads from the current row, which is not edited during this pass, so each formula
            // below starts from the stored values.
            auto f = [this](const QString &c) { return TArticoli.fieldByName(c).asFloat(); };
            Modifica m{TArticoli.bookmark(), TArticoli.fieldByName(QStringLiteral("CODICE")).asString(), {}};
            // Queues the two prices of list k. A net cost of 80 with a markup of 25 gives PREZZO
            // 100; if CHECKIVA is set and IVA is 22, PRZBASE becomes 122, otherwise it is 100 too.
            // VAT is applied to the unrounded p, and each result is rounded on its own.
            auto listino = [&](int k, double netto, double ricarico) {
                double p = netto * (1 + ricarico * 0.01);
                m.valori.emplace_back(QStringLiteral("PREZZO%1").arg(k), Arrotonda(p, D));
                if (TArticoli.fieldByName(QStringLiteral("CHECKIVA%1").arg(k)).asBoolean())
                    p = p * (1 + f(QStringLiteral("IVA")) * 0.01);
                m.valori.emplace_back(QStringLiteral("PRZBASE%1").arg(k), Arrotonda(p, D));
            };
            // The three markup columns follow no numbered pattern, unlike the price columns, so
            // they are looked up by list number minus one.
            const QString ricarichi[3] = {QStringLiteral("RICARICO"), QStringLiteral("RICARING"),
                                          QStringLiteral("RICARTRE")};
            if (c1->isChecked()) {
                const double p = f(QStringLiteral("PREZZOACQ"));
                // A new purchase price moves all three lists. With 2 decimals, 50 varied by 10
                // gives 55; a purchase discount of 20 leaves a net of 44, and a markup of 25 makes
                // the list price 55. The markups themselves are not changed.
                const double nuovo = Arrotonda(p + p * v * 0.01, D);
                m.valori.emplace_back(QStringLiteral("PREZZOACQ"), nuovo);
                const double netto = Arrotonda(nuovo * (1 - f(QStringLiteral("SCOACQ")) * 0.01), D);
                for (int k = 1; k <= 3; ++k)
                    listino(k, netto, f(ricarichi[k - 1]));
            } else if (c2->isChecked()) {
                // The resulting discount is checked for each article, and the first one out of
                // range ends the run. Nothing has been written by then, so clearing the filter and
                // enabling the button is all the clean-up needed.
                const double sconto = r(f(QStringLiteral("SCONTO")));
                // The article card's rule: no document could take the article then.
                if (const QString motivo = ScontoFuoriIntervallo(
                        sconto, QStringLiteral("lo \"Sconto Vendita %\" dell'articolo %1").arg(m.codice));
                    !motivo.isEmpty()) {
                    TArticoli.clearFilter();
                    Bvariazioni->setEnabled(true);
                    plat::dialogs().error(QStringLiteral("Variazione non eseguita: ") + DopoDuePunti(motivo) +
                                          QStringLiteral(" Nessun articolo è stato modificato."));
                    return;
                }
                m.valori.emplace_back(QStringLiteral("SCONTO"), sconto);
            } else if (c3->isChecked()) {
                m.valori.emplace_back(QStringLiteral("PROVVIGION"), r(f(QStringLiteral("PROVVIGION"))));
            } else {
                // c6 is the fallback, giving list 3.
                const int k = c4->isChecked() ? 1 : c5->isChecked() ? 2 : 3;
                const double netto =
                    f(QStringLiteral("PREZZOACQ")) * (1 - f(QStringLiteral("SCOACQ")) * 0.01);
                // The new markup is passed on to listino directly, because the row still holds the
                // old one. A stored 30 varied by 10 becomes 33 when relative and 10 when absolute.
                const double ricarico = r(f(ricarichi[k - 1]));
                m.valori.emplace_back(ricarichi[k - 1], ricarico);
                listino(k, netto, ricarico);
            }
            // The queued values are tested one by one against their columns, and the first that
            // does not fit stops the run, naming the article, the column and the value.
            for (const auto &[colonna, valore] : m.valori) {
                if (!entra(TArticoli.fieldByName(colonna).def(), valore)) {
                    TArticoli.clearFilter();
                    Bvariazioni->setEnabled(true);
                    plat::dialogs().error(
                        QStringLiteral(
                            "Variazione non eseguita: l'articolo %1 avrebbe %2 = %3, valore che la "
                            "colonna non può contenere. Nessun articolo è stato modificato.")
                            .arg(m.codice, colonna, TestoNumero(valore)));
                    return;
                }
            }
            modifiche.push_back(std::move(m));
        }
        TArticoli.clearFilter();
        // Opened only after all checks have passed, so the refusals above have nothing to roll
        // back.
        db::Transaction salva(FDB->Database, QStringLiteral("variazione dei prezzi"));
        // Each article is edited and posted once with all its columns, so its prices and markup
        // change together.
        for (const Modifica &m : modifiche) {
            TArticoli.gotoBookmark(m.riga);
            TArticoli.edit();
            for (const auto &[colonna, valore] : m.valori)
                TArticoli.fieldByName(colonna).setFloat(valore);
            TArticoli.post();
        }
        salva.commit();
        // Counts articles and not columns, including those whose new values equal the old ones.
        Modificati = int(modifiche.size());
    } catch (const db::DbError &e) {
        // The pending edit is cancelled first, then the filter is cleared; the table itself stays
        // open until FormClose or the next VAT change.
        if (TArticoli.active() && TArticoli.state() != db::Table::State::Browse)
            TArticoli.cancel();
        TArticoli.clearFilter();
        Bvariazioni->setEnabled(true);
        plat::dialogs().error(e.message());
        return;
    }
    Bvariazioni->setEnabled(true);
    plat::dialogs().information(
        QStringLiteral("Variazione eseguita con successo!\rArticoli modificati: %1").arg(Modificati));
}
