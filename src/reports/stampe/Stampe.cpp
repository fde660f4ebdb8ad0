/*
 * Runs the print menu: it builds the three panels, reads the choices off the widgets into plain
 * structures, and passes these to the functions that draw or export. Prints ask for a printer when
 * the configuration wants it, then go through anteprima with a lambda that draws the pages.
 * Exports ask for a file name first and then build their output. The address book needs its rows
 * opened in QTable by BCliForClick before printing or exporting, while the article lists are given
 * the database itself. The VAT registers are handed whole to stampaRegistroIva.
 */
#include "reports/stampe/Stampe.h"

#include "articles/Inventar.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ListReport.h"
#include "platform/ShellOpen.h"
#include "platform/Tasti.h"
#include "reports/stampe/Catalogo.h"
#include "reports/stampe/CatalogoWeb.h"
#include "reports/stampe/Listino.h"
#include "reports/stampe/Rubrica.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

// Null until an instance is stored here; the destructor clears it only when it still points to the
// dialog being destroyed.
TFStampe *FStampe = nullptr;

namespace {

// Gives the box an object name for lookup; placing it in a layout is left to the caller.
QCheckBox *casella(QWidget *parent, const char *name, const QString &text, bool checked)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(checked);
    return c;
}

// A radio group: a titled box of buttons, the first one chosen.
QButtonGroup *gruppo(QWidget *parent, const char *name, const QString &title, const QStringList &items,
                     int columns = 1)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    auto *grid = new QGridLayout(box);
    auto *g = new QButtonGroup(box);
    g->setObjectName(QLatin1String(name));
    // Rounds the rows up and fills column by column: four items in two columns give (4 + 1) / 2 =
    // 2 rows, so item 2 lands in row 0 of column 1. Three items in three columns give 5 / 3 = 1
    // row.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        // The id is the position in `items`. The handlers compare it with fixed numbers or cast it
        // to an enum, so reordering the captions of a group changes what its choices mean.
        g->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    // `items` must hold at least one entry, or button(0) is null.
    g->button(0)->setChecked(true);
    return g;
}

// Relies on gruppo having made the box the parent of the group. For a group created directly on a
// panel, such as the one of r1 and r2, it would return the whole panel.
QGroupBox *riquadro(QButtonGroup *g)
{
    return qobject_cast<QGroupBox *>(g->parent());
}

// A box that does not exist counts as off, so optional configuration boxes can be passed without a
// test.
bool acceso(const QCheckBox *c)
{
    return c && c->isChecked();
}

} // namespace

TFStampe::TFStampe(db::Database *db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FStampe"));
    setWindowTitle(QStringLiteral("Stampe"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(750, 567);
    // These only receive their database here. tfornitori is opened by caricaElenco and QTable by
    // ApriRubrica, so the database must outlive the dialog's use of them.
    tfornitori.setDatabase(db);
    QQuery.setDatabase(db);
    QTable.setDatabase(db);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout *barra = nullptr;
    QLabel *striscia = headerStrip(this, barra);
    barra->addWidget(titleLabel(QStringLiteral("STAMPE"), striscia));
    barra->addStretch();
    BUscita = toolButton(striscia, "BUscita", QStringLiteral("Uscita"));
    barra->addWidget(BUscita);
    main->addWidget(striscia);
    auto *corpo = new QHBoxLayout;
    corpo->setContentsMargins(6, 6, 6, 6);
    main->addLayout(corpo, 1);

    // Customers and suppliers.
    auto *pcf = new QGroupBox(QStringLiteral("Clienti/Fornitori"), this);
    pcf->setObjectName(QStringLiteral("PCliFor"));
    auto *vcf = new QVBoxLayout(pcf);
    radioclifor = gruppo(pcf, "radioclifor", QStringLiteral("Stampa "),
                         {QStringLiteral("Rubrica Clienti"), QStringLiteral("Rubrica Fornitori")});
    vcf->addWidget(riquadro(radioclifor));
    f1 = casella(pcf, "f1", QStringLiteral("Ragione Sociale"), true);
    // Locked on and never read by sceltaRubrica: it only shows that the name column is part of the
    // list.
    f1->setEnabled(false);
    f2 = casella(pcf, "f2", QStringLiteral("Indirizzo"), true);
    f3 = casella(pcf, "f3", QStringLiteral("Cap - Città"), true);
    f4 = casella(pcf, "f4", QStringLiteral("Telefono/Cellulare/Fax"), true);
    f5 = casella(pcf, "f5", QStringLiteral("E-Mail"), false);
    f6 = casella(pcf, "f6", QStringLiteral("Partita Iva"), false);
    f7 = casella(pcf, "f7", QStringLiteral("Tipo Pagamento"), false);
    f8 = casella(pcf, "f8", QStringLiteral("Banca/ABI/CAB"), false);
    for (QCheckBox *c : {f1, f2, f3, f4, f5, f7, f8, f6})
        vcf->addWidget(c);
    b2or = gruppo(pcf, "b2or", QStringLiteral("Orientamento"), {QStringLiteral("Verticale"), QStringLiteral("Orizzontale")});
    cford = gruppo(pcf, "cford", QStringLiteral("Ordina per"), {QStringLiteral("Rag. Soc."), QStringLiteral("Città")});
    vcf->addWidget(riquadro(b2or));
    vcf->addWidget(riquadro(cford));
    auto *bcf = new QHBoxLayout;
    RxSpeedButton1 = toolButton(pcf, "RxSpeedButton1", QStringLiteral("Stampa"));
    RxSpeedButton3 = toolButton(pcf, "RxSpeedButton3", QStringLiteral("Esporta"));
    RxSpeedButton3->setToolTip(QStringLiteral("Esporta l'archivio in un file Excel"));
    bcf->addWidget(RxSpeedButton1);
    bcf->addWidget(RxSpeedButton3);
    vcf->addLayout(bcf);
    vcf->addStretch();
    corpo->addWidget(pcf);

    // VAT registers.
    auto *piva = new QGroupBox(QStringLiteral("Registri IVA"), this);
    piva->setObjectName(QStringLiteral("PRegistri"));
    auto *viva = new QVBoxLayout(piva);
    // sceltaRegistro casts these ids to SceltaRegistro::Registro, so the captions must keep the
    // order of that enum.
    racqvnd = gruppo(piva, "racqvnd", QStringLiteral("Stampa "),
                     {QStringLiteral("Acquisti"), QStringLiteral("Fatture"), QStringLiteral("Ricevute Fiscali")});
    viva->addWidget(riquadro(racqvnd));
    a1 = casella(piva, "a1", QStringLiteral("Ragione Sociale"), true);
    a2 = casella(piva, "a2", QStringLiteral("Partita Iva"), true);
    a3 = casella(piva, "a3", QStringLiteral("Numero/Data"), true);
    a4 = casella(piva, "a4", QStringLiteral("Tipo Documento"), true);
    a5 = casella(piva, "a5", QStringLiteral("Riepiloghi Iva"), true);
    a6 = casella(piva, "a6", QStringLiteral("Totale"), true);
    IncNaR = casella(piva, "IncNaR", QStringLiteral("Includi N.A./Resi"), false);
    for (QCheckBox *c : {a1, a2, a3, a4, a5, a6, IncNaR})
        viva->addWidget(c);
    auto *rdal = new QHBoxLayout;
    rdal->addWidget(new QLabel(QStringLiteral("Dal"), piva));
    dei = new QLineEdit(piva);
    dei->setObjectName(QStringLiteral("dei"));
    plat::FormaData(dei);
    rdal->addWidget(dei);
    viva->addLayout(rdal);
    b3or = gruppo(piva, "b3or", QStringLiteral("Orientamento"), {QStringLiteral("Verticale"), QStringLiteral("Orizzontale")});
    viva->addWidget(riquadro(b3or));
    auto *biva = new QHBoxLayout;
    RxSpeedButton2 = toolButton(piva, "RxSpeedButton2", QStringLiteral("Stampa"));
    RxSpeedButton4 = toolButton(piva, "RxSpeedButton4", QStringLiteral("Esporta"));
    biva->addWidget(RxSpeedButton2);
    biva->addWidget(RxSpeedButton4);
    viva->addLayout(biva);
    viva->addStretch();
    corpo->addWidget(piva);

    // Articles.
    auto *part = new QGroupBox(QStringLiteral("Archivio Articoli"), this);
    part->setObjectName(QStringLiteral("PArticoli"));
    auto *vart = new QVBoxLayout(part);
    // The ids are cast to SceltaArticoli::Ordine: "Fornitore" is item 2 here and value 2 there. A
    // new order has to be added at the same position in both.
    ArtOrd = gruppo(part, "ArtOrd", QStringLiteral("Ordina per"),
                    {QStringLiteral("Descrizione"), QStringLiteral("Codice"), QStringLiteral("Fornitore"),
                     QStringLiteral("Categoria")},
                    2);
    vart->addWidget(riquadro(ArtOrd));
    PCatFor = new QFrame(part);
    PCatFor->setObjectName(QStringLiteral("PCatFor"));
    auto *vcat = new QVBoxLayout(PCatFor);
    vcat->setContentsMargins(0, 0, 0, 0);
    dbfornitori = new QComboBox(PCatFor);
    dbfornitori->setObjectName(QStringLiteral("dbfornitori"));
    dbfornitori->setEnabled(false);
    ctuttif = casella(PCatFor, "ctuttif", QStringLiteral("Tutti i fornitori"), true);
    ctuttif->setEnabled(false);
    vcat->addWidget(dbfornitori);
    vcat->addWidget(ctuttif);
    // The initial order, by description, needs no supplier or category, so the frame waits hidden
    // and its combo empty until ArtOrdClick shows and fills it.
    PCatFor->hide();
    vart->addWidget(PCatFor);
    auto *colonne = new QGridLayout;
    c2 = casella(part, "c2", QStringLiteral("Descrizione"), true);
    // Locked like f1; sceltaArticoli does not read it.
    c2->setEnabled(false);
    c3 = casella(part, "c3", QStringLiteral("Unità di misura"), true);
    c4 = casella(part, "c4", QStringLiteral("Prezzo Acquisto"), false);
    c7 = casella(part, "c7", QStringLiteral("IVA"), false);
    c8 = casella(part, "c8", QStringLiteral("Sconto"), false);
    c10 = casella(part, "c10", QStringLiteral("Reparto"), false);
    c9 = casella(part, "c9", QString(), false);
    auto *l9 = new QLabel(QStringLiteral("Prezzi\nIvati e\nScontati"), part);
    l9->setObjectName(QStringLiteral("lc9"));
    l9->setBuddy(c9); // the box's caption: its letter ticks the box
    colonne->addWidget(c2, 0, 0);
    colonne->addWidget(c3, 1, 0);
    colonne->addWidget(c4, 2, 0);
    colonne->addWidget(c7, 0, 1);
    colonne->addWidget(c8, 1, 1);
    colonne->addWidget(c10, 2, 1);
    auto *r9 = new QHBoxLayout;
    r9->addWidget(c9);
    r9->addWidget(l9);
    colonne->addLayout(r9, 0, 2, 3, 1);
    vart->addLayout(colonne);
    auto *codici = new QHBoxLayout;
    // Radio buttons with the same parent exclude one another by default. The two explicit groups
    // keep the code choice (r1, r2) apart from the price list choice (ll1 to ll3), so that one of
    // each can be on.
    auto *gcod = new QButtonGroup(part);
    r1 = new QRadioButton(QStringLiteral("Codice"), part);
    r1->setObjectName(QStringLiteral("r1"));
    r2 = new QRadioButton(QStringLiteral("Barcode"), part);
    r2->setObjectName(QStringLiteral("r2"));
    gcod->addButton(r1);
    gcod->addButton(r2);
    r1->setChecked(true);
    codici->addWidget(r1);
    codici->addWidget(r2);
    vart->addLayout(codici);
    auto *listini = new QHBoxLayout;
    auto *glis = new QButtonGroup(part);
    ll1 = new QRadioButton(QStringLiteral("Listino1"), part);
    ll2 = new QRadioButton(QStringLiteral("Listino2"), part);
    ll3 = new QRadioButton(QStringLiteral("Listino3"), part);
    int n = 1;
    for (QRadioButton *r : {ll1, ll2, ll3}) {
        r->setObjectName(QStringLiteral("ll%1").arg(n++));
        glis->addButton(r);
        listini->addWidget(r);
    }
    ll1->setChecked(true);
    vart->addLayout(listini);
    bor = gruppo(part, "bor", QStringLiteral("Orientamento"), {QStringLiteral("Verticale"), QStringLiteral("Orizzontale")});
    vart->addWidget(riquadro(bor));
    // The ids 0, 1 and 2 are tested as bare numbers in ccatalogoClick, BAsricoliClick and
    // besportaClick; all three depend on this order.
    ccatalogo = gruppo(part, "ccatalogo", QStringLiteral("Catalogo Fotografico "),
                       {QStringLiteral("Nessuno"), QStringLiteral("Stampa"), QStringLiteral("Web")}, 3);
    vart->addWidget(riquadro(ccatalogo));
    auto *bart = new QHBoxLayout;
    b1 = toolButton(part, "b1", QStringLiteral("Esporta"));
    b1->setToolTip(QStringLiteral("Esporta gli articoli in un file "));
    b2 = toolButton(part, "b2", QStringLiteral("Stampa"));
    bart->addWidget(b1);
    bart->addWidget(b2);
    vart->addLayout(bart);
    vart->addStretch();
    corpo->addWidget(part);

    // Print and export share one handler for each panel, told apart by the argument: 0 prints, any
    // other value exports.
    connect(RxSpeedButton1, &QToolButton::clicked, this, [this] { BCliForClick(0); });
    connect(RxSpeedButton3, &QToolButton::clicked, this, [this] { BCliForClick(1); });
    connect(RxSpeedButton2, &QToolButton::clicked, this, [this] { RxSpeedButton2Click(0); });
    connect(RxSpeedButton4, &QToolButton::clicked, this, [this] { RxSpeedButton2Click(1); });
    connect(b2, &QToolButton::clicked, this, &TFStampe::BAsricoliClick);
    connect(b1, &QToolButton::clicked, this, &TFStampe::besportaClick);
    connect(BUscita, &QToolButton::clicked, this, &TFStampe::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
    // The connected signals are clicked and idClicked, which setChecked does not emit. Code that
    // changes a button itself must therefore call the handler too if the dependent widgets are to
    // follow.
    connect(ArtOrd, &QButtonGroup::idClicked, this, &TFStampe::ArtOrdClick);
    connect(ctuttif, &QCheckBox::clicked, this, &TFStampe::ctuttifClick);
    connect(c9, &QCheckBox::clicked, this, &TFStampe::c9Click);
    connect(racqvnd, &QButtonGroup::idClicked, this, &TFStampe::racqvndClick);
    connect(ccatalogo, &QButtonGroup::idClicked, this, &TFStampe::ccatalogoClick);
}

TFStampe::~TFStampe()
{
    if (FStampe == this)
        FStampe = nullptr;
}

void TFStampe::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Once per showing: the dialogs the menu opens itself never reset what was chosen.
    if (!event->spontaneous())
        FormActivate();
}

// Matches the frame to the order still selected from an earlier showing, without reloading the
// combo. The start date goes back to the first of January of the current year each time, so a date
// typed in an earlier showing is not kept.
void TFStampe::FormActivate()
{
    const int ordine = ArtOrd->checkedId();
    PCatFor->setVisible(ordine == SceltaArticoli::Fornitore || ordine == SceltaArticoli::Categoria);
    dei->setText(QStringLiteral("01/01/") + QString::number(plat::Clock::today().year()));
}

// Refills the combo from one table in NOME order. The table is closed before it is pointed at
// another name and index, and afterwards stays open on its first row until the next load or
// BUscitaClick.
void TFStampe::caricaElenco(const QString &tabella, const QString &chiave)
{
    tfornitori.close();
    tfornitori.setTableName(tabella);
    tfornitori.setIndexName(QStringLiteral("NOME"));
    tfornitori.setReadOnly(true);
    tfornitori.open();
    dbfornitori->clear();
    for (tfornitori.first(); !tfornitori.eof(); tfornitori.next())
        dbfornitori->addItem(tfornitori.fieldByName(QStringLiteral("NOME")).asString(),
                             TestoChiave(tfornitori, chiave));
    tfornitori.first();
}

// Picking a grouped order starts again from "all" and reloads the combo, so a supplier chosen
// earlier is never taken for a category. This also happens when the order already selected is
// clicked again. The other orders leave the tick as it is, which is harmless because unoSolo()
// tests the order as well.
void TFStampe::ArtOrdClick()
{
    const int ordine = ArtOrd->checkedId();
    if (ordine == SceltaArticoli::Fornitore || ordine == SceltaArticoli::Categoria) {
        const bool fornitori = ordine == SceltaArticoli::Fornitore;
        PCatFor->show();
        ctuttif->setText(fornitori ? QStringLiteral("Tutti i Fornitori") : QStringLiteral("Tutti le Categorie"));
        ctuttif->setEnabled(true);
        ctuttif->setChecked(true);
        // setChecked alone would not run this handler, and the combo could stay enabled beside a
        // ticked "all" box.
        ctuttifClick();
        // Suppliers are keyed by CODICE, categories by NUMREG; the key column must change together
        // with the table.
        caricaElenco(fornitori ? QStringLiteral("FORNITOR") : QStringLiteral("CATEGOR"),
                     fornitori ? QStringLiteral("CODICE") : QStringLiteral("NUMREG"));
    } else {
        PCatFor->hide();
        ctuttif->setEnabled(false);
        dbfornitori->setEnabled(false);
    }
}

void TFStampe::ctuttifClick()
{
    dbfornitori->setEnabled(!ctuttif->isChecked());
}

// Prices with VAT and discount included exclude the separate VAT and discount columns: both are
// cleared and locked. Unticking unlocks them but does not bring back their earlier ticks.
void TFStampe::c9Click()
{
    if (c9->isChecked()) {
        c7->setChecked(false);
        c8->setChecked(false);
    }
    c7->setEnabled(!c9->isChecked());
    c8->setEnabled(!c9->isChecked());
}

// The fiscal receipts register has neither option, so both boxes are cleared as well as disabled:
// sceltaRegistro reads the tick even of a disabled box. Going back to another register enables
// them again, still unticked.
void TFStampe::racqvndClick()
{
    const bool ricevute = racqvnd->checkedId() == SceltaRegistro::RicevuteFiscali;
    IncNaR->setEnabled(!ricevute);
    a4->setEnabled(!ricevute);
    if (ricevute) {
        IncNaR->setChecked(false);
        a4->setChecked(false);
    }
}

// Leaves active only the buttons that have a job: both for choice 0, print alone for 1, export
// alone for 2. The two click handlers rely on this, as each tests for just one of the catalogue
// choices.
void TFStampe::ccatalogoClick()
{
    const int scelta = ccatalogo->checkedId();
    b1->setEnabled(scelta == 0 || scelta == 2);
    b2->setEnabled(scelta == 0 || scelta == 1);
}

// Reads the widgets afresh at each call. BCliForClick uses one reading to open the rows, and the
// print or export that follows takes another to lay them out, so the two must agree on customers
// or suppliers.
SceltaRubrica TFStampe::sceltaRubrica() const
{
    SceltaRubrica s;
    s.fornitori = radioclifor->checkedId() == 1;
    s.perCitta = cford->checkedId() == 1;
    s.indirizzo = f2->isChecked();
    s.citta = f3->isChecked();
    s.telefoni = f4->isChecked();
    s.email = f5->isChecked();
    s.piva = f6->isChecked();
    s.pagamento = f7->isChecked();
    s.banca = f8->isChecked();
    s.orizzontale = b2or->checkedId() == 1;
    return s;
}

SceltaArticoli TFStampe::sceltaArticoli() const
{
    SceltaArticoli s;
    // checkedId() is -1 when no button is checked; max turns that into 0, the order by
    // description, instead of an invalid enum value.
    s.ordine = SceltaArticoli::Ordine(std::max(0, ArtOrd->checkedId()));
    s.tutti = ctuttif->isChecked();
    // The key and name are filled only when a single supplier or category is wanted; otherwise
    // they stay empty, even if the combo has a current item. An empty combo also gives an empty
    // key.
    if (s.unoSolo()) {
        s.scelto = dbfornitori->currentData().toString();
        s.nomeScelto = dbfornitori->currentText();
    }
    s.um = c3->isChecked();
    s.acquisto = c4->isChecked();
    s.iva = c7->isChecked();
    s.sconto = c8->isChecked();
    s.ivati = c9->isChecked();
    s.reparto = c10->isChecked();
    s.barcode = r2->isChecked();
    s.listino = ll3->isChecked() ? 3 : ll2->isChecked() ? 2 : 1;
    s.orizzontale = bor->checkedId() == 1;
    return s;
}

SceltaRegistro TFStampe::sceltaRegistro() const
{
    SceltaRegistro s;
    // As with the article order, no checked button falls back to the first register.
    s.registro = SceltaRegistro::Registro(std::max(0, racqvnd->checkedId()));
    s.ragioneSociale = a1->isChecked();
    s.partitaIva = a2->isChecked();
    s.numeroData = a3->isChecked();
    s.tipoDocumento = a4->isChecked();
    s.riepiloghiIva = a5->isChecked();
    s.totale = a6->isChecked();
    s.includiNaR = IncNaR->isChecked();
    // The date travels as the text in the field; nothing is parsed or checked at this point.
    s.dal = dei->text();
    s.orizzontale = b3or->checkedId() == 1;
    return s;
}

// Has three outcomes: true without a destination when the option is off or no configuration is
// loaded, true with one when the user has chosen, and false on cancel. Callers must stop only on
// false, not on an empty destination.
bool TFStampe::sceltaStampante(std::optional<plat::PrintDestination> &destinazione)
{
    destinazione.reset();
    if (!FConfig || !acceso(FConfig->cstampante))
        return true;
    destinazione = SceltaStampante();
    return destinazione.has_value();
}

// `pagine` draws the report on the canvas it receives and returns the number of pages. The
// orientation is set before the preview opens.
void TFStampe::anteprima(const QString &titolo, bool orizzontale,
                         const std::function<int(plat::Canvas &)> &pagine,
                         const std::optional<plat::PrintDestination> &destinazione)
{
    plat::ListReport report(titolo, pagine);
    report.setLandscape(orizzontale);
    report.previewOn(this, destinazione);
}

// Opens the rows once for both branches, since PrintRubrica and ExportRubrica read QTable without
// opening it. If opening fails, the error is shown and neither runs.
void TFStampe::BCliForClick(int tag)
{
    try {
        // Lives only inside the try block, so the busy cursor is gone before an error box, printer
        // dialog or file dialog appears.
        const plat::BusyCursor attesa; // every customer, in order
        ApriRubrica(sceltaRubrica(), QQuery, QTable);
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromUtf8(e.what()));
        return;
    }
    if (tag != 0)
        ExportRubrica();
    else
        PrintRubrica();
}

// Expects QTable to be open already, so it is to be reached through BCliForClick. The printer is
// asked for first, and a cancel there ends the print before the company data is read.
void TFStampe::PrintRubrica()
{
    std::optional<plat::PrintDestination> destinazione;
    if (!sceltaStampante(destinazione))
        return;
    const SceltaRubrica s = sceltaRubrica();
    const DittaStampe ditta = LeggiDitta(*m_db);
    const QDate oggi = plat::Clock::today();
    anteprima(s.fornitori ? QStringLiteral("ARCHIVIO FORNITORI") : QStringLiteral("ARCHIVIO CLIENTI"), s.orizzontale,
              [this, s, ditta, oggi](plat::Canvas &c) { return DisegnaRubrica(c, QTable, s, ditta, oggi); },
              destinazione);
}

// Also needs QTable open. All the lines are collected before ScriviExport is called, so an
// exception while reading the rows is reported without any writing being started.
void TFStampe::ExportRubrica()
{
    const QString file = ScegliFileExport(QStringLiteral("CF"));
    if (file.isEmpty())
        return;
    QStringList righe;
    try {
        righe = RigheExportRubrica(QTable, sceltaRubrica(), plat::Clock::today());
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromUtf8(e.what()));
        return;
    }
    ScriviExport(file, righe);
}

// Only translates the button into a destination; the register's own data and layout are dealt with
// behind stampaRegistroIva.
void TFStampe::RxSpeedButton2Click(int tag)
{
    stampaRegistroIva(sceltaRegistro(), tag != 0 ? DestinazioneRegistro::Esporta : DestinazioneRegistro::Stampa);
}

// Choice 2 has no print of its own: called directly with it, this would print the price list, but
// on the screen b2 is disabled then.
void TFStampe::BAsricoliClick()
{
    if (ccatalogo->checkedId() == 1)
        PrintCatalogo();
    else
        PrintInventario();
}

// Unlike the address book, nothing has to be opened beforehand: DisegnaListino gets the database.
// The lambda holds a plain pointer to it, which must remain valid for as long as the preview can
// draw.
void TFStampe::PrintInventario()
{
    std::optional<plat::PrintDestination> destinazione;
    if (!sceltaStampante(destinazione))
        return;
    const SceltaArticoli s = sceltaArticoli();
    const DittaStampe ditta = LeggiDitta(*m_db);
    const QDate oggi = plat::Clock::today();
    db::Database *base = m_db;
    anteprima(QStringLiteral("LISTINO ARTICOLI"), s.orizzontale,
              [base, s, ditta, oggi](plat::Canvas &c) { return DisegnaListino(c, *base, s, ditta, oggi); },
              destinazione);
}

void TFStampe::PrintCatalogo()
{
    std::optional<plat::PrintDestination> destinazione;
    if (!sceltaStampante(destinazione))
        return;
    QString testo = QStringLiteral("4");
    if (!plat::dialogs().input(QStringLiteral("N.ro Foto per Pagina"), QStringLiteral("(4-8)"), testo))
        return;
    // A result of 0 ends the print here, before the company data is read; any other number is
    // passed on to the drawing as the photos per page.
    const int n = FotoPerPagina(testo);
    if (n == 0)
        return;
    const SceltaArticoli s = sceltaArticoli();
    const DittaStampe ditta = LeggiDitta(*m_db);
    const QDate oggi = plat::Clock::today();
    db::Database *base = m_db;
    // The preview is always upright: the orientation chosen in `bor` is not used for it, though it
    // is still part of `s`.
    anteprima(QStringLiteral("CATALOGO"), false,
              [base, s, ditta, oggi, n](plat::Canvas &c) { return DisegnaCatalogo(c, *base, s, ditta, oggi, n); },
              destinazione);
}

// Counterpart of BAsricoliClick for the export button: choice 2 writes the web page, and the rest
// export the price list.
void TFStampe::besportaClick()
{
    if (ccatalogo->checkedId() == 2)
        WriteWebCatalogo();
    else
        ExportListino();
}

// Follows the steps of ExportRubrica, except that the rows are read straight from the database, so
// no table needs opening first.
void TFStampe::ExportListino()
{
    const QString file = ScegliFileExport(QStringLiteral("RP"));
    if (file.isEmpty())
        return;
    QStringList righe;
    try {
        righe = RigheExportListino(*m_db, sceltaArticoli(), plat::Clock::today());
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromUtf8(e.what()));
        return;
    }
    ScriviExport(file, righe);
}

// Asks for the file name, recalculates the giacenze, writes the page and opens it, in that order.
// A cancel or a failed calculation returns before ScriviCatalogoWeb is called.
void TFStampe::WriteWebCatalogo()
{
    // The folder name is simply appended, so PathProgramma has to end with a separator. mkpath
    // succeeds without change when the folder is already there.
    const QString cartella = PathProgramma + QStringLiteral("archivio/");
    QDir().mkpath(cartella);
    plat::FileRequest richiesta;
    richiesta.filter = QStringLiteral("HTM Formato Pagina WEB|*.HTM");
    richiesta.initialFolder = cartella;
    richiesta.fileName = QStringLiteral("VORTANO.HTM");
    QString scelto;
    if (!plat::dialogs().saveFile(richiesta, scelto))
        return;
    // From here on this name is used, not the one typed: the page must be written and opened under
    // the same path.
    const QString file = NomePaginaWeb(scelto);
    EsitoWeb esito;
    {
        const plat::BusyCursor attesa;
        // When an inventory window exists, it does the calculation and reports failure by
        // returning false. Without one the flag starts as true and CalcolaGiacenze runs below,
        // where failure arrives as an exception. Both ways come before the page is written.
        const bool giacenze = FInventario ? FInventario->CalcGiacenze(false) : true;
        if (!FInventario) {
            try {
                CalcolaGiacenze(*m_db, false, FConfig && acceso(FConfig->scaprev), plat::Clock::today().year());
            } catch (const std::exception &e) {
                plat::dialogs().error(QString::fromUtf8(e.what()));
                return;
            }
        }
        if (!giacenze)
            return;
        try {
            esito = ScriviCatalogoWeb(*m_db, sceltaArticoli(), LeggiDitta(*m_db), file);
        } catch (const std::exception &e) {
            // Kept for later instead of being shown at once: the busy cursor is still active here
            // and ends with the enclosing block.
            esito.errore = QString::fromUtf8(e.what());
        }
    }
    if (!esito.scritto) {
        plat::dialogs().message(esito.errore);
        return;
    }
    plat::ShellOpen::open(file);
}

// The combo keeps its entries after the tables close, because caricaElenco copied them. A later
// showing can still use them, and the address book rows are opened anew at each click.
void TFStampe::BUscitaClick()
{
    tfornitori.close();
    QTable.close();
    accept();
}
