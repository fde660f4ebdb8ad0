/*
 * Runs the supplier order (Modo 1) and the goods return (Modo 2) on top of the purchase editor.
 * Opening binds the header fields, then appends a new header or loads the stored document's lines
 * into TElementi. Edits reach the totals, packages and weight through RecalcTable. Two shared
 * flags steer the ending: while Caricamento is set nothing is recomputed, and Stampato marks a
 * document already printed or mailed, which leaving must save. Print and mail first freeze the
 * document, then draw it from the copy made by DatiStampa and finish through BSalvaClick.
 */
#include "purchases/ordini/AcqPage.h"

#include "sales/editor/AperturaDocumento.h"
#include "sales/editor/GrigliaRighe.h"

#include "articles/articoli.h"
#include "foundation/printing/Send.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Opzione.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "purchases/editor/Acquisto.h"
#include "purchases/ordini/OrdineReso.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/TestataAperta.h"
#include "sales/payment/PagamentoPanel.h"
#include "sales/prints/Paint.h"
#include "sales/prints/StampaDocumento.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

TFAcqPage *FAcqPage = nullptr;

namespace {

// The kinds, by Modo: the supplier order (1) and the return (2), whose row 0 stands for any other.
const GenereDocumento generiOrdine[] = {
    {"ORDINE DI ACQUISTO", "ARCART_O", "O", true, false, false, false},
    {"ORDINE DI ACQUISTO", "ARCART_O", "O", true, false, false, false},
    {"RESO MERCE", "ARCART_R", "R", true, true, false, false},
};

double valore(db::Table &t, const char *colonna)
{
    return t.fieldByName(colonna).asFloat();
}

} // namespace

// Depends on the base form's layout: the outer one is a QVBoxLayout whose item 0 is the
// QHBoxLayout of the button row. The new buttons and the strip of marks are inserted into these
// two by position.
TFAcqPage::TFAcqPage(QWidget *parent) : TFAAcqPage(parent)
{
    setObjectName(QStringLiteral("FAcqPage"));
    RxSpeedButton1->setObjectName(QStringLiteral("SpeedButton3"));
    BUscita->setObjectName(QStringLiteral("BAnnulla"));
    auto *testa = qobject_cast<QHBoxLayout *>(layout()->itemAt(0)->layout());
    bantep = toolButton(this, "bantep", QStringLiteral("Anteprima"));
    bemail = toolButton(this, "bemail", QStringLiteral("Invia"));
    // Each button goes right after RxSpeedButton1 and pushes the earlier one along, so the row
    // reads RxSpeedButton1, bantep, bemail.
    for (QToolButton *b : {bemail, bantep})
        testa->insertWidget(testa->indexOf(RxSpeedButton1) + 1, b);

    // Spedizione (returns).
    PT = new QWidget(ts);
    PT->setObjectName(QStringLiteral("PT"));
    auto *form = new QFormLayout(PT);
    dbdatat = new plat::DBEdit(QStringLiteral("dbdatat"), PT);
    dboratr = new plat::DBEdit(QStringLiteral("dboratr"), PT);
    dbcolli = new plat::DBEdit(QStringLiteral("dbcolli"), PT);
    dbpeso = new plat::DBEdit(QStringLiteral("dbpeso"), PT);
    dbconsegna = new plat::DBComboBox(QStringLiteral("dbconsegna"), PT);
    dbconsegna->setItems(
        {QStringLiteral("Mittente"), QStringLiteral("Destinatario"), QStringLiteral("Vettore")});
    ecausale = new QLineEdit(QStringLiteral("MERCE IN RESTITUZIONE"), PT);
    ecausale->setObjectName(QStringLiteral("ecausale"));
    easpetto = new QLineEdit(QStringLiteral("VISTA"), PT);
    easpetto->setObjectName(QStringLiteral("easpetto"));
    form->addRow(QStringLiteral("Data Trasporto"), dbdatat);
    form->addRow(QStringLiteral("Ora Trasporto"), dboratr);
    form->addRow(QStringLiteral("Colli (Nr)"), dbcolli);
    form->addRow(QStringLiteral("Peso (Kg)"), dbpeso);
    form->addRow(QStringLiteral("Consegna"), dbconsegna);
    form->addRow(QStringLiteral("Causale"), ecausale);
    form->addRow(QStringLiteral("Aspetto dei Beni"), easpetto);
    PT->hide();

    // The return's marks, above the totals.
    PR = new QWidget(this);
    PR->setObjectName(QStringLiteral("PR"));
    auto *strip = new QHBoxLayout(PR);
    strip->setContentsMargins(0, 0, 0, 0);
    cbanca = new plat::DBCheckBox(QStringLiteral("cbanca"), QStringLiteral("Prelev. in Banca"), PR);
    csaldata = new plat::DBCheckBox(QStringLiteral("csaldata"), QStringLiteral("Saldata"), PR);
    cacconti = new plat::DBCheckBox(QStringLiteral("cacconti"), QStringLiteral("Pagata con acconti"), PR);
    strip->addWidget(cbanca);
    strip->addWidget(csaldata);
    strip->addWidget(cacconti);
    strip->addStretch();
    auto *col = qobject_cast<QVBoxLayout *>(layout());
    col->insertWidget(col->count() - 1, PR);
    PR->hide();

    connect(bantep, &QToolButton::clicked, this, &TFAcqPage::bantepClick);
    connect(bemail, &QToolButton::clicked, this, &TFAcqPage::bemailClick);
    connect(cacconti, &QCheckBox::clicked, this, &TFAcqPage::isaccontiClick);
}

// The global is cleared only if it still names this instance. This also covers a deletion by the
// Qt parent, which does not go through the functions at the end that reset the pointer themselves.
TFAcqPage::~TFAcqPage()
{
    if (FAcqPage == this)
        FAcqPage = nullptr;
}

// Modo and Nuovo must be set before this runs, since the widgets, the line table and the numbering
// all branch on them. The fields are bound to Testata before the row is appended or put in edit.
void TFAcqPage::apriDocumento()
{
    const GenereDocumento &g = GenereDi(generiOrdine, Modo);
    const bool reso = Modo == 2;
    pnc->hide();
    PSpese->hide();
    plabels->hide();
    MostraSchede(ts, {{PD, "Dettaglio"}, {PT, "Spedizione", g.spedizione}});
    PP->hide(); // kept in the background: its fields follow the total
    lname->setText(QString::fromUtf8(g.titolo));
    bantep->setVisible(!reso);
    bemail->setVisible(!reso);
    PR->setVisible(reso);
    TabellaRighe = QLatin1String(g.tabellaRighe);
    Lettera = QLatin1String(g.tipo);

    CalcPeso = opzione(&TFConfig::CalcPeso);
    PrezzoDDT = opzione(&TFConfig::PrezzoDDT);
    PrezzoMedio = opzione(&TFConfig::CalcPrzMed);
    AggPrezzi = false;
    StampaPrezzi = false;
    // With CalcPeso on, RecalcTable writes packages and weight from the rows, so both fields are
    // locked and painted in the button colour. With it off the user types them.
    for (plat::DBEdit *e : {dbcolli, dbpeso}) {
        e->setEnabled(!CalcPeso);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(CalcPeso ? QPalette::Button : QPalette::Base));
        e->setPalette(p);
    }
    Stampato = 0;
    TestataScritta = false;
    NumReg = 0;

    preparaRighe();
    PP->setTestata(Testata, &FDB->TPagamento);
    PP->setRecalcLasciaTP(true);
    PP->setAcconto(0, QString(), false);

    legaFornitore();
    const std::pair<plat::DBEdit *, const char *> campi[] = {
        {numfat, "NUMFAT"},   {datafat, "DATAFAT"}, {dbsconto, "SCONTO"}, {DBText2, "IMPONIBILE"},
        {DBText3, "IMPOSTA"}, {DBTotale, "TOTALE"}, {dbdatat, "DATAT"},   {dboratr, "ORATR"},
        {dbcolli, "COLLI"},   {dbpeso, "PESO"}};
    for (const auto &[e, c] : campi)
        e->setDataSource(Testata, QLatin1String(c));
    dbsconto->setMaxLength(4);
    dbconsegna->setDataSource(Testata, QStringLiteral("CONSEGNA"));
    cbanca->setDataSource(Testata, QStringLiteral("ISBANCA"));
    csaldata->setDataSource(Testata, QStringLiteral("SRATA1"));
    cacconti->setDataSource(Testata, QStringLiteral("ISACCONTI"));

    if (Nuovo) {
        setWindowTitle(QStringLiteral("Nuovo"));
        // NumFat keeps the proposed number because the save of a return hands it on as
        // NumeroProposto. An order proposes one more than the highest number in ORDINI, a return
        // one more than the counter in Dati.ini.
        NumFat = reso ? NumeroResoProposto() : NumeroOrdineProposto(FDB->Database);
        appendiTestata(Lettera);
        Testata->fieldByName("CONSEGNA").setString(QStringLiteral("Mittente"));
        Testata->fieldByName("PAGATO").setBoolean(reso);
        TClienti.first();
        PP->DefaultPagamento();
        Testata->fieldByName("ISCONTAB").setBoolean(true);
        PP->RecalcRate();
    } else {
        setWindowTitle(QStringLiteral("Modifica"));
        NumReg = Testata->fieldByName("NUMREG").asInteger();
        editTestata();
        posizionaFornitore();
        LoadMatrix(FDB->Database, TabellaRighe, NumReg, TElementi, lettura());
        // Has to follow LoadMatrix, as it fills in the pack size of rows already loaded. A row
        // without a usable pack size adds no packages to the count.
        if (CalcPeso)
            ImballiMancanti(FDB->Database, TElementi);
    }
    righePronte();
    // These two texts are not bound to a column of Testata, so each opening restores the standard
    // wording. DatiStampa reads whatever the user has typed since.
    ecausale->setText(QStringLiteral("MERCE IN RESTITUZIONE"));
    easpetto->setText(QStringLiteral("VISTA"));
    // FArticoli may be null, and then the setting is not read. A missing VIEWCONIVA key counts as
    // true.
    if (FArticoli) {
        const plat::IniFile ini(PathProgramma + QStringLiteral("Dati.ini"));
        FArticoli->chkconiva->setChecked(
            ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("VIEWCONIVA"), true));
    }
    if (PrezzoMedio) {
        // Not a reason to close the order: the stock is only what the average price reads.
        try {
            CalcolaGiacenze(FDB->Database, false, false, plat::Clock::today().year());
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
        }
    }
}

// Qt emits `clicked` for a user's action, not for a state loaded from the table, so the handlers
// are called here to bring the widgets in line with the document just opened.
void TFAcqPage::documentoPronto()
{
    cforClick();
    isaccontiClick();
}

// A return paid by down payments hides "Saldata" and "Prelev. in Banca"; CompletaTestataReso
// clears SRATA1 under the same condition. Without an active table ISACCONTI counts as false and
// both boxes are shown.
void TFAcqPage::isaccontiClick()
{
    const bool acconti = Testata && Testata->active() && Testata->fieldByName("ISACCONTI").asBoolean();
    csaldata->setVisible(!acconti);
    cbanca->setVisible(!acconti);
}

// Choosing a supplier also sets the payment terms. An order takes the supplier's PAGAMENTO, or
// "Rimessa diretta" when that is blank; a return takes "Rimessa diretta" whatever the supplier
// has. While Caricamento is set nothing happens, so the payment in the header is not overwritten
// then.
void TFAcqPage::DBClienteChange()
{
    if (Caricamento || !Testata || !posizionaFornitore())
        return;
    TFAAcqPage::DBClienteChange();
    try {
        editTestata();
        QString p = TClienti.fieldByName("PAGAMENTO").asString();
        if (Modo == 2 || p.isEmpty())
            p = QStringLiteral("Rimessa diretta");
        Testata->fieldByName("PAGAMENTO").setString(p);
        Testata->fieldByName("AUTOMATICO").setBoolean(true);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    // Reached only when the header row holds the new PAGAMENTO; a failed write returns before it.
    PP->DBPagamentoChange();
}

void TFAcqPage::RecalcTable()
{
    if (Caricamento || !TElementi.active() || !Testata || !Testata->active())
        return;
    TFAAcqPage::RecalcTable();
    // Without CalcPeso the packages and weight belong to the user, so they must not be overwritten
    // here.
    if (!CalcPeso || !m_lettore)
        return;
    try {
        // Starts from zero at each run, so repeated edits do not add up. Example: 10 pieces in
        // packs of 4 weighing 0.5 each, and 3 loose pieces weighing 2 each, give 3 packages and a
        // weight of 5 + 6 = 11.
        ColliPeso cp;
        perOgniRigaInCorso([&cp](db::Table &e) {
            cp.aggiungi(valore(e, "QUANTITA"), valore(e, "IMBALLO"), valore(e, "PESO"));
        });
        scriviColliPeso(cp.colli, cp.peso);
    } catch (const db::DbError &e) {
        m_totali.nonScritti(e); // as the totals: said once, by the save
    }
}

// Gathers the save request and leaves the writing to `registra`. False means that the document was
// not saved, and BSalvaClick then keeps the editor open.
bool TFAcqPage::salvaOrdine()
{
    datafat->setFocus(); // ends a cell edit
    try {
        // A printed document skips this step: consegnaPerStampa has already taken over the cells
        // and computed the totals, and recomputing could make the stored figures differ from the
        // drawn ones.
        if (!Stampato) {
            if (!ConsegnaCelle(righeMostrate()))
                return false;
            RecalcTable();
        }
        {
            // The instalments follow the total also after a print froze the recomputation.
            const QScopedValueRollback<int> sblocca(Caricamento, 0);
            // `sblocca` lowers Caricamento for this call only and puts the old value back at the
            // closing brace, also when an exception leaves the block.
            PP->RecalcRate();
        }
        SalvataggioAcquisto s = salvataggio(QString()); // the stored lines carry no kind letter
        s.TabellaRighe = TabellaRighe;
        s.ConImballo = true; // the packages of a reopened document are counted from it
        s.PrefissoNota = QStringLiteral("Acconto Acquisto N° ");
        s.Acconto = 0; // the down-payment edits stay hidden in this editor
        // A return hands over a callback that fills its extra header columns during the save. An
        // order needs none of them and sets the text of its down-payment note instead.
        if (Modo == 2)
            s.CompletaTestata = CompletaTestataReso;
        else
            s.NotaAcconto = QStringLiteral("Acconto Acquisto N° ") + numfat->text();
        // A new return's number moves in its own save.
        if (Modo == 2) {
            s.SezioneNumero = QStringLiteral("RESOMERCE");
            s.NumeroProposto = NumFat;
        }
        return registra(s);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
}

void TFAcqPage::BSalvaClick()
{
    if (!Testata || !TElementi.active())
        return;
    if (!fornitoreScelto()) {
        plat::dialogs().error(QStringLiteral("Devi scegliere un Fornitore!"));
        return;
    }
    // `d` only receives the parsed value; the result of the call decides whether the save goes on.
    QDate d;
    if (!ParseDataDoc(d, Testata->fieldByName("DATAFAT").asString()))
        return;
    if (!salvaOrdine()) {
        // A failed save leaves the document open and working, also after a print.
        Caricamento = 0;
        return;
    }
    // Keeps RecalcTable and DBClienteChange idle while the editor closes, so that they cannot
    // touch the document just saved.
    Caricamento = 1;
    CloseEditor();
}

// After a print or a mail the document already exists outside the program, so leaving takes the
// save path. Before that the base editor's own exit applies.
void TFAcqPage::BUscitaClick()
{
    if (Stampato) {
        BSalvaClick();
        return;
    }
    TFAAcqPage::BUscitaClick();
}

bool TFAcqPage::controlliStampa()
{
    if (!Testata || !TElementi.active())
        return false;
    if (!fornitoreScelto()) {
        plat::dialogs().error(QStringLiteral("Devi scegliere un Fornitore!"));
        return false;
    }
    QDate d;
    if (!ParseDataDoc(d, Testata->fieldByName("DATAFAT").asString())) {
        datafat->setFocus();
        return false;
    }
    return true;
}

// The printer is chosen before the document is frozen, so giving up there leaves it open for
// editing. Once consegnaPerStampa has succeeded the path leads to BSalvaClick whatever the answer
// about prices: Cancel skips the drawing, not the save.
void TFAcqPage::RxSpeedButton1Click()
{
    if (!controlliStampa())
        return;
    const std::optional<plat::PrintDestination> destinazione = SceltaStampante();
    if (!destinazione)
        return;
    if (!consegnaPerStampa())
        return;
    bool stampa = true;
    if (Modo == 1) {
        const plat::Answer a = plat::dialogs().confirmCancel(QStringLiteral("Stampare i prezzi?"));
        stampa = a != plat::Answer::Cancel;
        StampaPrezzi = a == plat::Answer::Yes;
    } else {
        // consegnaPerStampa has just set Caricamento to 1, so it is lowered for this one call to
        // let the instalments follow the final total. A return asks nothing about prices:
        // PrezzoDDT decides.
        const QScopedValueRollback<int> sblocca(Caricamento, 0);
        PP->RecalcRate();
        StampaPrezzi = PrezzoDDT;
    }
    if (stampa) {
        // A drawing that fails is reported by the print itself; the save runs all the same.
        const OrdineStampa doc = DatiStampa();
        EseguiStampa(*destinazione, 1, lname->text() + QLatin1Char(' ') + numfat->text(),
                     [&](plat::Canvas &canvas) { DisegnaOrdine(canvas, doc); });
    }
    BSalvaClick();
}

// The order of steps matters. The open cell edit is handed over first so that the totals include
// it, then the totals are computed, and only then is the document frozen. With Caricamento set
// earlier RecalcTable would return at once and the print would show old totals.
bool TFAcqPage::consegnaPerStampa()
{
    try {
        if (!ConsegnaCelle(righeMostrate()))
            return false;
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    RecalcTable();
    // RecalcTable only notes a failed write in `m_totali`, so the outcome has to be asked for
    // before the document counts as printed.
    if (!m_totali.controlla())
        return false;
    // From here the document is printed: its totals stay as drawn, and leaving saves it.
    Caricamento = 1;
    Stampato = 1;
    return true;
}

// Prepares the rows and totals as a print does but leaves Stampato alone, so the order can still
// be edited or abandoned after the preview. Returns have no preview.
void TFAcqPage::bantepClick()
{
    if (Modo != 1 || !controlliStampa())
        return;
    try {
        if (!ConsegnaCelle(righeMostrate()))
            return;
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    RecalcTable();
    if (!chiediPrezzi())
        return;
    if (!FPaint)
        return;
    // Holds Caricamento at 1 while the modal preview is open, so nothing is recomputed under the
    // drawing, and gives back the earlier value when it closes.
    const QScopedValueRollback<int> disegno(Caricamento, 1);
    FPaint->SuFile = false;
    FPaint->Modo = TFPaint::ModoOrdine;
    FPaint->exec();
}

// The question about prices comes before the freeze, so Cancel leaves the order as it was. After
// it the order is frozen, drawn for the mail form, and saved only when the message has been
// prepared.
void TFAcqPage::bemailClick()
{
    if (Modo != 1 || !controlliStampa() || !FSend)
        return;
    const plat::Answer a = plat::dialogs().confirmCancel(QStringLiteral("Riportare i prezzi?"));
    if (a == plat::Answer::Cancel)
        return;
    StampaPrezzi = a == plat::Answer::Yes;
    if (!consegnaPerStampa())
        return;
    const OrdineStampa doc = DatiStampa(true);
    // The e-mail form draws the order's pages (its mode 3) here; the other modes stay with
    // whoever set the routine.
    auto prima = TFSend::DisegnaPagine;
    // The routine refers to local variables such as `doc`, so it is valid only while this method
    // runs; that is why `prima` goes back in place once InviaDocumento has returned. `prima`
    // itself is captured by copy.
    TFSend::DisegnaPagine = [&, prima](int modo, const TFSend::PaginaPronta &pagina) -> qint64 {
        if (modo != 3) {
            if (!prima)
                throw std::runtime_error("documento non disponibile per l'invio");
            return prima(modo, pagina);
        }
        // The mail form takes the image alone, so the last-page flag that PaintOrdine supplies is
        // dropped. The `true` asks for monochrome pages.
        PaintOrdine(
            doc, [&](const QImage &p, bool) { pagina(p); }, true);
        // The number returned for the document is NUMFAT with its fraction cut off.
        return qint64(valore(*Testata, "NUMFAT"));
    };
    const QString email = posizionaFornitore() ? TClienti.fieldByName("EMAIL").asString() : QString();
    const bool preparata = FSend->InviaDocumento(
        3, email, QStringLiteral("ORDINE N. ") + numfat->text() + QStringLiteral(" DEL ") + datafat->text(),
        DBCliente->currentText());
    TFSend::DisegnaPagine = prima;
    if (!preparata) {
        // No message text to send with: the order stays open as it was.
        Caricamento = 0;
        Stampato = 0;
        return;
    }
    BSalvaClick();
}

// Copies all that the drawing needs, so that DisegnaOrdine reads no table or widget. StampaPrezzi
// must hold the user's choice before the call, because it decides whether the price columns are
// drawn.
OrdineStampa TFAcqPage::DatiStampa(bool anteprima)
{
    OrdineStampa d;
    d.reso = Modo == 2;
    d.prezzi = StampaPrezzi;
    d.fornitore = DBCliente->currentText();
    d.indirizzo = Testata->fieldByName("INDIRIZZO").asString();
    d.cap = Testata->fieldByName("CAP").asString();
    d.citta = Testata->fieldByName("CITTA").asString();
    d.prov = Testata->fieldByName("PROV").asString();
    d.pivacf = Testata->fieldByName("PIVACF").asString();
    // The address above comes from the document's own header, while phone and fax come from the
    // supplier's current row. They stay empty when that row is not found.
    if (posizionaFornitore()) {
        d.telefono = TClienti.fieldByName("TELEFONO").asString();
        d.fax = TClienti.fieldByName("FAX").asString();
    }
    d.numero = numfat->text();
    d.data = datafat->text();
    d.imponibile = valore(*Testata, "IMPONIBILE");
    d.imposta = valore(*Testata, "IMPOSTA");
    d.totale = valore(*Testata, "TOTALE");
    d.consegna = Testata->fieldByName("CONSEGNA").asString();
    d.aspetto = easpetto->text();
    d.causale = ecausale->text();
    d.colli = Testata->fieldByName("COLLI").asString();
    d.peso = valore(*Testata, "PESO");
    d.dataT = Testata->fieldByName("DATAT").asString();
    d.oraT = Testata->fieldByName("ORATR").asString();
    // A row without a description is left off the paper, even if it carries a quantity or a price.
    PerOgniRigaMostrata(righeMostrate(), [&](db::Table &e) {
        if (e.fieldByName("DESCRIZION").asString().isEmpty())
            return;
        d.righe.push_back(rigaStampa(e));
    });
    // The heading is built for one medium, so a caller must pass the same `anteprima` here and to
    // DisegnaOrdine, which chooses its page style by the same rule.
    d.intestazione = companyHeader(FConfig, anteprima ? PageStyle::preview() : PageStyle::printer());
    return d;
}

// Opening from the archives and the conversion.

namespace {

// FAcqPage is null while the new editor is being built, so code reached from the constructor
// cannot use the deleted one.
TFAcqPage *nuovoEditore(QWidget *pannello, db::Table &testata, int Modo, int Nuovo)
{
    delete FAcqPage; // the previous editor: its unsaved new row goes with it
    FAcqPage = nullptr;
    FAcqPage = new TFAcqPage(pannello);
    FAcqPage->Apri({&testata, Nuovo != 0, Modo}); // the set-up runs here
    return FAcqPage;
}

} // namespace

TFAcqPage *NuovoOrdineReso(QWidget *pannello, db::Table &testata, int Modo)
{
    return nuovoEditore(pannello, testata, Modo, 1);
}

// The row is looked up before the open editor is touched: with an unknown NUMREG the previous
// editor stays as it was.
TFAcqPage *ApriOrdineReso(QWidget *pannello, db::Table &testata, int Modo, int NumReg)
{
    if (!testata.active())
        testata.open();
    if (!TrovaCodice(testata, QStringLiteral("NUMREG"), NumReg))
        return nullptr;
    return nuovoEditore(pannello, testata, Modo, 0);
}

void ChiudiOrdineReso(db::Table &testata)
{
    if (FAcqPage && FAcqPage->testata() == &testata) {
        delete FAcqPage;
        FAcqPage = nullptr;
    }
}
