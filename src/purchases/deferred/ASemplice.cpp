/*
 * Edits a deferred purchase invoice, which has no lines of its own but gathers a supplier's
 * delivery notes. `Libere` holds the notes that can be chosen and `Bolle` those on the invoice;
 * the grids are redrawn from these lists, and `Bolle` is mirrored in the work table SEMPLICE.
 * Choosing a supplier refills the first list and empties the second, and adding or removing a note
 * recalculates the header's totals. Saving checks the header, recalculates once more and passes
 * everything to SalvaDifferitaAcquisto. While Caricamento is set, the change handlers do nothing.
 */
#include "purchases/deferred/ASemplice.h"

#include "sales/editor/IntestazioneEditor.h"

#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"
#include "purchases/editor/Acquisto.h"
#include "sales/editor/TestataAperta.h"
#include "sales/editor/TestataDocumento.h"
#include "sales/payment/PagamentoPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

TFASemplice *FASemplice = nullptr;

namespace {

// A display-only list that starts without rows: callers set the row count before they fill a row.
QTableWidget *elenco(const char *nome, const QStringList &titoli, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(titoli.size()), parent);
    t->setObjectName(QLatin1String(nome));
    t->setHorizontalHeaderLabels(titoli);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Quantities and amounts stand right, under one another.
void riga(QTableWidget *t, int r, const QStringList &celle, const QList<int> &aDestra = {})
{
    for (int c = 0; c < celle.size(); ++c) {
        auto *cella = new QTableWidgetItem(celle[c]);
        if (aDestra.contains(c))
            cella->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(r, c, cella);
    }
}

// Each column as wide as its caption and the widest text it may hold.
int larghezza(const QTableWidget *t, int c, const QString &esempio)
{
    // The caption is measured in bold so that it still fits when the header draws it that way; 24
    // and 12 pixels are added as margin.
    QFont grassetto = t->horizontalHeader()->font();
    grassetto.setBold(true);
    const QString titolo = t->horizontalHeaderItem(c)->text();
    return std::max(QFontMetrics(grassetto).horizontalAdvance(titolo) + 24,
                    t->fontMetrics().horizontalAdvance(esempio) + 12);
}

} // namespace

TFASemplice::TFASemplice(QWidget *parent)
    : TEditorDocumento(parent, QStringLiteral("FASemplice"), QStringLiteral("FORNITOR"), RigheEditor::Nessuna)
{
    QVBoxLayout *col = m_corpo;
    col->setSpacing(-1); // the style's own room between the rows
    auto *testa = new QHBoxLayout;
    // The base class has already made both buttons. They get a second name here, so BAnnulla and
    // BUscita are one object, as are bsalva and BSalva.
    BAnnulla = BUscita;
    BAnnulla->setObjectName(QStringLiteral("BAnnulla"));
    bsalva = BSalva;
    bsalva->setObjectName(QStringLiteral("bsalva"));
    lname = IntestazioneEditor(testa, this, QStringLiteral("FATTURA ACQUISTO DIFFERITA"), {BAnnulla, bsalva});
    col->addLayout(testa);

    auto *striscia = new QHBoxLayout;
    striscia->addWidget(new QLabel(QStringLiteral("Fornitore"), this));
    DBCliente = new plat::DBLookupCombo(QStringLiteral("DBCliente"), this);
    DBCliente->setMinimumWidth(200);
    // `activated` comes from a choice by the user and not from setting the index in code, so
    // showing a stored supplier does not empty the list of notes.
    connect(DBCliente, &QComboBox::activated, this, &TFASemplice::DBClienteChange);
    striscia->addWidget(DBCliente, 1);
    striscia->addWidget(new QLabel(QStringLiteral("Numero"), this));
    numfat = new plat::DBEdit(QStringLiteral("numfat"), this);
    numfat->setMaxLength(20);
    numfat->setFixedWidth(110);
    // setText does not emit textEdited and moves the cursor to the end, so the signal is sent by
    // hand and the position put back. The nested call finds the text already in upper case and
    // stops there: typing "a12" ends as "A12", handed on once more.
    connect(numfat, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Typed upper case: the text is put right and handed to the field as typed.
        if (t != t.toUpper()) {
            const int pos = numfat->cursorPosition();
            numfat->setText(t.toUpper());
            numfat->setCursorPosition(pos);
            emit numfat->textEdited(numfat->text());
        }
    });
    striscia->addWidget(numfat);
    striscia->addWidget(new QLabel(QStringLiteral("Data"), this));
    datafat = new plat::DBEdit(QStringLiteral("datafat"), this);
    plat::FormaData(datafat);
    striscia->addWidget(datafat);
    striscia->addWidget(new QLabel(QStringLiteral("N° Carico"), this));
    DBEdit1 = new plat::DBEdit(QStringLiteral("DBEdit1"), this);
    DBEdit1->setFixedWidth(70);
    striscia->addWidget(DBEdit1);
    col->addLayout(striscia);

    ts = new QTabWidget(this);
    ts->setObjectName(QStringLiteral("ts"));
    // Connected before the tabs are added, and adding the first one already emits this signal;
    // tsChange leaves at once when no document is open.
    connect(ts, &QTabWidget::currentChanged, this, &TFASemplice::tsChange);
    PD = new QWidget(ts);
    PD->setObjectName(QStringLiteral("PD"));
    auto *g = new QGridLayout(PD);
    g->addWidget(new QLabel(QStringLiteral("elenco DDT ricevuti"), PD), 0, 0);
    DBGrid1 =
        elenco("DBGrid1", {QStringLiteral("DDT N°"), QStringLiteral("Data"), QStringLiteral("Totale")}, PD);
    g->addWidget(DBGrid1, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("dettaglio DDT"), PD), 2, 0);
    gdettaglio = elenco("gdettaglio",
                        {QStringLiteral(" Codice"), QStringLiteral("Descrizione"), QStringLiteral("Q.tà"),
                         QStringLiteral("Prezzo")},
                        PD);
    g->addWidget(gdettaglio, 3, 0);
    gdettaglio->horizontalHeader()->setStretchLastSection(false);
    gdettaglio->setColumnWidth(0, larghezza(gdettaglio, 0, QStringLiteral("WWWWWW")));
    gdettaglio->setColumnWidth(2, larghezza(gdettaglio, 2, QStringLiteral("99.999,999")));
    gdettaglio->setColumnWidth(3, larghezza(gdettaglio, 3, QStringLiteral("9.999.999,99")));
    // Brings the list's resize events to eventFilter, which sets the width of column 1.
    gdettaglio->installEventFilter(this);
    DBGrid1->setColumnWidth(1, larghezza(DBGrid1, 1, QStringLiteral("00/00/00000")));
    // The detail follows the current note, whether the user or BAddClick moves the selection.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, &TFASemplice::mostraDettaglio);
    auto *bottoni = new QVBoxLayout;
    b1 = toolButton(PD, "b1", QStringLiteral("Aggiungi"));
    b2 = toolButton(PD, "b2", QStringLiteral("Rimuovi"));
    connect(b1, &QToolButton::clicked, this, &TFASemplice::BAddClick);
    connect(b2, &QToolButton::clicked, this, &TFASemplice::BDelClick);
    bottoni->addStretch();
    bottoni->addWidget(b1);
    bottoni->addWidget(b2);
    bottoni->addStretch();
    // The buttons span grid rows 1 to 3 and so stand centred between the two sides.
    g->addLayout(bottoni, 1, 1, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("DDT in fattura"), PD), 0, 2);
    DBGrid2 = elenco("DBGrid2", {QStringLiteral("DDT N°"), QStringLiteral("Data")}, PD);
    g->addWidget(DBGrid2, 1, 2, 3, 1);
    // The notes and their detail take two thirds: the detail's four columns need the room.
    g->setColumnStretch(0, 2);
    g->setColumnStretch(2, 1);
    PP = new TPagamentoPanel(ts);
    PP->setObjectName(QStringLiteral("PP"));
    PP->SoloVociPiene = true;
    PP->isbanca->setText(QStringLiteral("Pagamento con prelievo dalla banca"));
    PP->cbancaacconto->setText(QStringLiteral("Pagamento con prelievo dalla banca"));
    ts->addTab(PD, QStringLiteral("Dettaglio Acquisto"));
    ts->addTab(PP, QStringLiteral("Pagamento"));
    col->addWidget(ts, 1);

    auto *piede = new QHBoxLayout;
    LNetto = NettoRighe(this, piede);
    // Each caption above its field: side by side they do not fit an 800-pixel screen whole.
    dbspesei = CampoTotaleSotto(this, piede, "dbspesei", QStringLiteral("Spese Varie"));
    dbsconto = CampoTotaleSotto(this, piede, "dbsconto", QStringLiteral("Sconto %"));
    DBText2 = CampoTotaleSotto(this, piede, "DBText2", QStringLiteral("Imponibile"));
    DBText3 = CampoTotaleSotto(this, piede, "DBText3", QStringLiteral("Imposta"));
    DBTotale = CampoTotaleSotto(this, piede, "DBTotale", QStringLiteral("Totale "));
    TotaliCalcolati({DBText2, DBText3, DBTotale});
    CaselleTotali({dbspesei, dbsconto, DBText2, DBText3, DBTotale});
    col->addLayout(piede);

    // Discount and expenses are what CalcoloFattura reads from the header; the other three figures
    // are what it writes there.
    totaliSeguono({dbsconto, dbspesei});
    collegaPagamento(PP);
}

TFASemplice::~TFASemplice()
{
    // The global may already point to a newer editor, which must be left alone.
    if (FASemplice == this)
        FASemplice = nullptr;
}

bool TFASemplice::eventFilter(QObject *o, QEvent *e)
{
    // "Descrizione" takes what the other three columns leave.
    if (o == gdettaglio && e->type() == QEvent::Resize) {
        const int altre =
            gdettaglio->columnWidth(0) + gdettaglio->columnWidth(2) + gdettaglio->columnWidth(3);
        // In a list 600 pixels wide whose other columns take 300, the description gets 600 - 300 -
        // 22 = 278. In one 350 wide just 28 would remain, so the minimum of 60 applies.
        gdettaglio->setColumnWidth(1, std::max(60, gdettaglio->width() - altre - 22));
    }
    return QWidget::eventFilter(o, e);
}

// Prepares the editor for a new or a stored invoice. The fields are bound to Testata before the
// header is filled in or put in edit, and the two lists are complete before the work table and the
// grids are written from them.
void TFASemplice::apriDocumento()
{
    // The supplier of a stored invoice is fixed, because its notes belong to that supplier.
    DBCliente->setEnabled(Nuovo != 0);
    ts->setCurrentIndex(0);
    Bolle.clear();
    Libere.clear();
    // Closed and opened again so that the lookup starts from a fresh reading of the suppliers.
    TClienti.close();
    TClienti.open();
    preparaPagamento();
    DBCliente->setDataSource(Testata, QStringLiteral("NUMFOR"));
    DBCliente->setLookup(&TClienti, QStringLiteral("CODICE"), QStringLiteral("NOME"));
    LegaCampiAcquisto(Testata, numfat, datafat, DBEdit1, dbsconto, dbspesei, DBText2, DBText3, DBTotale);
    setWindowTitle(Nuovo ? QStringLiteral("Nuova Fattura") : QStringLiteral("Modifica Fattura"));
    // Stays 0 for a new invoice until the save hands back the number it was stored under.
    NumReg = 0;
    if (Nuovo) {
        // Kept apart from the field because the user can change the load number; the save receives
        // this first proposal as NumeroProposto.
        NumFat = NumeroCaricoProposto();
        Testata->append();
        Testata->fieldByName("DATAFAT").setString(TestoData(plat::Clock::today()));
        Testata->fieldByName("NUMFAT").setInteger(NumFat);
        Testata->fieldByName("NUMERO").setString(QString());
        // The letter by which the invoice archive sends a row to the deferred editor.
        Testata->fieldByName("TIPO").setString(QStringLiteral("S"));
        Testata->fieldByName("PAGATO").setBoolean(false);
        Testata->fieldByName("PAGAMENTO").setString(QStringLiteral("Rimessa Diretta"));
        Testata->fieldByName("ISCONTAB").setBoolean(true);
        pagamentoNuovo();
    } else {
        NumReg = Testata->fieldByName("NUMREG").asInteger();
        CaricaAccontoTestata(FDB->Database, *Testata, *PP);
        editTestata();
        Bolle = BolleAcquistoDellaFattura(FDB->Database, NumReg, lettura());
        posizionaAnagrafica("NUMFOR");
        qint64 numfor = 0;
        // When NUMFOR does not read as a whole number, `Libere` stays empty as cleared above, and
        // the invoice opens with its own notes alone.
        if (LeggiIntero(Testata->fieldByName("NUMFOR").asString(), numfor))
            Libere = BolleAcquistoDaFatturare(FDB->Database, int(numfor));
    }
    scriviSemplice();
    mostraLibere();
    mostraBolle();
}

void TFASemplice::documentoCaricato()
{
    PP->mostraAcconto(Testata->fieldByName("ISACCONTI").asBoolean());
}

void TFASemplice::documentoPronto()
{
    if (Nuovo)
        DBCliente->setFocus();
}

// Rewrites SEMPLICE from `Bolle`, so it must run after each change to that list. A DbError leaves
// before the commit, and the callers that changed the list by one note then undo that change to
// keep the two in step.
void TFASemplice::scriviSemplice()
{
    // A work table emptied and refilled in one save.
    db::Table t(&FDB->Database, QStringLiteral("SEMPLICE"));
    t.open();
    db::SaveScope salva(FDB->Database, QStringLiteral("DDT in fattura"));
    t.emptyTable();
    for (const BollaAcquisto &b : Bolle) {
        t.append();
        // The work table takes ten characters: "2024/000123/A" is stored as "2024/00012". The full
        // number stays in `Bolle`, and NUMREG identifies the note.
        t.fieldByName("NUMERO").setString(b.numero.left(10));
        t.fieldByName("NUMREG").setInteger(b.numReg);
        t.fieldByName("TOTALE").setFloat(b.totale);
        t.fieldByName("DATA").setString(b.data);
        t.post();
    }
    salva.commit();
}

void TFASemplice::mostraLibere()
{
    DBGrid1->setRowCount(int(Libere.size()));
    for (int r = 0; r < Libere.size(); ++r)
        riga(DBGrid1, r, {Libere[r].numero, Libere[r].data, FormatImporto(false, Libere[r].totale)}, {2});
    if (!Libere.isEmpty())
        DBGrid1->setCurrentCell(0, 0);
    // Called directly as well, since the signal does not come when the list is empty or the
    // current cell was already the first; the detail would go on showing the earlier supplier's
    // note.
    mostraDettaglio();
}

void TFASemplice::mostraDettaglio()
{
    gdettaglio->setRowCount(0);
    const int r = DBGrid1->currentRow();
    // currentRow() is -1 when nothing is selected, and while the grid is being refilled it may not
    // match `Libere`; the detail then stays empty.
    if (r < 0 || r >= Libere.size())
        return;
    try {
        db::Table righe(&FDB->Database, QStringLiteral("ARCART_C"), QStringLiteral("NUMREG"));
        righe.open();
        righe.setRange(Libere[r].numReg, Libere[r].numReg);
        for (righe.first(); !righe.eof(); righe.next()) {
            const int n = gdettaglio->rowCount();
            gdettaglio->setRowCount(n + 1);
            riga(gdettaglio, n,
                 {righe.fieldByName("CODEDUE").asString(), righe.fieldByName("DESCRIZION").asString(),
                  FormatQuantita(righe.fieldByName("QUANTITA").asFloat()).trimmed(),
                  FormatImporto(true, righe.fieldByName("PREZZO").asFloat())},
                 {2, 3});
        }
    } catch (const db::DbError &e) {
        // Lines read before the error remain in the grid.
        plat::dialogs().error(e.message());
    }
}

void TFASemplice::mostraBolle()
{
    DBGrid2->setRowCount(int(Bolle.size()));
    for (int r = 0; r < Bolle.size(); ++r)
        riga(DBGrid2, r, {Bolle[r].numero, Bolle[r].data});
}

void TFASemplice::DBClienteChange()
{
    // posizionaAnagrafica also puts TClienti on the chosen supplier, whose row is read below, so
    // it comes last in the test and must succeed.
    if (Caricamento || !Testata || !posizionaAnagrafica("NUMFOR"))
        return;
    plat::BusyCursor clessidra;
    try {
        editTestata();
        CopiaFornitore(*Testata, TClienti, true);
        // The notes chosen so far belong to the former supplier and cannot stay on this invoice.
        Bolle.clear();
        scriviSemplice();
        Libere = BolleAcquistoDaFatturare(FDB->Database, TClienti.fieldByName("CODICE").asInteger());
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    mostraLibere();
    mostraBolle();
}

// Adds the current free note to the invoice and moves to the next, so repeated clicks take the
// notes one after another: with three notes the clicks start from rows 0, 1 and 2, and the
// selection then stays on row 2. The note is not taken out of `Libere`; when AggiungiBolla refuses
// it, nothing is rewritten and the selection still moves on.
void TFASemplice::BAddClick()
{
    const int r = DBGrid1->currentRow();
    if (Libere.isEmpty() || r < 0 || r >= Libere.size())
        return;
    if (AggiungiBolla(Bolle, Libere[r])) {
        try {
            scriviSemplice();
        } catch (const db::DbError &e) {
            // The refused note is the last one in the list, so taking off the end restores what
            // SEMPLICE still holds.
            Bolle.removeLast();
            plat::dialogs().error(e.message());
            return;
        }
        mostraBolle();
    }
    if (r + 1 < Libere.size())
        DBGrid1->setCurrentCell(r + 1, 0);
    CalcoloFattura();
}

void TFASemplice::BDelClick()
{
    const int r = DBGrid2->currentRow();
    if (Bolle.isEmpty() || r < 0 || r >= Bolle.size())
        return;
    const BollaAcquisto tolta = Bolle.takeAt(r);
    try {
        scriviSemplice();
    } catch (const db::DbError &e) {
        // Put back at its old position, so the list keeps matching the grid, which has not been
        // redrawn.
        Bolle.insert(r, tolta);
        plat::dialogs().error(e.message());
        return;
    }
    mostraBolle();
    CalcoloFattura();
}

void TFASemplice::tsChange(int)
{
    if (Caricamento || !Aperto())
        return;
    // Totals come before instalments, which have to be worked out on the current total.
    CalcoloFattura();
    PP->RecalcRate();
}

// Recomputes the totals from the lines of the chosen notes plus the header's discount and
// expenses. It reads `Bolle`, not SEMPLICE, so it can run whenever that list changes. A missing
// configuration passes 0 in place of ImpoSpe.
void TFASemplice::CalcoloFattura()
{
    if (Caricamento || !Testata || !Aperto())
        return;
    try {
        const TotaliAcquisto t = CalcolaTotaliAcquisto(
            Testata->fieldByName("SCONTO").asFloat(), Testata->fieldByName("SPESEI").asFloat(),
            FConfig ? FConfig->ImpoSpe : 0, RigheBolleAcquisto(FDB->Database, Bolle, DecDet), DecTot);
        MostraTotale(LNetto, FormatImporto(false, t.netto));
        Totale = t.totale;
        scriviTotali({{"IMPONIBILE", t.imponibile}, {"IMPOSTA", t.imposta}, {"TOTALE", Totale}});
    } catch (const db::DbError &e) {
        // Said once, when the invoice is stored; the choice of notes goes on meanwhile.
        m_totali.nonScritti(e, Testata, {"IMPONIBILE", "IMPOSTA", "TOTALE"});
    }
}

// Checks date, supplier and invoice number in turn and stops at the first that fails, with the
// editor still open. Only then are totals and instalments brought up to date and the data
// collected for the save.
void TFASemplice::BSalvaClick()
{
    if (!Aperto())
        return;
    QDate d;
    if (!ParseDataDoc(d, Testata->fieldByName("DATAFAT").asString())) {
        datafat->setFocus();
        return;
    }
    // Needed for more than the check: it leaves TClienti on the supplier whose NOME is read
    // further down.
    if (!posizionaAnagrafica("NUMFOR")) {
        plat::dialogs().error(QStringLiteral("Devi scegliere un Fornitore!"));
        return;
    }
    if (LTrim(Testata->fieldByName("NUMERO").asString()).isEmpty()) {
        plat::dialogs().error(QStringLiteral("Devi inserire il numero della Fattura!"));
        numfat->setFocus();
        return;
    }
    // Makes sure that controlla() judges the figures about to be stored, whatever was changed
    // since the last calculation.
    CalcoloFattura();
    if (!m_totali.controlla())
        return;
    PP->RecalcRate();
    // Declared outside the try block so that the catch can reach it. It is still empty if the
    // failure comes before the header is captured, and then there is nothing to restore.
    std::optional<TestataAperta> aperta;
    try {
        SalvataggioDifferitaAcq s;
        s.Nuovo = Nuovo != 0;
        s.NumReg = NumReg;
        s.Numero = Testata->fieldByName("NUMERO").asString();
        s.Fornitore = TClienti.fieldByName("NOME").asString();
        s.Bolle = Bolle;
        s.Acconto = PP->importoAcconto();
        s.NotaAcconto = PP->enoteacconto->text();
        s.AccontoInBanca = PP->cbancaacconto->isChecked();
        s.NumeroProposto = NumFat;
        s.Letti = letti();
        // Silences the change handlers while the save writes to the header; otherwise they could
        // recalculate on half-written data. The catch clears it again, because the editor stays in
        // use after a failure.
        Caricamento = 1;
        // Must precede the save, since ripristina() brings the header back to how it was at this
        // point.
        aperta.emplace(*Testata);
        SalvaDifferitaAcquisto(FDB->Database, *Testata, s);
        NumReg = s.NumReg;
    } catch (const db::DbError &e) {
        Caricamento = 0;
        // The header is restored before any message is shown. A failed restore gives a text of its
        // own, shown after the cause.
        const QString errore = aperta ? aperta->ripristina() : QString();
        plat::dialogs().error(e.message());
        if (!errore.isEmpty())
            plat::dialogs().error(errore);
        rileggiSeCambiato(e);
        return;
    }
    CloseEditor();
}

void TFASemplice::BUscitaClick()
{
    // Nothing is asked and nothing is stored: the notes keep their links as they were.
    scarta();
}
