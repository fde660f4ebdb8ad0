/*
 * Drives the credit-note editor from opening to save or print. exec() loads the note before
 * showing the window, then waits in a local event loop that hiding the window ends. TVendita holds
 * the note's head, kept in append or edit while the user works. TNota lists the referred invoice's
 * lines and TElementi the ones taken back, while the two free lines live in plain text boxes until
 * the save. Edits lead to RecalcTable, which reads the lists and boxes afresh and writes the
 * totals into the head. Caricamento silences the change handlers during loading and closing, so
 * the order in which it is raised and lowered matters.
 */
#include "sales/creditnote/Notaccr.h"

#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"
#include "sales/deferred/PartiDifferita.h"
#include "sales/editor/ElenchiVendita.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/TestataDocumento.h"
#include "sales/editor/TestataLetta.h"
#include "sales/prints/Paint.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFNotaAccredito *FNotaAccredito = nullptr;

namespace {

// The text is tried in the user's locale first, then in the plain form with a decimal point. With
// a decimal comma, "2,50" gives 2.5 at the first attempt. Text that neither form accepts, an empty
// box included, counts as 0, so the totals can be worked out while a number is half typed.
double numero(const QLineEdit *e)
{
    bool ok = false;
    const double v = QLocale().toDouble(e->text().trimmed(), &ok);
    if (ok)
        return v;
    return e->text().trimmed().toDouble();
}

// The columns a line carries on both of its moves: from the invoice's rows into TNota
// (ENumFatChange) and from TNota into TElementi (BAddClick). A name added here has to exist in
// both work tables.
const char *const kCopiati[] = {"BARCODE", "CODEDUE", "CODICE", "DESCRIZION", "QUANTITA",  "PREZZO",
                                "SCONTO",  "IVA",     "MISURA", "PESO",       "PROVVIGIO", "PREZZOACQ"};

} // namespace

// Builds the widgets and connections once and binds no field to a table. The bindings are made
// again by apriDocumento at each opening, since the same form serves one note after another.
TFNotaAccredito::TFNotaAccredito(QWidget *parent)
    : TEditorDocumento(parent, QStringLiteral("FNotaAccredito"), QStringLiteral("CLIENTI"),
                       RigheEditor::Libere),
      TVendita(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("NUMREG")),
      TNota(&FDB->Database, QStringLiteral("TNOTA"))
{
    // Its own header, in a window of its own over whatever opened it.
    Testata = &TVendita;
    m_eventiPrima = false;
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("Nota Accredito"));
    resize(800, 600);
    setMinimumSize(700, 500);
    QVBoxLayout *col = m_corpo;
    col->setContentsMargins(9, 9, 9, 9);
    auto *testa = new QHBoxLayout;
    testa->addWidget(titleLabel(QStringLiteral("NOTA DI ACCREDITO"), this));
    testa->addStretch();
    nomiPulsanti("BAnnulla", "bsalva");
    // Second names for the core's own two buttons, not new widgets; the connections below leave
    // them out.
    BAnnulla = BUscita;
    bsalva = BSalva;
    RxSpeedButton6 = toolButton(this, "RxSpeedButton6", QStringLiteral("Stampa"));
    RxSpeedButton7 = toolButton(this, "RxSpeedButton7", QStringLiteral("Anteprima"));
    for (QToolButton *b : {BAnnulla, bsalva, RxSpeedButton6, RxSpeedButton7})
        testa->addWidget(b);
    col->addLayout(testa);

    auto *g = new QGridLayout;
    numfat = new plat::DBEdit(QStringLiteral("numfat"), this);
    dbsuffisso = new plat::DBComboBox(QStringLiteral("dbsuffisso"), this);
    datafat = new plat::DBEdit(QStringLiteral("DataFat"), this);
    plat::FormaData(datafat);
    enumfat = new plat::DBEdit(QStringLiteral("enumfat"), this);
    DBCliente = new plat::DBLookupCombo(QStringLiteral("DBCliente"), this);
    isacconti = new plat::DBCheckBox(QStringLiteral("isacconti"), QStringLiteral("Pagata con acconti"), this);
    g->addWidget(new QLabel(QStringLiteral("Numero"), this), 0, 0);
    g->addWidget(numfat, 0, 1);
    g->addWidget(dbsuffisso, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 3);
    g->addWidget(datafat, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("Relativa alla Fatt Nr"), this), 1, 0);
    g->addWidget(enumfat, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Cliente"), this), 1, 3);
    g->addWidget(DBCliente, 1, 4);
    g->addWidget(isacconti, 1, 5);
    saldata = new plat::DBCheckBox(QStringLiteral("saldata"), QStringLiteral("Saldata"), this);
    isbanca = new plat::DBCheckBox(QStringLiteral("isbanca"), QStringLiteral("Prelev. in Banca"), this);
    g->addWidget(saldata, 0, 5);
    g->addWidget(isbanca, 0, 6);
    ldatafattura = new QLabel(this);
    ldatafattura->setObjectName(QStringLiteral("ldatafattura"));
    g->addWidget(new QLabel(QStringLiteral("Data Fattura"), this), 2, 0);
    g->addWidget(ldatafattura, 2, 1);
    // On an 800 x 600 screen the number fields keep room for a whole number.
    for (QWidget *numero : {static_cast<QWidget *>(numfat), static_cast<QWidget *>(enumfat)})
        numero->setMinimumWidth(numero->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);
    col->addLayout(g);

    // The invoice's lines beside the lines taken back, the core's grid of free lines.
    auto *pagina = new QWidget(this);
    auto *liste = new QGridLayout(pagina);
    liste->setContentsMargins(0, 0, 0, 0);
    liste->addWidget(new QLabel(QStringLiteral("Dettaglio Fattura"), pagina), 0, 0);
    liste->addWidget(new QLabel(QStringLiteral("Articoli in restituzione"), pagina), 0, 2);
    gnota = new plat::DBGrid(QStringLiteral("gnota"), pagina);
    gnota->setReadOnly(true);
    liste->addWidget(gnota, 1, 0);
    auto *bottoni = new QVBoxLayout;
    b1 = toolButton(pagina, "b1", QStringLiteral("Aggiungi"));
    b2 = toolButton(pagina, "b2", QStringLiteral("Rimuovi"));
    bottoni->addWidget(b1);
    bottoni->addWidget(b2);
    bottoni->addStretch();
    liste->addLayout(bottoni, 1, 1);
    auto *restituiti = new QVBoxLayout;
    restituiti->setContentsMargins(0, 0, 0, 0);
    liste->addLayout(restituiti, 1, 2);
    creaGriglia(pagina, restituiti, nullptr);
    // Another pointer to the core's grid, so whatever is set on gelementi, columns and object name
    // alike, is set on gvendita.
    gelementi = gvendita;
    gelementi->setObjectName(QStringLiteral("gelementi"));
    col->addWidget(pagina, 1);

    creaLiberi();

    auto *piede = new QHBoxLayout;
    piede->addStretch();
    dbsconto = CampoTotale(this, piede, "dbsconto", QStringLiteral("Sconto %"));
    dbimponibile = CampoTotale(this, piede, "dbimponibile", QStringLiteral("Imponibile"));
    dbimposta = CampoTotale(this, piede, "dbimposta", QStringLiteral("IVA"));
    dbtotale = CampoTotale(this, piede, "dbtotale", QStringLiteral("Totale "));
    TotaliCalcolati({dbimponibile, dbimposta, dbtotale});
    CaselleTotali({dbsconto, dbimponibile, dbimposta, dbtotale});
    col->addLayout(piede);

    connect(RxSpeedButton6, &QToolButton::clicked, this, &TFNotaAccredito::SpeedButton3Click);
    connect(RxSpeedButton7, &QToolButton::clicked, this, &TFNotaAccredito::bantepClick);
    connect(b1, &QToolButton::clicked, this, &TFNotaAccredito::BAddClick);
    connect(b2, &QToolButton::clicked, this, &TFNotaAccredito::BDelClick);
    // textEdited and activated come from the user's own input only. Filling a field from the
    // record does not raise them, which is why apriDocumento calls ENumFatChange itself for a
    // stored note.
    connect(enumfat, &QLineEdit::textEdited, this, &TFNotaAccredito::ENumFatChange);
    connect(DBCliente, &QComboBox::activated, this, &TFNotaAccredito::DBClienteChange);
    connect(dbsuffisso, &QComboBox::activated, this, &TFNotaAccredito::dbsuffissoChange);
    // The head discount counts in the totals as it is typed.
    connect(dbsconto, &QLineEdit::textEdited, this, &TFNotaAccredito::RecalcTable);
    connect(datafat, &QLineEdit::editingFinished, this, &TFNotaAccredito::DataFatExit);
    connect(isacconti, &QCheckBox::clicked, this, &TFNotaAccredito::isaccontiClick);
}

// Builds two rows of boxes named with the suffix 1 or 2 (des1, qta1 and so on), while the arrays
// that hold them are indexed from 0.
void TFNotaAccredito::creaLiberi()
{
    auto *lib = new QGridLayout;
    const QString titoli[5] = {QStringLiteral("Descrizione"), QStringLiteral("Q.tà"),
                               QStringLiteral("Prezzo"), QStringLiteral("Iva"), QStringLiteral("Importo")};
    for (int k = 0; k < 5; ++k)
        lib->addWidget(new QLabel(titoli[k], this), 0, k);
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        const auto casella = [&](const char *nome) {
            auto *e = new QLineEdit(this);
            e->setObjectName(QLatin1String(nome) + n);
            return e;
        };
        des[i] = casella("des");
        qta[i] = casella("qta");
        prz[i] = casella("prz");
        iva[i] = casella("iva");
        limp[i] = new QLabel(this);
        limp[i]->setObjectName(QStringLiteral("limp") + n);
        int k = 0;
        for (QWidget *w : std::initializer_list<QWidget *>{des[i], qta[i], prz[i], iva[i], limp[i]})
            lib->addWidget(w, i + 1, k++);
        // Unlike textEdited, textChanged also fires on setText, so filling these boxes while
        // loading calls RecalcTable as well; Caricamento makes it return at once there.
        for (QLineEdit *e : {qta[i], prz[i], iva[i]})
            connect(e, &QLineEdit::textChanged, this, &TFNotaAccredito::RecalcTable);
    }
    lib->setColumnStretch(0, 1);
    m_corpo->addLayout(lib);
}

// Payment by advances hides the two payment boxes. They are only hidden: the values of SRATA1 and
// ISBANCA stay in the record as they were.
void TFNotaAccredito::isaccontiClick()
{
    const bool acconti = isacconti->isChecked();
    saldata->setVisible(!acconti);
    isbanca->setVisible(!acconti);
}

void TFNotaAccredito::DataFatExit()
{
    // editingFinished also comes when the field merely loses the focus, as it does when the window
    // is being hidden. The check is meant for a user leaving the field, so it is skipped then and
    // while loading.
    if (Caricamento || !isVisible())
        return;
    if (!CheckData(datafat->text()))
        datafat->setFocus();
}

TFNotaAccredito::~TFNotaAccredito()
{
    // A form destroyed while exec() is waiting must still end that loop. The global pointer is
    // cleared only if it refers to this very form, so that destroying a second instance leaves it
    // valid.
    if (m_ciclo)
        m_ciclo->quit();
    if (FNotaAccredito == this)
        FNotaAccredito = nullptr;
}

int TFNotaAccredito::exec(int numReg)
{
    // The answer when nobody calls done(): saving and cancelling both return 1. A 0 comes from a
    // note that could not be opened or a form destroyed while it was shown.
    m_risultato = 1;
    if (!FormActivate(numReg))
        return 0;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // The form may be deleted inside the loop. QPointer then turns null, and exec() has to return
    // without touching another member, m_ciclo included.
    const QPointer<TFNotaAccredito> vivo(this);
    // If the window is already hidden again at this point, its hideEvent has passed with no loop
    // to end, and a loop started now would have nothing to stop it.
    if (isVisible()) {
        QEventLoop ciclo;
        m_ciclo = &ciclo;
        ciclo.exec(QEventLoop::DialogExec);
        if (!vivo)
            return 0;
        m_ciclo = nullptr;
    }
    setWindowModality(Qt::NonModal);
    return m_risultato;
}

// Leaves the result for exec() to return. An open document goes out through scarta(), which drops
// it without a question; with none open, hiding the window is enough, as hideEvent ends the loop.
void TFNotaAccredito::done(int risultato)
{
    m_risultato = risultato;
    if (Aperto())
        scarta();
    else
        hide();
}

void TFNotaAccredito::showEvent(QShowEvent *event)
{
    // QWidget's handler is called directly, going past TEditorDocumento, because exec() has
    // already loaded the note and showing the window again must not start another load.
    QWidget::showEvent(event);
}

void TFNotaAccredito::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for instance on minimizing; the note is
    // still being edited, so exec() keeps waiting. Only a hide made by the program ends the loop.
    if (!event->spontaneous() && m_ciclo)
        m_ciclo->quit();
}

void TFNotaAccredito::closeEvent(QCloseEvent *event)
{
    // The window's own close is "Annulla": a note that cannot be saved stays open.
    if (Aperto())
        BUscitaClick();
    // Asked a second time because BUscitaClick may have left the document open: a printed note is
    // saved on exit, and that save can be refused.
    if (Aperto())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

bool TFNotaAccredito::FormActivate(int numReg)
{
    // Has to be set before OpenDocument, as apriDocumento tells a new note from a stored one by
    // it.
    NumReg = numReg;
    OpenDocument();
    return Aperto();
}

// Prepares the form for one note: clears what the previous one left, reopens the tables, empties
// the work lists, binds the fields, and last puts the head into append or edit. The tables are
// closed first so that the index is chosen while they are shut.
void TFNotaAccredito::apriDocumento()
{
    // A 1 left from an earlier printed note would make "Annulla" save this one instead of dropping
    // it.
    Emesso = 0;
    NotaNuova = NumReg == 0;
    Nuovo = NotaNuova ? 1 : 0;
    IsPrnBCode = FConfig && FConfig->PrnBCode && FConfig->PrnBCode->isChecked();
    Fattura.reset();
    // LoadMatrix fills only as many boxes as there are stored free lines, so without this a note
    // with one or none would show the previous note's text.
    for (int i = 0; i < 2; ++i) {
        des[i]->clear();
        qta[i]->setText(QStringLiteral("0"));
        prz[i]->setText(QStringLiteral("0"));
        iva[i]->setText(QStringLiteral("0"));
    }
    dbsuffisso->setItems(ElencoSuffissi(FDB->Database));
    for (db::Table *t : {&TClienti, &TVendita, &TElementi, &TNota})
        t->close();
    // A stored note is found by its registration number; a new one is only appended, and needs
    // no order of the invoices (made cold, it was a quarter of the opening).
    TVendita.setIndexName(NotaNuova ? QString() : QStringLiteral("NUMREG"));
    for (db::Table *t : {&TClienti, &TVendita, &TElementi, &TNota})
        t->open();
    {
        // Both lists emptied in one save: the disk is flushed once for them.
        db::SaveScope salva(FDB->Database, QStringLiteral("apertura della nota di accredito"));
        SvuotaLavoro(TElementi, QStringLiteral("apertura della nota di accredito"));
        SvuotaLavoro(TNota, QStringLiteral("apertura della nota di accredito"));
        salva.commit();
    }
    // Number, date, suffix and referred invoice are chosen while the note is new; on a stored note
    // they can be read but not changed.
    for (QWidget *w : std::initializer_list<QWidget *>{numfat, datafat, enumfat, dbsuffisso})
        w->setEnabled(NotaNuova);
    LegaTestata({numfat, dbsuffisso, datafat, DBCliente}, &TVendita, &TClienti);
    // On a credit note the COLLI column holds the number of the referred invoice. DatiStampa reads
    // it back from there for the printed reference.
    enumfat->setDataSource(&TVendita, QStringLiteral("COLLI"));
    isacconti->setDataSource(&TVendita, QStringLiteral("ISACCONTI"));
    saldata->setDataSource(&TVendita, QStringLiteral("SRATA1"));
    isbanca->setDataSource(&TVendita, QStringLiteral("ISBANCA"));
    dbsconto->setDataSource(&TVendita, QStringLiteral("SCONTO"));
    dbimponibile->setDataSource(&TVendita, QStringLiteral("IMPONIBILE"));
    dbimposta->setDataSource(&TVendita, QStringLiteral("IMPOSTA"));
    dbtotale->setDataSource(&TVendita, QStringLiteral("TOTALE"));
    ldatafattura->clear();

    std::vector<plat::GridColumn> cn(3);
    cn[0] = ColonnaGriglia(QStringLiteral("CODEDUE"), QStringLiteral("Codice"), 80);
    cn[1] = ColonnaGriglia(QStringLiteral("DESCRIZION"), QStringLiteral("Descrizione"), 200);
    cn[2] = ColonnaGriglia(QStringLiteral("QUANTITA"), QStringLiteral("Q.tà"), 50);
    gnota->setColumns(cn);
    gnota->setDataSource(&TNota);
    std::vector<plat::GridColumn> ce = cn;
    // In the list of returned lines only the quantity can be typed; code and description stay as
    // the invoice has them.
    ce[0].readOnly = true;
    ce[1].readOnly = true;
    gelementi->setColumns(ce);
    // The description takes what the code and the quantity leave of each list.
    for (plat::DBGrid *g : {gnota, gelementi})
        g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    if (NotaNuova) {
        setWindowTitle(QStringLiteral("Nuova Nota accredito"));
        const QString suffisso = FConfig ? FConfig->Suffisso : QString();
        NumFat = NextNumero(FDB->Database, QStringLiteral("VENDITE"), suffisso, true);
        // The new row is appended but not posted here. It stays pending through the whole editing
        // until SalvaNota posts it, so a note that is dropped leaves no row behind.
        TVendita.append();
        TVendita.fieldByName("SUFFISSO").setString(suffisso);
        TVendita.fieldByName("DATAFAT").setString(TestoData(plat::Clock::today()));
        TVendita.fieldByName("NUMFAT").setInteger(NumFat);
        // Zero stands for "not registered yet"; the real number comes from the counter inside
        // SalvaNota.
        TVendita.fieldByName("NUMREG").setInteger(0);
        TVendita.fieldByName("TIPO").setString(QStringLiteral("N"));
        TVendita.fieldByName("PAGATO").setBoolean(true);
        TVendita.fieldByName("AUTOMATICO").setBoolean(true);
        TVendita.fieldByName("ISACCONTI").setBoolean(false);
        TVendita.fieldByName("LRATA1").setBoolean(true);
        TVendita.fieldByName("SRATA1").setBoolean(true);
        TVendita.fieldByName("ISBANCA").setBoolean(false);
    } else {
        setWindowTitle(QStringLiteral("Modifica Nota accredito"));
        // With no such note the method ends before edit(). The head then stays in Browse, a state
        // in which RecalcTable writes nothing.
        if (!TVendita.findKey(NumReg))
            return;
        TVendita.edit();
        // The order is binding. ENumFatChange returns at once while Caricamento is set, so the
        // flag is lowered for it. It also empties TElementi, so the stored lines can be loaded
        // only afterwards. The flag goes up again first, to keep the boxes that LoadMatrix fills
        // from recalculating on half-loaded data.
        Caricamento = 0;
        ENumFatChange();
        Caricamento = 1;
        LoadMatrix();
    }
    TElementi.first();
}

void TFNotaAccredito::documentoCaricato()
{
    // Setting a check box from the record does not emit clicked, so the visibility of the payment
    // boxes is brought into line by hand.
    isaccontiClick();
}

void TFNotaAccredito::documentoPronto()
{
    BAnnulla->setFocus(); // the tool bar first
}

void TFNotaAccredito::documentoChiuso()
{
    // The grid lets go of TNota before the table is closed under it.
    gnota->setDataSource(nullptr);
    for (db::Table *t : {&TVendita, &TNota})
        t->close();
}

// Runs at every keystroke in the invoice number: typing 123 looks up 1, then 12, then 123. Each
// run empties both lists, so changing the number also discards the lines already taken back.
void TFNotaAccredito::ENumFatChange()
{
    if (Caricamento)
        return;
    try {
        // Without a matching invoice the customer is picked by hand; once one is found the box is
        // locked again below, because the note must go to the invoice's customer.
        DBCliente->setEnabled(true);
        // The two work tables emptied and the invoice's lines written in one save.
        db::SaveScope salva(FDB->Database, QStringLiteral("righe della fattura riferita"));
        TElementi.emptyTable();
        TNota.emptyTable();
        Fattura =
            TrovaFatturaRiferita(FDB->Database, enumfat->text(), TVendita.fieldByName("SUFFISSO").asString(),
                                 plat::Clock::today().year());
        ldatafattura->setText(Fattura ? Fattura->value(QStringLiteral("DATAFAT")).toString() : QString());
        // No match still commits, so that the emptying of the two lists stands; the grids are then
        // refreshed to show it. The head keeps the customer it had.
        if (!Fattura) {
            salva.commit();
            TElementi.refresh();
            TNota.refresh();
            return;
        }
        editTestata();
        const QVariantMap &f = *Fattura;
        // The customer's data come from the invoice's head, not from the customer table, so the
        // note repeats name, address and VAT data as they were invoiced even if the customer has
        // changed since. The head discount follows too: an invoice at 10% gives a note at 10%.
        for (const char *c : {"CLIENTE", "CLIENT1", "NUMCLI", "ADDRESS", "CAP", "CITTA", "PROV", "PIVACF",
                              "CODFISC", "ZONA", "AGENTE", "BANCA", "ABI", "CAB", "TP", "ESIVA"})
            TVendita.fieldByName(c).setValue(f.value(QLatin1String(c)));
        for (const char *c : {"SPESEI", "SPESET", "NUMAGE", "SCONTO"})
            TVendita.fieldByName(c).setValue(f.value(QLatin1String(c)));
        TVendita.fieldByName("BOLLIE").setBoolean(f.value(QStringLiteral("BOLLIE")).toBool());
        // Reopening a stored note passes through here as well. Copying these two flags then would
        // overwrite what the user had chosen and saved on the note.
        if (NotaNuova) {
            TVendita.fieldByName("ISBANCA").setBoolean(f.value(QStringLiteral("ISBANCA")).toBool());
            TVendita.fieldByName("ISACCONTI").setBoolean(f.value(QStringLiteral("ISACCONTI")).toBool());
        }
        DBCliente->setEnabled(false);
        for (const QVariantMap &r :
             RigheFatturaRiferita(FDB->Database, f.value(QStringLiteral("NUMREG")).toInt(),
                                  f.value(QStringLiteral("TIPO")).toString())) {
            TNota.append();
            for (const char *c : kCopiati)
                TNota.fieldByName(c).setValue(r.value(QLatin1String(c)));
            TNota.post();
        }
        salva.commit();
        TNota.first();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    // Reached after a database error too, so the totals are worked out from whatever the lists
    // hold by then.
    RecalcTable();
}

// Fills the head from the customer table, for a note with no invoice found. The customer's own
// discount replaces the one in the head, hence the recalculation at the end.
void TFNotaAccredito::DBClienteChange()
{
    if (Caricamento || !posizionaAnagrafica("NUMCLI"))
        return;
    editTestata();
    db::Table &c = TClienti;
    // NOME goes into CLIENTE, and further down BOLLI into BOLLIE; the names differ between the two
    // tables, so these cannot join the list of columns copied under the same name.
    TVendita.fieldByName("CLIENTE").setString(c.fieldByName("NOME").asString());
    for (const char *col : {"CLIENT1", "ADDRESS", "CAP", "CITTA", "PROV", "PIVACF", "CODFISC", "AGENTE",
                            "ZONA", "BANCA", "ABI", "CAB"})
        TVendita.fieldByName(col).setString(c.fieldByName(col).asString());
    TVendita.fieldByName("NUMAGE").setFloat(c.fieldByName("NUMAGE").asFloat());
    TVendita.fieldByName("SCONTO").setFloat(c.fieldByName("SCONTO").asFloat());
    TVendita.fieldByName("BOLLIE").setBoolean(c.fieldByName("BOLLI").asBoolean());
    if (c.fieldByName("ISESIVA").asBoolean()) {
        TVendita.fieldByName("ESIVA").setString(c.fieldByName("MOTESIVA").asString());
        TVendita.fieldByName("IMPOSPE").setFloat(0);
    }
    RecalcTable();
}

void TFNotaAccredito::dbsuffissoChange()
{
    if (!NotaNuova || Caricamento)
        return;
    // Numbers run separately for each suffix, so a new suffix needs the next number of its own
    // series. The invoice is searched with the suffix as well, which is why the lookup is repeated
    // and both lists start again.
    NumFat = NextNumero(FDB->Database, QStringLiteral("VENDITE"), TVendita.fieldByName("SUFFISSO").asString(),
                        true);
    editTestata();
    TVendita.fieldByName("NUMFAT").setInteger(NumFat);
    ENumFatChange();
}

void TFNotaAccredito::BAddClick()
{
    // The first function tells whether the line is already among the returned ones, after handing
    // over what is being typed in the grid. The comparison is on DESCRIZION alone: two invoice
    // lines with the same text count as one, whatever their code or price. The second copies the
    // line with its full invoiced quantity, to be lowered in the grid.
    aggiungiDaElenco(
        TNota, TElementi,
        [this] {
            consegnaRighe();
            return TElementi.locate(QStringLiteral("DESCRIZION"), TNota.fieldByName("DESCRIZION").asString());
        },
        [this] {
            for (const char *c : kCopiati)
                CopiaValore(TNota.fieldByName(c), TElementi.fieldByName(c));
        });
}

void TFNotaAccredito::BDelClick()
{
    rimuoviScelta(TElementi, [this] { consegnaRighe(); });
}

std::vector<RigaNota> TFNotaAccredito::righe()
{
    std::vector<RigaNota> out;
    PerOgniRigaInCorso(FDB->Database, TElementi, [&](db::Table &r) {
        // The values follow the order of RigaNota's fields: quantity, price, discount, VAT,
        // commission. All five are double, so a swapped pair would compile and give wrong totals.
        out.push_back({r.fieldByName("QUANTITA").asFloat(), r.fieldByName("PREZZO").asFloat(),
                       r.fieldByName("SCONTO").asFloat(), r.fieldByName("IVA").asFloat(),
                       r.fieldByName("PROVVIGIO").asFloat()});
    });
    return out;
}

// The boxes are the only place where the free lines exist before the save, so totals, VAT summary,
// print and save all read them through here.
std::array<VoceLibera, 2> TFNotaAccredito::liberi()
{
    std::array<VoceLibera, 2> out;
    for (int i = 0; i < 2; ++i)
        out[size_t(i)] = {des[i]->text(), numero(qta[i]), numero(prz[i]), numero(iva[i])};
    return out;
}

void TFNotaAccredito::RecalcTable()
{
    // Totals are written into the head, which accepts them only while it is being appended or
    // edited. During loading the lines are incomplete and the result would be wrong.
    if (Caricamento || !TVendita.active() || TVendita.state() == db::Table::State::Browse)
        return;
    const std::array<VoceLibera, 2> l = liberi();
    for (int i = 0; i < 2; ++i) {
        const double a = l[size_t(i)].quantita * l[size_t(i)].prezzo;
        // A zero amount leaves the label blank rather than showing 0. Otherwise 2 x 12.50 appears
        // as 25 with DecDet decimals, aligned to the right in 13 characters.
        limp[i]->setText(a == 0 ? QString() : QStringLiteral("%1 ").arg(FormatNumero(a, DecDet, false), 13));
    }
    const TotaliNota t = CalcolaNota(ValoreTestata(TVendita, "SCONTO"), righe(), l, DecDet, DecTot);
    // Kept as ready text for the print: DatiStampa takes Netto as it stands, so a recalculation
    // has to come before it.
    Netto = FormatImporto(false, t.netto);
    Totale = t.totale;
    // A total the header cannot hold is said once, when the note is stored; typing goes on.
    scriviTotali({{"PROVVIGIO", t.provvigione},
                  {"IMPONIBILE", t.imponibile},
                  {"IMPOSTA", t.imposta},
                  {"TOTALE", t.totale}});
}

// The summary is left in the shared slots of Iva.h, not returned, so it has to be rebuilt just
// before it is used for printing.
void TFNotaAccredito::RecalcIVA()
{
    RiepilogoIvaNota(ValoreTestata(TVendita, "SCONTO"), righe(), liberi(), DecDet);
}

// Reads the stored note back: free lines from ARCART_S into the boxes, goods lines from ARCART_V
// into TElementi through the global function that this method's name hides. Both are also recorded
// in lettura(), which the save compares by way of letti().
void TFNotaAccredito::LoadMatrix()
{
    db::Table s(&FDB->Database, QStringLiteral("ARCART_S"), QStringLiteral("NUMREG"));
    s.open();
    s.setRange(NumReg, NumReg);
    // Every free line is read as the save will find it; the first two are shown.
    for (s.first(); !s.eof(); s.next())
        s.addAsRead(*lettura());
    // Back to the start after the first pass. A note with no free lines is at eof straight away
    // and the boxes keep their zeros.
    s.first();
    for (int i = 0; i < 2 && !s.eof(); ++i, s.next()) {
        des[i]->setText(s.fieldByName("DESCRIZION").asString());
        qta[i]->setText(s.fieldByName("QUANTITA").asString());
        prz[i]->setText(FormatNumero(s.fieldByName("PREZZO").asFloat(), DecDet, false));
        iva[i]->setText(s.fieldByName("IVA").asString());
    }
    ::LoadMatrix(FDB->Database, QStringLiteral("ARCART_V"), NumReg, TElementi, lettura());
}

bool TFNotaAccredito::controlli()
{
    return testataValida({numfat, dbsuffisso, datafat, DBCliente}, false);
}

// Gathers the lines and free lines and hands them to SalvaNota with the pending head. A database
// error is shown and gives false, so the caller leaves the editor open with the note in it.
bool TFNotaAccredito::salva()
{
    try {
        if (!totaliPronti())
            return false;
        DatiRiga dati;
        dati.tipo = QStringLiteral("N");
        dati.dataReg = TVendita.fieldByName("DATAFAT").asString();
        dati.numCli = TVendita.fieldByName("NUMCLI").asString().trimmed();
        SalvataggioNota s;
        s.righe = RigheMostrateDaSalvare(righeMostrate(), dati, DecDet);
        s.liberi = liberi();
        s.decDet = DecDet;
        // The rows as they were when the note was opened, none for a new note.
        s.letti = letti();
        // For a new note this replaces the 0 with the number just assigned.
        NumReg = SalvaNota(FDB->Database, TVendita, s);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        rileggiSeCambiato(e);
        return false;
    }
    return true;
}

void TFNotaAccredito::BSalvaClick()
{
    if (!controlli() || !salva())
        return;
    // Closing unbinds and clears fields; with the flag up, the handlers this sets off return at
    // once instead of working on tables that are being shut.
    Caricamento = 1;
    CloseEditor();
}

void TFNotaAccredito::BUscitaClick()
{
    // Printed: it exists already and is saved; else dropped without a question.
    if (Emesso)
        BSalvaClick();
    else
        scarta();
}

DatiNota TFNotaAccredito::DatiStampa()
{
    DatiNota d;
    db::Table &h = TVendita;
    // Comes first so that the VAT slots match the lines collected below.
    RecalcIVA();
    TestataStampaEditor(d.testata, h, DBCliente->currentText(), numfat->text(), dbsuffisso->currentText(),
                        datafat->text(), Netto);
    const double colli = ValoreTestata(h, "COLLI");
    d.riferimento = colli == 0 ? QString() : TestoNumero(colli);
    if (Fattura)
        d.dataRiferimento = Fattura->value(QStringLiteral("DATAFAT")).toString();
    PerOgniRigaMostrata(righeMostrate(), [&](db::Table &e) {
        // Lines without a description are not printed; the free lines below follow the same rule.
        if (e.fieldByName("DESCRIZION").asString().isEmpty())
            return;
        RigaStampata r = RigaStampataDaRiga(e, IsPrnBCode ? "BARCODE" : "CODEDUE");
        // The line's own discount is included, the head discount is not: 3 x 10.00 at 5% prints
        // 28.50. The last value is the commission, which plays no part in the amount.
        r.importo = Arrotonda(ImportoRigaNota({r.quantita, r.prezzo, r.sconto, r.iva, 0}), DecDet);
        d.righe << r;
    });
    for (const VoceLibera &v : liberi()) {
        if (v.descrizione.isEmpty())
            continue;
        RigaStampata r;
        r.descrizione = v.descrizione;
        r.quantita = v.quantita;
        r.prezzo = v.prezzo;
        r.iva = v.iva;
        r.importo = ImportoVoceLibera(v, DecDet);
        d.liberi << r;
    }
    return d;
}

// Each question that can be refused comes before Emesso is set, so giving up at the copies or at
// the printer leaves a note that can still be dropped.
void TFNotaAccredito::SpeedButton3Click()
{
    if (!controlli())
        return;
    Copie = AskCopie();
    if (Copie <= 0)
        return;
    const std::optional<plat::PrintDestination> dest = SceltaStampante();
    if (!dest)
        return;
    if (!totaliPronti())
        return;
    // From here on the note counts as issued. If the save below fails, the editor stays open and
    // "Annulla" tries to save again instead of dropping it.
    Emesso = 1;
    // Collected once before printing, so every copy shows the same data.
    const DatiNota dati = DatiStampa();
    const ConfigStampa cfg = ConfigStampaCorrente(PageStyle::printer());
    // A failed copy is shown by EseguiStampa and ends the copies; the note is saved all the same.
    EseguiStampa(*dest, Copie, QStringLiteral("Nota di accredito"),
                 [&](plat::Canvas &c) { DisegnaNota(c, PageStyle::printer(), cfg, dati); });
    BSalvaClick();
}

void TFNotaAccredito::bantepClick()
{
    // The cell being typed is handed over before the totals are worked out, so the preview shows
    // the latest quantity. Emesso is not touched: a note only previewed can still be dropped.
    consegnaRighe();
    RecalcTable();
    if (!FPaint)
        return;
    FPaint->SuFile = false;
    FPaint->Modo = 4;
    FPaint->exec();
}
