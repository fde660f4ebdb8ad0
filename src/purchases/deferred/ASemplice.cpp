#include "purchases/deferred/ASemplice.h"

#include "sales/editor/AperturaDocumento.h"
#include "sales/editor/IntestazioneEditor.h"

#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"
#include "purchases/editor/Acquisto.h"
#include "sales/editor/TestataAperta.h"
#include "sales/editor/TestataDocumento.h"
#include "sales/editor/UscitaEditor.h"
#include "sales/payment/PagamentoPanel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

TFASemplice *FASemplice = nullptr;

namespace {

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
    QFont grassetto = t->horizontalHeader()->font();
    grassetto.setBold(true);
    const QString titolo = t->horizontalHeaderItem(c)->text();
    return std::max(QFontMetrics(grassetto).horizontalAdvance(titolo) + 24,
                    t->fontMetrics().horizontalAdvance(esempio) + 12);
}

QString importoTotali(const db::Field &f)
{
    return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecTot);
}

} // namespace

TFASemplice::TFASemplice(QWidget *parent)
    : QWidget(parent), TClienti(&FDB->Database, QStringLiteral("FORNITOR"), QStringLiteral("NOME"))
{
    setObjectName(QStringLiteral("FASemplice"));
    m_registro.set({[this] { return m_aperto && EditorRegistry::rowImage(*Testata) != m_testataIniziale; },
                    [this] {
                        if (m_aperto)
                            BUscitaClick();
                        return !m_aperto;
                    },
                    [this] { return m_inApertura != 0; }});
    setAutoFillBackground(true);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 0, 4, 4);
    auto *testa = new QHBoxLayout;
    BAnnulla = toolButton(this, "BAnnulla", QStringLiteral("Annulla"));
    bsalva = toolButton(this, "bsalva", QStringLiteral("Salva"));
    lname = IntestazioneEditor(testa, this, QStringLiteral("FATTURA ACQUISTO DIFFERITA"), {BAnnulla, bsalva});
    col->addLayout(testa);

    auto *striscia = new QHBoxLayout;
    striscia->addWidget(new QLabel(QStringLiteral("Fornitore"), this));
    DBCliente = new plat::DBLookupCombo(QStringLiteral("DBCliente"), this);
    DBCliente->setMinimumWidth(200);
    striscia->addWidget(DBCliente, 1);
    striscia->addWidget(new QLabel(QStringLiteral("Numero"), this));
    numfat = new plat::DBEdit(QStringLiteral("numfat"), this);
    numfat->setMaxLength(20);
    numfat->setFixedWidth(110);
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
    datafat->setFixedWidth(datafat->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    striscia->addWidget(datafat);
    striscia->addWidget(new QLabel(QStringLiteral("N° Carico"), this));
    DBEdit1 = new plat::DBEdit(QStringLiteral("DBEdit1"), this);
    DBEdit1->setFixedWidth(70);
    striscia->addWidget(DBEdit1);
    col->addLayout(striscia);

    ts = new QTabWidget(this);
    ts->setObjectName(QStringLiteral("ts"));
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
    gdettaglio->installEventFilter(this);
    DBGrid1->setColumnWidth(1, larghezza(DBGrid1, 1, QStringLiteral("00/00/00000")));
    auto *bottoni = new QVBoxLayout;
    b1 = toolButton(PD, "b1", QStringLiteral("Aggiungi"));
    b2 = toolButton(PD, "b2", QStringLiteral("Rimuovi"));
    bottoni->addStretch();
    bottoni->addWidget(b1);
    bottoni->addWidget(b2);
    bottoni->addStretch();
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
    LNetto = new QLabel(this);
    LNetto->setObjectName(QStringLiteral("LNetto"));
    piede->addWidget(new QLabel(QStringLiteral("Netto"), this));
    piede->addWidget(LNetto);
    piede->addStretch();
    // Each caption above its field: side by side they do not fit an 800-pixel screen whole.
    const auto totale = [&](const char *nome, const QString &etichetta) {
        auto *colonna = new QVBoxLayout;
        colonna->setSpacing(1);
        colonna->addWidget(new QLabel(etichetta, this));
        auto *e = new plat::DBEdit(QLatin1String(nome), this);
        e->setMaximumWidth(110);
        e->setMinimumWidth(std::min(110, e->fontMetrics().horizontalAdvance(QStringLiteral("9.999.999,99")) + 14));
        e->setAlignment(Qt::AlignRight);
        colonna->addWidget(e);
        piede->addLayout(colonna);
        return e;
    };
    dbspesei = totale("dbspesei", QStringLiteral("Spese Varie"));
    dbsconto = totale("dbsconto", QStringLiteral("Sconto %"));
    DBText2 = totale("DBText2", QStringLiteral("Imponibile"));
    DBText3 = totale("DBText3", QStringLiteral("Imposta"));
    DBTotale = totale("DBTotale", QStringLiteral("Totale "));
    for (plat::DBEdit *e : {DBText2, DBText3, DBTotale}) {
        e->setReadOnly(true);
        e->setDisplayFormat(importoTotali);
        e->setFocusPolicy(Qt::NoFocus);
    }
    CaselleTotali({dbspesei, dbsconto, DBText2, DBText3, DBTotale});
    col->addLayout(piede);

    connect(bsalva, &QToolButton::clicked, this, &TFASemplice::BSalvaClick);
    connect(BAnnulla, &QToolButton::clicked, this, &TFASemplice::BUscitaClick);
    plat::InstallaTasti(this, {BAnnulla, nullptr, nullptr, {}});
    connect(b1, &QToolButton::clicked, this, &TFASemplice::BAddClick);
    connect(b2, &QToolButton::clicked, this, &TFASemplice::BDelClick);
    connect(DBCliente, &QComboBox::activated, this, &TFASemplice::DBClienteChange);
    connect(ts, &QTabWidget::currentChanged, this, &TFASemplice::tsChange);
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, &TFASemplice::mostraDettaglio);
    for (plat::DBEdit *e : {dbsconto, dbspesei})
        connect(e, &QLineEdit::textEdited, this, &TFASemplice::dbscontoChange);
    PP->Totale = [this] { return Totale; };
    PP->Caricamento = [this] { return Caricamento != 0; };
    PP->PagamentoCliente = [this] { return pagamentoFornitore(); };
}

TFASemplice::~TFASemplice()
{
    if (FASemplice == this)
        FASemplice = nullptr;
}

void TFASemplice::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        OpenDocument();
}

bool TFASemplice::eventFilter(QObject *o, QEvent *e)
{
    // "Descrizione" takes what the other three columns leave.
    if (o == gdettaglio && e->type() == QEvent::Resize) {
        const int altre = gdettaglio->columnWidth(0) + gdettaglio->columnWidth(2) + gdettaglio->columnWidth(3);
        gdettaglio->setColumnWidth(1, std::max(60, gdettaglio->width() - altre - 22));
    }
    return QWidget::eventFilter(o, e);
}

void TFASemplice::FitLayout()
{
    if (Finestra::pannello() && parentWidget() == Finestra::pannello())
        setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
}

void TFASemplice::editTestata()
{
    if (Testata->state() == db::Table::State::Browse)
        Testata->edit();
}

bool TFASemplice::posizionaFornitore()
{
    return Testata && PosizionaCliente(*Testata, TClienti, "NUMFOR");
}

QString TFASemplice::pagamentoFornitore()
{
    return PagamentoAnagrafica(TClienti);
}

void TFASemplice::OpenDocument()
{
    if (!Testata)
        return;
    const AperturaDocumento apertura(m_inApertura, Testata);
    if (!apertura)
        return;
    DBCliente->setEnabled(Nuovo != 0);
    FitLayout();
    ts->setCurrentIndex(0);
    Totale = 0;
    Caricamento = 1;
    try {
        Bolle.clear();
        Libere.clear();
        TClienti.close();
        TClienti.open();
        PP->setTestata(Testata, &FDB->TPagamento);
        PP->setAcconto(0, QString(), false);
        DBCliente->setDataSource(Testata, QStringLiteral("NUMFOR"));
        DBCliente->setLookup(&TClienti, QStringLiteral("CODICE"), QStringLiteral("NOME"));
        const std::pair<plat::DBEdit *, const char *> campi[] = {
            {numfat, "NUMERO"},   {datafat, "DATAFAT"},    {DBEdit1, "NUMFAT"},  {dbsconto, "SCONTO"},
            {dbspesei, "SPESEI"}, {DBText2, "IMPONIBILE"}, {DBText3, "IMPOSTA"}, {DBTotale, "TOTALE"}};
        for (const auto &[e, c] : campi)
            e->setDataSource(Testata, QLatin1String(c));
        NumReg = 0;
        if (Nuovo) {
            setWindowTitle(QStringLiteral("Nuova Fattura"));
            NumFat = NumeroCaricoProposto();
            Testata->append();
            Testata->fieldByName("DATAFAT").setString(TestoData(plat::Clock::today()));
            Testata->fieldByName("NUMFAT").setInteger(NumFat);
            Testata->fieldByName("NUMERO").setString(QString());
            Testata->fieldByName("TIPO").setString(QStringLiteral("S"));
            Testata->fieldByName("PAGATO").setBoolean(false);
            Testata->fieldByName("PAGAMENTO").setString(QStringLiteral("Rimessa Diretta"));
            Testata->fieldByName("ISCONTAB").setBoolean(true);
            TClienti.first();
            PP->DefaultPagamento();
            PP->RecalcRate();
        } else {
            setWindowTitle(QStringLiteral("Modifica Fattura"));
            NumReg = Testata->fieldByName("NUMREG").asInteger();
            CaricaAccontoTestata(FDB->Database, *Testata, *PP);
            editTestata();
            Bolle = BolleAcquistoDellaFattura(FDB->Database, NumReg);
            posizionaFornitore();
            qint64 numfor = 0;
            if (LeggiIntero(Testata->fieldByName("NUMFOR").asString(), numfor))
                Libere = BolleAcquistoDaFatturare(FDB->Database, int(numfor));
        }
        scriviSemplice();
    } catch (const db::DbError &e) {
        Caricamento = 0;
        plat::dialogs().error(e.message());
        // An editor that could not be prepared cannot be used: it closes, with nothing stored.
        BUscitaClick();
        return;
    }
    mostraLibere();
    mostraBolle();
    m_aperto = true;
    Caricamento = 0;
    PP->automaticoClick();
    PP->mostraAcconto(Testata->fieldByName("ISACCONTI").asBoolean());
    CalcoloFattura();
    m_testataIniziale = EditorRegistry::rowImage(*Testata);
    if (Nuovo)
        DBCliente->setFocus();
}

void TFASemplice::scriviSemplice()
{
    // A work table emptied and refilled in one save.
    db::Table t(&FDB->Database, QStringLiteral("SEMPLICE"));
    t.open();
    db::SaveScope salva(FDB->Database, QStringLiteral("DDT in fattura"));
    t.emptyTable();
    for (const BollaAcquisto &b : Bolle) {
        t.append();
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
    mostraDettaglio();
}

void TFASemplice::mostraDettaglio()
{
    gdettaglio->setRowCount(0);
    const int r = DBGrid1->currentRow();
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
    if (Caricamento || !Testata || !posizionaFornitore())
        return;
    plat::BusyCursor clessidra;
    try {
        editTestata();
        CopiaFornitore(*Testata, TClienti, true);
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

void TFASemplice::BAddClick()
{
    const int r = DBGrid1->currentRow();
    if (Libere.isEmpty() || r < 0 || r >= Libere.size())
        return;
    if (AggiungiBolla(Bolle, Libere[r])) {
        try {
            scriviSemplice();
        } catch (const db::DbError &e) {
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
        Bolle.insert(r, tolta);
        plat::dialogs().error(e.message());
        return;
    }
    mostraBolle();
    CalcoloFattura();
}

void TFASemplice::dbscontoChange()
{
    if (!Caricamento)
        CalcoloFattura();
}

void TFASemplice::tsChange(int)
{
    if (Caricamento || !m_aperto)
        return;
    CalcoloFattura();
    PP->RecalcRate();
}

void TFASemplice::CalcoloFattura()
{
    if (Caricamento || !Testata || !m_aperto)
        return;
    try {
        const TotaliAcquisto t = CalcolaTotaliAcquisto(
            Testata->fieldByName("SCONTO").asFloat(), Testata->fieldByName("SPESEI").asFloat(),
            FConfig ? FConfig->ImpoSpe : 0, RigheBolleAcquisto(FDB->Database, Bolle, DecDet), DecTot);
        MostraTotale(LNetto, FormatImporto(false, t.netto));
        Totale = t.totale;
        editTestata();
        TotaliTestata::scrivi(*Testata, "IMPONIBILE", t.imponibile, DecTot);
        TotaliTestata::scrivi(*Testata, "IMPOSTA", t.imposta, DecTot);
        TotaliTestata::scrivi(*Testata, "TOTALE", Totale, DecTot);
        m_totali.scritti();
    } catch (const db::DbError &e) {
        // Said once, when the invoice is stored; the choice of notes goes on meanwhile.
        m_totali.nonScritti(e, Testata, {"IMPONIBILE", "IMPOSTA", "TOTALE"});
    }
}

void TFASemplice::BSalvaClick()
{
    if (!m_aperto)
        return;
    QDate d;
    if (!ParseDataDoc(d, Testata->fieldByName("DATAFAT").asString())) {
        datafat->setFocus();
        return;
    }
    if (!posizionaFornitore()) {
        plat::dialogs().error(QStringLiteral("Devi scegliere un Fornitore!"));
        return;
    }
    if (LTrim(Testata->fieldByName("NUMERO").asString()).isEmpty()) {
        plat::dialogs().error(QStringLiteral("Devi inserire il numero della Fattura!"));
        numfat->setFocus();
        return;
    }
    CalcoloFattura();
    if (!m_totali.controlla())
        return;
    PP->RecalcRate();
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
        Caricamento = 1;
        aperta.emplace(*Testata);
        SalvaDifferitaAcquisto(FDB->Database, *Testata, s);
        NumReg = s.NumReg;
    } catch (const db::DbError &e) {
        Caricamento = 0;
        const QString errore = aperta ? aperta->ripristina() : QString();
        plat::dialogs().error(e.message());
        if (!errore.isEmpty())
            plat::dialogs().error(errore);
        return;
    }
    CloseDocument();
}

void TFASemplice::BUscitaClick()
{
    Caricamento = 1;
    AnnullaTestata(Testata);
    CloseDocument();
}

void TFASemplice::CloseDocument()
{
    m_aperto = false;
    m_totali.scritti();
    TClienti.close();
    hide();
}
