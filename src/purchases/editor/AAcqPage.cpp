#include "purchases/editor/AAcqPage.h"

#include "foundation/startup/Opzione.h"
#include "sales/editor/AperturaDocumento.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/IntestazioneEditor.h"

#include "articles/Etichette.h"
#include "articles/Storico.h"
#include "articles/articoli.h"
#include "foundation/cards/Fornitor.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Tasti.h"
#include "purchases/prints/StampaAcquisto.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/editor/TestataAperta.h"
#include "sales/editor/TestataDocumento.h"
#include "sales/editor/UscitaEditor.h"
#include "sales/payment/PagamentoPanel.h"
#include "sales/prints/StampaDocumento.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

TFAAcqPage *FAAcqPage = nullptr;

namespace {

QString importoTotali(const db::Field &f)
{
    return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecTot);
}

double valore(db::Table &t, const char *colonna)
{
    return t.fieldByName(colonna).asFloat();
}

} // namespace

TFAAcqPage::TFAAcqPage(QWidget *parent)
    : QWidget(parent), TElementi(&FDB->Database, QStringLiteral("ELEMENTI")),
      TArticoli(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION")),
      TCodice(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODEDUE")),
      TBarcode(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("BARCODE")),
      TClienti(&FDB->Database, QStringLiteral("FORNITOR"), QStringLiteral("NOME"))
{
    setObjectName(QStringLiteral("FAAcqPage"));
    m_registro.set({[this] { return ModificheNonSalvate(); }, [this] { return Lascia(); },
                    [this] { return m_inApertura != 0; }});
    setAutoFillBackground(true);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 0, 4, 4);
    col->setSpacing(4);

    auto *testa = new QHBoxLayout;
    BUscita = toolButton(this, "BUscita", QStringLiteral("Annulla"));
    BSalva = toolButton(this, "BSalva", QStringLiteral("Salva"));
    RxSpeedButton1 = toolButton(this, "RxSpeedButton1", QStringLiteral("Stampa"));
    lname = IntestazioneEditor(testa, this, QStringLiteral("FATTURA ACQUISTO"),
                               {BUscita, BSalva, RxSpeedButton1});
    col->addLayout(testa);

    auto *striscia = new QHBoxLayout;
    striscia->addWidget(new QLabel(QStringLiteral("Fornitore"), this));
    DBCliente = new plat::DBLookupCombo(QStringLiteral("DBCliente"), this);
    DBCliente->setMinimumWidth(200);
    striscia->addWidget(DBCliente, 1);
    bc1 = toolButton(this, "bc1", QStringLiteral("&Nuovo"));
    bc1->setToolTip(QStringLiteral("Nuovo Fornitore"));
    striscia->addWidget(bc1);
    striscia->addWidget(new QLabel(QStringLiteral("Numero"), this));
    numfat = new plat::DBEdit(QStringLiteral("numfat"), this);
    numfat->setMaxLength(20);
    numfat->setFixedWidth(110);
    striscia->addWidget(numfat);
    striscia->addWidget(new QLabel(QStringLiteral("Data"), this));
    datafat = new plat::DBEdit(QStringLiteral("datafat"), this);
    datafat->setFixedWidth(datafat->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    striscia->addWidget(datafat);
    pnc = new QWidget(this);
    pnc->setObjectName(QStringLiteral("pnc"));
    auto *lc = new QHBoxLayout(pnc);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(new QLabel(QStringLiteral("N° Carico"), pnc));
    DBEdit1 = new plat::DBEdit(QStringLiteral("DBEdit1"), pnc);
    DBEdit1->setFixedWidth(70);
    lc->addWidget(DBEdit1);
    striscia->addWidget(pnc);
    col->addLayout(striscia);

    ts = new QTabWidget(this);
    ts->setObjectName(QStringLiteral("ts"));
    PD = new QWidget(ts);
    PD->setObjectName(QStringLiteral("PD"));
    PP = new TPagamentoPanel(ts);
    PP->setObjectName(QStringLiteral("PP"));
    PP->SoloVociPiene = true;
    PP->cbancaacconto->setText(QStringLiteral("Pagamento con prelievo dalla banca"));
    creaRighe(PD);
    col->addWidget(ts, 1);

    auto *piede = new QHBoxLayout;
    LNetto = new QLabel(this);
    LNetto->setObjectName(QStringLiteral("LNetto"));
    piede->addWidget(new QLabel(QStringLiteral("Netto"), this));
    piede->addWidget(LNetto);
    piede->addStretch();
    const auto totale = [&](QWidget *sopra, QHBoxLayout *riga, const char *nome, const QString &etichetta) {
        riga->addWidget(new QLabel(etichetta, sopra));
        auto *e = new plat::DBEdit(QLatin1String(nome), sopra);
        e->setMaximumWidth(110);
        e->setMinimumWidth(
            std::min(110, e->fontMetrics().horizontalAdvance(QStringLiteral("9.999.999,99")) + 14));
        e->setAlignment(Qt::AlignRight);
        riga->addWidget(e);
        return e;
    };
    PSpese = new QWidget(this);
    PSpese->setObjectName(QStringLiteral("PSpese"));
    auto *ls = new QHBoxLayout(PSpese);
    ls->setContentsMargins(0, 0, 0, 0);
    dbspesei = totale(PSpese, ls, "dbspesei", QStringLiteral("Spese Varie"));
    piede->addWidget(PSpese);
    dbsconto = totale(this, piede, "dbsconto", QStringLiteral("Sconto %"));
    DBText2 = totale(this, piede, "DBText2", QStringLiteral("Imponibile"));
    DBText3 = totale(this, piede, "DBText3", QStringLiteral("IVA"));
    DBTotale = totale(this, piede, "DBTotale", QStringLiteral("Totale "));
    for (plat::DBEdit *e : {DBText2, DBText3, DBTotale}) {
        e->setReadOnly(true);
        e->setDisplayFormat(importoTotali);
        e->setFocusPolicy(Qt::NoFocus);
    }
    CaselleTotali({dbspesei, dbsconto, DBText2, DBText3, DBTotale});
    col->addLayout(piede);

    connect(BSalva, &QToolButton::clicked, this, &TFAAcqPage::BSalvaClick);
    connect(BUscita, &QToolButton::clicked, this, &TFAAcqPage::BUscitaClick);
    plat::InstallaTasti(this, {BUscita, nullptr, nullptr, {}});
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFAAcqPage::RxSpeedButton1Click);
    connect(bc1, &QToolButton::clicked, this, &TFAAcqPage::bc1Click);
    connect(DBCliente, &QComboBox::activated, this, &TFAAcqPage::DBClienteChange);
    connect(ts, &QTabWidget::currentChanged, this, &TFAAcqPage::tsChange);
    for (plat::DBEdit *e : {dbsconto, dbspesei})
        connect(e, &QLineEdit::textEdited, this, &TFAAcqPage::DBScontoChange);

    PP->Totale = [this] { return Totale; };
    PP->Caricamento = [this] { return Caricamento != 0; };
    PP->PagamentoCliente = [this] { return pagamentoFornitore(); };
}

TFAAcqPage::~TFAAcqPage()
{
    if (FAAcqPage == this)
        FAAcqPage = nullptr;
}

void TFAAcqPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFAAcqPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible() && TElementi.active()) {
        PD->layout()->activate();
        colonneGriglia();
    }
}

bool TFAAcqPage::focusNextPrevChild(bool next)
{
    return TabStaysInside(this, next) || QWidget::focusNextPrevChild(next);
}

void TFAAcqPage::FormShow()
{
    FitLayout();
    OpenDocument();
}

void TFAAcqPage::FitLayout()
{
    if (Finestra::pannello() && parentWidget() == Finestra::pannello())
        setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
    layout()->activate();
    PD->layout()->activate();
    colonneGriglia();
    if (FArticoli)
        FArticoli->SetDisponibilita(false);
}

void TFAAcqPage::editTestata()
{
    if (Testata->state() == db::Table::State::Browse)
        Testata->edit();
}

void TFAAcqPage::OpenDocument()
{
    const AperturaDocumento apertura(m_inApertura, Testata);
    if (!apertura)
        return;
    Totale = 0;
    IM->hide();
    Caricamento = 1;
    try {
        pnc->setVisible(Modo == 0);
        dbsconto->setEnabled(Modo != 1);
        PSpese->setVisible(Modo == 0);
        while (ts->count() > 0)
            ts->removeTab(0);
        ts->addTab(PD, QStringLiteral("Dettaglio Acquisto"));
        // The tab strip shows and hides its pages; a note has no payment page at all.
        if (Modo == 0)
            ts->addTab(PP, QStringLiteral("Pagamento"));
        else
            PP->hide();
        ts->setCurrentIndex(0);
        lname->setText(Modo == 1 ? QStringLiteral("DDT ACQUISTO") : QStringLiteral("FATTURA ACQUISTO"));
        TabellaRighe = TabellaRigheAcquisto(Modo);
        Lettera = Modo == 1 ? QStringLiteral("B") : QStringLiteral("F");

        StampaPrezzi = opzione(&TFConfig::PrezzoDDT);
        PrezzoMedio = opzione(&TFConfig::CalcPrzMed);
        AggPrezzi = opzione(&TFConfig::AGGPRZACQ);
        PrezziVendita = opzione(&TFConfig::CalcPrzVnd);

        TestataScritta = false;
        NumReg = 0;
        m_lettore = PreparaRighe(TElementi, {&TClienti, &TArticoli, &TCodice, &TBarcode});
        m_listePronte = false;
        PP->setTestata(Testata, &FDB->TPagamento);
        PP->setAcconto(0, QString(), false);

        DBCliente->setDataSource(Testata, QStringLiteral("NUMFOR"));
        DBCliente->setLookup(&TClienti, QStringLiteral("CODICE"), QStringLiteral("NOME"));
        DBCliente->setEnabled(true);
        const std::pair<plat::DBEdit *, const char *> campi[] = {
            {numfat, "NUMERO"},   {datafat, "DATAFAT"},    {DBEdit1, "NUMFAT"},  {dbsconto, "SCONTO"},
            {dbspesei, "SPESEI"}, {DBText2, "IMPONIBILE"}, {DBText3, "IMPOSTA"}, {DBTotale, "TOTALE"}};
        for (const auto &[e, c] : campi)
            e->setDataSource(Testata, QLatin1String(c));

        int righe = 1;
        if (Nuovo) {
            NumFat = NumeroCaricoProposto();
            const QString oggi = TestoData(plat::Clock::today());
            Testata->append();
            Testata->fieldByName("DATAFAT").setString(oggi);
            Testata->fieldByName("DATAT").setString(oggi);
            Testata->fieldByName("ORATR").setString(plat::Clock::now().toString(QStringLiteral("hh:mm")));
            Testata->fieldByName("NUMFAT").setInteger(NumFat);
            Testata->fieldByName("TIPO").setString(Lettera);
            Testata->fieldByName("PAGATO").setBoolean(false);
            Testata->fieldByName("NRIFPERBOL").setInteger(0);
            Testata->fieldByName("ISCONTAB").setBoolean(Modo == 0);
            TClienti.first();
            PP->DefaultPagamento();
            PP->RecalcRate();
        } else {
            NumReg = Testata->fieldByName("NUMREG").asInteger();
            if (Modo == 0)
                CaricaAccontoTestata(FDB->Database, *Testata, *PP);
            editTestata();
            posizionaFornitore();
            righe = LoadMatrix(FDB->Database, TabellaRighe, NumReg, TElementi);
        }
        (void)righe;
        PadElementi(TElementi, 250);
        TElementi.first();
        IM->setChecked(false);
        IM->show();
        if (FArticoli) {
            const plat::IniFile ini(PathProgramma + QStringLiteral("Dati.ini"));
            FArticoli->chkconiva->setChecked(
                ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("VIEWCONIVA"), true));
        }
    } catch (const db::DbError &e) {
        Caricamento = 0;
        plat::dialogs().error(e.message());
        // An editor that could not be prepared cannot be used: it closes, with nothing stored.
        scarta();
        return;
    }
    Caricamento = 0;
    gvendita->setDataSource(&TElementi);
    PP->automaticoClick();
    PP->mostraAcconto(Testata->fieldByName("ISACCONTI").asBoolean());
    RecalcTable();
    TotaleIniziale = Totale;
    AccontoIniziale = PP->importoAcconto();
    m_testataIniziale = EditorRegistry::rowImage(*Testata);
    gvendita->setFocus();
    cforClick();
    if (PrezzoMedio) {
        QCoreApplication::processEvents();
        try {
            CalcolaGiacenze(FDB->Database, false, false, plat::Clock::today().year());
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
        }
    }
    QTimer::singleShot(0, this, [this] {
        if (TElementi.active())
            colonneGriglia();
    });
}

bool TFAAcqPage::posizionaFornitore()
{
    return PosizionaCliente(*Testata, TClienti, "NUMFOR");
}

bool TFAAcqPage::fornitoreScelto()
{
    return !Testata->fieldByName("NUMFOR").asString().trimmed().isEmpty() && posizionaFornitore();
}

QString TFAAcqPage::pagamentoFornitore()
{
    return PagamentoAnagrafica(TClienti);
}

void TFAAcqPage::DBClienteChange()
{
    if (Caricamento || !Testata || !posizionaFornitore())
        return;
    try {
        editTestata();
        CopiaFornitore(*Testata, TClienti, Nuovo != 0);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    cforClick();
    if (Nuovo)
        PP->DBPagamentoChange(); // the plan of the supplier's term
}

void TFAAcqPage::bc1Click()
{
    if (!FFornitore)
        return;
    FFornitore->Nuovo = true;
    FFornitore->exec();
    TClienti.refresh();
    DBCliente->reloadList();
    if (!FFornitore->Nome.isEmpty()) {
        try {
            editTestata();
            Testata->fieldByName("NUMFOR").setString(QString::number(FFornitore->Codice));
        } catch (const db::DbError &e) {
            plat::dialogs().error(e.message());
            return;
        }
        DBCliente->refresh();
    }
    DBClienteChange();
}

void TFAAcqPage::cforClick()
{
    const bool filtro = cfor->isChecked() && !Testata->fieldByName("NUMFOR").asString().trimmed().isEmpty();
    for (db::Table *t : {&TArticoli, &TCodice}) {
        if (filtro)
            t->setFilter(db::Filter::eq(QStringLiteral("NUMFOR"),
                                        Testata->fieldByName("NUMFOR").asString().trimmed()));
        else
            t->clearFilter();
    }
    m_listePronte = false;
}

void TFAAcqPage::DBScontoChange()
{
    if (!Caricamento)
        RecalcTable();
}

void TFAAcqPage::tsChange(int)
{
    if (Caricamento || !Testata || !TElementi.active())
        return;
    ConsegnaCelle(righeMostrate());
    RecalcTable();
    PP->RecalcRate();
}

std::vector<RigaTotali> TFAAcqPage::righeTotali()
{
    std::vector<RigaTotali> out;
    if (!TElementi.active() || !m_lettore)
        return out;
    const auto riga = [](db::Table &e) {
        RigaTotali r;
        r.importo = ImportoRiga(valore(e, "QUANTITA"), valore(e, "PREZZO"), valore(e, "SCONTO"), DecDet);
        r.iva = valore(e, "IVA");
        return r;
    };
    const bool inModifica = TElementi.state() == db::Table::State::Edit;
    const db::Bookmark corrente = inModifica ? TElementi.bookmark() : -1;
    m_lettore->refresh();
    for (m_lettore->first(); !m_lettore->eof(); m_lettore->next())
        out.push_back(inModifica && m_lettore->bookmark() == corrente ? riga(TElementi) : riga(*m_lettore));
    if (TElementi.state() == db::Table::State::Insert)
        out.push_back(riga(TElementi));
    return out;
}

void TFAAcqPage::RecalcTable()
{
    if (Caricamento || !TElementi.active() || !Testata || !Testata->active())
        return;
    try {
        // A discount or costs text that does not read is blank in the field, and counts 0.
        const TotaliAcquisto r = CalcolaTotaliAcquisto(valore(*Testata, "SCONTO"), valore(*Testata, "SPESEI"),
                                                       FConfig ? FConfig->ImpoSpe : 0, righeTotali(), DecTot);
        MostraTotale(LNetto, FormatImporto(false, r.netto));
        Totale = r.totale;
        editTestata();
        TotaliTestata::scrivi(*Testata, "IMPONIBILE", r.imponibile, DecTot);
        TotaliTestata::scrivi(*Testata, "IMPOSTA", r.imposta, DecTot);
        TotaliTestata::scrivi(*Testata, "TOTALE", Totale, DecTot);
        m_totali.scritti();
    } catch (const db::DbError &e) {
        // Said once, when the document is stored; typing goes on meanwhile.
        m_totali.nonScritti(e, Testata, {"IMPONIBILE", "IMPOSTA", "TOTALE"});
    }
}

bool TFAAcqPage::controlli(bool fornitorePrima)
{
    const auto data = [this] {
        QDate d;
        if (!ParseDataDoc(d, Testata->fieldByName("DATAFAT").asString())) {
            datafat->setFocus();
            return false;
        }
        return true;
    };
    const auto fornitore = [this, fornitorePrima] {
        if (fornitoreScelto())
            return true;
        plat::dialogs().error(fornitorePrima ? QStringLiteral("Devi scegliere un Fornitore!")
                                             : QStringLiteral("Devi scegliere un fornitore!"));
        return false;
    };
    if (fornitorePrima ? !fornitore() || !data() : !data() || !fornitore())
        return false;
    if (Testata->fieldByName("NUMERO").asString().trimmed().isEmpty()) {
        plat::dialogs().error(QStringLiteral("Devi inserire il numero del documento!"));
        numfat->setFocus();
        return false;
    }
    return true;
}

bool TFAAcqPage::salva()
{
    numfat->setFocus();
    try {
        ConsegnaCelle(righeMostrate());
        RecalcTable();
        PP->RecalcRate();
        DatiRiga dati;
        dati.tipo = Lettera;
        dati.dataReg = Testata->fieldByName("DATAFAT").asString();
        dati.numCli = Testata->fieldByName("NUMFOR").asString().trimmed();
        SalvataggioAcquisto s;
        s.Modo = Modo;
        s.Nuovo = Nuovo != 0;
        s.NumReg = NumReg;
        s.Fornitore = TClienti.fieldByName("NOME").asString();
        s.Righe = RigheMostrateDaSalvare(righeMostrate(), dati, DecDet);
        s.Acconto = PP->importoAcconto();
        s.NotaAcconto = PP->enoteacconto->text();
        s.AccontoInBanca = PP->cbancaacconto->isChecked();
        s.AggPrezzi = AggPrezzi;
        s.Prezzi = {PrezzoMedio, PrezziVendita, DecDet};
        // A new invoice's load number moves in its own save.
        if (Modo == 0) {
            s.SezioneNumero = QStringLiteral("ACQUISTI");
            s.NumeroProposto = NumFat;
        }
        return registra(s);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
}

bool TFAAcqPage::registra(SalvataggioAcquisto &s)
{
    if (!m_totali.controlla())
        return false;
    std::optional<TestataAperta> aperta;
    try {
        aperta.emplace(*Testata);
        SalvaAcquisto(FDB->Database, *Testata, s);
        NumReg = s.NumReg;
        TestataScritta = true;
    } catch (const db::DbError &e) {
        const QString errore = aperta ? aperta->ripristina() : QString();
        plat::dialogs().error(e.message());
        if (!errore.isEmpty())
            plat::dialogs().error(errore);
        return false;
    }
    return true;
}

void TFAAcqPage::BSalvaClick()
{
    if (!Testata || !TElementi.active() || !controlli(false))
        return;
    if (!salva())
        return;
    Caricamento = 1;
    CloseDocument();
}

void TFAAcqPage::RxSpeedButton1Click()
{
    if (!Testata || !TElementi.active() || !controlli(true))
        return;
    const std::optional<plat::PrintDestination> destinazione = SceltaStampante();
    if (!destinazione)
        return;
    ConsegnaCelle(righeMostrate());
    RecalcTable();
    if (!m_totali.controlla())
        return;
    PP->RecalcRate();
    // A drawing that fails is reported by the print itself; the save runs all the same.
    const DocumentoAcquistoStampa doc = DocumentoDaStampare();
    EseguiStampa(*destinazione, 1, lname->text() + QLatin1Char(' ') + numfat->text(),
                 [&](plat::Canvas &canvas) { DisegnaAcquisto(canvas, doc); });
    if (!salva())
        return;
    Caricamento = 1;
    CloseDocument();
}

DocumentoAcquistoStampa TFAAcqPage::DocumentoDaStampare()
{
    DocumentoAcquistoStampa d;
    d.fornitore = DBCliente->currentText();
    d.indirizzo = Testata->fieldByName("INDIRIZZO").asString();
    d.cap = Testata->fieldByName("CAP").asString();
    d.citta = Testata->fieldByName("CITTA").asString();
    d.prov = Testata->fieldByName("PROV").asString();
    d.pagamento = Testata->fieldByName("PAGAMENTO").asString();
    d.numero = numfat->text();
    d.data = datafat->text();
    d.tipo = lname->text();
    d.prezzi = StampaPrezzi;
    d.spesei = valore(*Testata, "SPESEI");
    d.sconto = valore(*Testata, "SCONTO");
    d.imponibile = valore(*Testata, "IMPONIBILE");
    d.imposta = valore(*Testata, "IMPOSTA");
    d.totale = valore(*Testata, "TOTALE");
    PerOgniRigaMostrata(righeMostrate(), [&](db::Table &e) { d.righe.push_back(rigaStampa(e)); });
    d.intestazione = companyHeader(FConfig, PageStyle::printer());
    return d;
}

void TFAAcqPage::BUscitaClick()
{
    if (SalvaUscendo(TestataScritta, Totale != TotaleIniziale || PP->importoAcconto() != AccontoIniziale))
        BSalvaClick();
    else
        scarta();
}

void TFAAcqPage::scarta()
{
    Caricamento = 1;
    AnnullaTestata(Testata);
    CloseDocument();
}

bool TFAAcqPage::ModificheNonSalvate()
{
    if (!Aperto() || !Testata)
        return false;
    return Totale != TotaleIniziale || PP->importoAcconto() != AccontoIniziale ||
           EditorRegistry::rowImage(*Testata) != m_testataIniziale;
}

bool TFAAcqPage::Lascia()
{
    if (!Aperto())
        return true;
    if (SalvaUscendo(false, ModificheNonSalvate()))
        BSalvaClick();
    else
        scarta();
    return !Aperto();
}

void TFAAcqPage::CloseDocument()
{
    nascondiOverlay();
    gvendita->setDataSource(nullptr);
    m_lettore.reset();
    m_totali.scritti();
    for (db::Table *t : {&TElementi, &TArticoli, &TClienti, &TCodice, &TBarcode})
        t->close();
    hide();
}

RigaAcquistoStampa TFAAcqPage::rigaStampa(db::Table &e)
{
    RigaAcquistoStampa r;
    r.codice = e.fieldByName("CODEDUE").asString();
    r.descrizione = e.fieldByName("DESCRIZION").asString();
    r.misura = e.fieldByName("MISURA").asString();
    r.quantita = valore(e, "QUANTITA");
    r.prezzo = valore(e, "PREZZO");
    r.importo = ImportoRiga(r.quantita, r.prezzo, valore(e, "SCONTO"), DecDet);
    r.sconto = e.fieldByName("SCONTO").isNull() ? QString() : TestoSemplice(valore(e, "SCONTO"));
    r.iva = e.fieldByName("IVA").isNull() ? QString() : TestoSemplice(valore(e, "IVA"));
    return r;
}
