#include "sales/till/Banco.h"
#include "foundation/startup/Opzione.h"
#include "sales/editor/IntestazioneEditor.h"

#include "sales/till/BancoRighe.h"
#include "sales/register/CashRegister.h"
#include "sales/register/CassaSale.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/editor/OverlayRighe.h"
#include "sales/editor/RigheDocumento.h"
#include "foundation/shared/Giacenze.h"
#include "articles/articoli.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/FormParts.h"
#include "foundation/startup/Finestra.h"
#include "foundation/shared/Routines.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Tasti.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TFBanco *FBanco = nullptr;

namespace {

QString importoTotali(const db::Field &f)
{
    return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecTot);
}

} // namespace

TFBanco::TFBanco(QWidget *parent)
    : QWidget(parent), TElementi(&FDB->Database, QStringLiteral("ELEMENTI")),
      TArticoli(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("DESCRIZION")),
      TCodice(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODEDUE")),
      TBarcode(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("BARCODE")),
      m_cassa(new CashRegister(this))
{
    setObjectName(QStringLiteral("FBanco"));
    setWindowTitle(QStringLiteral("Vendita al banco"));
    setAutoFillBackground(true);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 0, 4, 4);
    col->setSpacing(4);

    auto *testa = new QHBoxLayout;
    lname = IntestazioneEditor(testa, this, QStringLiteral("VENDITA AL BANCO"), {});
    // The number and the date get a row of their own: the tool bar is narrow on a small screen.
    auto *dati = new QHBoxLayout;
    dati->setObjectName(QStringLiteral("dati"));
    dati->addWidget(new QLabel(QStringLiteral("Numero"), this));
    NumFat = new plat::DBEdit(QStringLiteral("NumFat"), this);
    NumFat->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), NumFat));
    NumFat->setFixedWidth(70);
    dati->addWidget(NumFat);
    dati->addWidget(new QLabel(QStringLiteral("Data"), this));
    datafat = new plat::DBEdit(QStringLiteral("datafat"), this);
    datafat->setMaxLength(10);
    datafat->setFixedWidth(datafat->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    dati->addWidget(datafat);
    dati->addStretch();
    BCassa = toolButton(this, "BCassa", QStringLiteral("S&contrino"));
    BCassa->setToolTip(QStringLiteral("Inoltra la vendita al Reg. di Cassa"));
    BStampa = toolButton(this, "SpeedButton3", QStringLiteral("Stam&pa"));
    BUscita = toolButton(this, "BUscita", QStringLiteral("&Salva"));
    bannulla = toolButton(this, "bannulla", QStringLiteral("&Annulla"));
    for (QToolButton *b : {BCassa, BStampa, BUscita, bannulla}) {
        b->setFocusPolicy(Qt::NoFocus);
        testa->addWidget(b);
    }
    col->addLayout(testa);
    col->addLayout(dati);

    gvendita = new plat::DBGrid(QStringLiteral("gvendita"), this);
    m_griglia = new GrigliaBanco(
        this, gvendita, TElementi, Loading, {&TArticoli, &TCodice, &TBarcode},
        {[this] { return righeAmmesse(); },
         [this](db::Table &a, bool dalPicker) { return prezzoArticolo(a, dalPicker); },
         [this] { return listino(); }, [this] { return conReparto(); }, [this] { return codiciNegozio(); },
         [this] { BCassaClick(); }, [this] { RecalcTable(); }});
    col->addWidget(gvendita, 1);
    lookup = m_griglia->lookup;
    LookCodedue = m_griglia->LookCodedue;
    LookUpCodice = m_griglia->LookUpCodice;

    auto *barra = new QHBoxLayout;
    RxSpeedButton3 = toolButton(this, "RxSpeedButton3", QStringLiteral("Articoli"));
    RxSpeedButton2 = toolButton(this, "RxSpeedButton2", QStringLiteral("Elimina"));
    RxSpeedButton2->setToolTip(QStringLiteral("Elimina articolo selezionato"));
    IM = new QCheckBox(QStringLiteral("Inserimento manuale"), this);
    IM->setObjectName(QStringLiteral("IM"));
    lprezzo = new QLabel(QStringLiteral("USA IL"), this);
    CPrezzo = new QComboBox(this);
    CPrezzo->setObjectName(QStringLiteral("CPrezzo"));
    CPrezzo->addItems({QStringLiteral("Listino1"), QStringLiteral("Listino2"), QStringLiteral("Listino3")});
    ccategorie = new QComboBox(this);
    ccategorie->setObjectName(QStringLiteral("ccategorie"));
    ccategorie->setMinimumWidth(160);
    bclear = toolButton(this, "bclear", QStringLiteral("X"));
    bclear->setEnabled(false);
    for (QToolButton *b : {RxSpeedButton3, RxSpeedButton2, bclear})
        b->setFocusPolicy(Qt::NoFocus);
    barra->addWidget(RxSpeedButton3);
    barra->addWidget(RxSpeedButton2);
    barra->addWidget(IM);
    barra->addStretch();
    barra->addWidget(lprezzo);
    barra->addWidget(CPrezzo);
    barra->addWidget(new QLabel(QStringLiteral("Filtro Categoria"), this));
    barra->addWidget(ccategorie);
    barra->addWidget(bclear);
    col->addLayout(barra);

    auto *piede = new QHBoxLayout;
    PUtile = new QWidget(this);
    PUtile->setObjectName(QStringLiteral("PUtile"));
    auto *u = new QHBoxLayout(PUtile);
    u->setContentsMargins(0, 0, 0, 0);
    u->addWidget(new QLabel(QStringLiteral("Utile"), PUtile));
    dbutile = new plat::DBEdit(QStringLiteral("dbutile"), PUtile);
    u->addWidget(dbutile);
    piede->addWidget(PUtile);
    piede->addStretch();
    piede->addWidget(new QLabel(QStringLiteral("Numero Pezzi"), this));
    dbpezzi = new plat::DBEdit(QStringLiteral("dbpezzi"), this);
    piede->addWidget(dbpezzi);
    piede->addWidget(new QLabel(QStringLiteral("Totale"), this));
    dbtotale = new plat::DBEdit(QStringLiteral("dbtotale"), this);
    QFont grande = dbtotale->font();
    grande.setPointSize(16);
    grande.setBold(true);
    dbtotale->setFont(grande);
    dbtotale->setMinimumWidth(160);
    piede->addWidget(dbtotale);
    isbanca = new plat::DBCheckBox(QStringLiteral("isbanca"), QStringLiteral("Versamento in Banca"), this);
    piede->addWidget(isbanca);
    for (plat::DBEdit *e : {dbutile, dbpezzi, dbtotale}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
    }
    dbutile->setDisplayFormat(importoTotali);
    dbtotale->setDisplayFormat(importoTotali);
    dbpezzi->setMaximumWidth(80);
    CaselleTotali({dbutile, dbpezzi, dbtotale});
    col->addLayout(piede);

    m_griglia->collegaBarra({RxSpeedButton3, RxSpeedButton2, IM, CPrezzo, ccategorie, bclear});
    connect(BUscita, &QToolButton::clicked, this, &TFBanco::BUscitaClick);
    connect(bannulla, &QToolButton::clicked, this, &TFBanco::bannullaClick);
    plat::InstallaTasti(this, {bannulla, nullptr, nullptr, {}});
    connect(BCassa, &QToolButton::clicked, this, &TFBanco::BCassaClick);
    connect(BStampa, &QToolButton::clicked, this, &TFBanco::SpeedButton3Click);
    connect(CPrezzo, &QComboBox::activated, this, &TFBanco::CPrezzoChange);
    connect(m_cassa, &CashRegister::runningChanged, this, [this](bool inCorso) {
        // A receipt done is still running until its sale is saved: the commands stay off.
        setComandi(!m_cassa->isRunning());
        if (!inCorso && TElementi.active())
            TElementi.first();
    });
    connect(m_cassa, &CashRegister::saveRequested, this, [this] {
        BUscitaClick();
        setComandi(true); // a save that failed leaves the sale open to be saved again
    });
    m_registro.set({[this] { return ModificheNonSalvate(); }, [this] { return Lascia(); },
                    [this] { return InCorso(); }});
    Loading = 1;
}

TFBanco::~TFBanco()
{
    if (FBanco == this)
        FBanco = nullptr;
}

void TFBanco::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFBanco::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TFBanco::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible() && TElementi.active())
        LayoutGrid();
}

void TFBanco::FormShow()
{
    if (m_inApertura)
        return;
    CPrezzo->setCurrentIndex(0);
    if (Finestra::pannello() && parentWidget() == Finestra::pannello())
        setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
    layout()->activate();
    LayoutGrid();
    OpenSale();
}

void TFBanco::FormHide()
{
    if (Testata && Testata->active())
        Testata->refresh();
    for (plat::DBEdit *e : {NumFat, datafat, dbutile, dbpezzi, dbtotale})
        e->setDataSource(nullptr, {});
    isbanca->setDataSource(nullptr, {});
}

void TFBanco::LayoutGrid()
{
    ShowStock = FConfig && FConfig->AvvScorta && FConfig->AvvScorta->isChecked();
    m_griglia->LayoutGrid(ShowStock);
}

void TFBanco::coloriPrezzo(int lista)
{
    m_griglia->coloriPrezzo(lista);
}

void TFBanco::CPrezzoChange()
{
    coloriPrezzo(listino());
}

void TFBanco::nascondiOverlay()
{
    m_griglia->nascondiOverlay();
}

void TFBanco::setComandi(bool attivi)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{BCassa, BStampa, BUscita, bannulla, gvendita, RxSpeedButton3,
                                          RxSpeedButton2, IM, CPrezzo, ccategorie, NumFat, datafat})
        w->setEnabled(attivi);
}

int TFBanco::listino() const
{
    return CPrezzo->currentIndex() + 1;
}

double TFBanco::prezzoArticolo(db::Table &articolo, bool dalPicker)
{
    return PrezzoBanco(articolo, listino(), DecDet, !dalPicker);
}

void TFBanco::apriTabelle()
{
    if (Testata) {
        for (plat::DBEdit *e : {NumFat, datafat, dbutile, dbpezzi, dbtotale})
            e->setDataSource(nullptr, {});
        isbanca->setDataSource(nullptr, {});
    }
    IM->hide();
    Loading = 1;
    PUtile->setVisible(opzione(&TFConfig::VisUtile));
    PrnBCode = opzione(&TFConfig::PrnBCode);
    ImpoSpe = FConfig ? FConfig->ImpoSpe : 0;
    AmountTendered = 0;
    const plat::IniFile ini(PathProgramma + QStringLiteral("Dati.ini"));
    VendBanco = ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("VENDBANCO"), false);
    if (FArticoli)
        FArticoli->chkconiva->setChecked(
            ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("VIEWCONIVA"), true));
    for (db::Table *t : {&TArticoli, &TCodice, &TBarcode}) {
        t->close();
        t->open();
    }
    gvendita->setDataSource(nullptr);
    m_lettore = PreparaRighe(TElementi, {});
    m_griglia->nuovoDocumento();
    NumReg = 0;
}

void TFBanco::proponiNuovo()
{
    setWindowTitle(QStringLiteral("Nuova Vendita"));
    const QDate oggi = plat::Clock::today();
    const int numero = ProssimoNumeroAnno(FDB->Database, Testata->tableName(), oggi.year());
    Testata->append();
    Testata->fieldByName("NUMERO").setInteger(numero);
    Testata->fieldByName("DATA").setString(TestoData(oggi));
    Testata->fieldByName("PEZZI").setInteger(0);
    Testata->fieldByName("ISBANCA").setBoolean(false);
}

void TFBanco::finisciApertura()
{
    PadElementi(TElementi, 250);
    TElementi.first();
    NumFat->setDataSource(Testata, QStringLiteral("NUMERO"));
    datafat->setDataSource(Testata, QStringLiteral("DATA"));
    dbutile->setDataSource(Testata, QStringLiteral("UTILE"));
    dbpezzi->setDataSource(Testata, QStringLiteral("PEZZI"));
    dbtotale->setDataSource(Testata, QStringLiteral("TOTALE"));
    isbanca->setDataSource(Testata, QStringLiteral("ISBANCA"));
    gvendita->setDataSource(&TElementi);
    LayoutGrid();
    setComandi(true);
    Loading = 0;
    RecalcTable();
    m_testataIniziale = EditorRegistry::rowImage(*Testata);
    gvendita->setFocus();
    IM->setChecked(false);
    IM->show();
    if (ShowStock) {
        const QScopedValueRollback<int> inApertura(m_inApertura, 1);
        QCoreApplication::processEvents();
        plat::BusyCursor clessidra;
        CalcolaGiacenze(FDB->Database, false, opzione(&TFConfig::scaprev), plat::Clock::today().year());
    }
}

void TFBanco::OpenSale()
{
    if (!Testata)
        return;
    try {
        apriTabelle();
        if (Nuovo != 0) {
            proponiNuovo();
        } else {
            setWindowTitle(QStringLiteral("Modifica Vendita"));
            NumReg = Testata->fieldByName("NUMREG").asInteger();
            Testata->edit();
            LoadMatrixBanco(FDB->Database, tabellaRighe(), NumReg, TElementi, conReparto());
        }
        finisciApertura();
    } catch (const db::DbError &e) {
        Loading = 0;
        plat::dialogs().error(e.message());
        // An editor that could not be prepared cannot be used: it closes, with nothing stored.
        bannullaClick();
    }
}

GrigliaDocumento TFBanco::righeMostrate()
{
    return {gvendita, &TElementi, [this] { nascondiOverlay(); }};
}

void TFBanco::postaRiga()
{
    if (TElementi.active())
        ConsegnaCelle(righeMostrate());
}

std::vector<RigaBanco> TFBanco::righeTotali()
{
    std::vector<RigaBanco> out;
    if (!TElementi.active() || !m_lettore)
        return out;
    const bool inModifica = TElementi.state() == db::Table::State::Edit;
    const db::Bookmark corrente = inModifica ? TElementi.bookmark() : -1;
    m_lettore->refresh();
    for (m_lettore->first(); !m_lettore->eof(); m_lettore->next()) {
        // The row being typed is read from its edit buffer, the others as stored.
        db::Table &t = inModifica && m_lettore->bookmark() == corrente ? TElementi : *m_lettore;
        if (RigaDescritta(t))
            out.push_back(LeggiRigaBanco(t, DecDet));
    }
    if (TElementi.state() == db::Table::State::Insert && RigaDescritta(TElementi))
        out.push_back(LeggiRigaBanco(TElementi, DecDet));
    return out;
}

void TFBanco::RecalcTable()
{
    if (Loading || !TElementi.active() || !Testata || !Testata->active())
        return;
    try {
        const TotaliBanco t = CalcolaTotaliBanco(righeTotali(), ImpoSpe, DecTot);
        SaleTotal = t.totale;
        if (Testata->state() == db::Table::State::Browse)
            Testata->edit();
        TotaliTestata::scrivi(*Testata, "TOTALE", t.totale, DecTot);
        TotaliTestata::scrivi(*Testata, "IMPONIBILE", t.imponibile, DecTot);
        TotaliTestata::scrivi(*Testata, "IMPOSTA", t.imposta, DecTot);
        Testata->fieldByName("PEZZI").setFloat(t.pezzi);
        TotaliTestata::scrivi(*Testata, "UTILE", t.utile, DecTot);
        m_totali.scritti();
    } catch (const db::DbError &e) {
        // Said once, when the sale is stored or rung up; typing goes on meanwhile.
        m_totali.nonScritti(e, Testata, {"TOTALE", "IMPONIBILE", "IMPOSTA", "UTILE"});
    }
}

void TFBanco::scriviTestata()
{
    const QString chiave = MakeMyData(Testata->fieldByName("DATA").asString());
    if (Testata->state() == db::Table::State::Browse)
        Testata->edit();
    Testata->fieldByName("MYDATA").setString(chiave);
    Testata->fieldByName("NUMREG").setInteger(NumReg);
    Testata->fieldByName("NUMANNO").setFloat(
        NumAnno(chiave, TestoNumero(Testata->fieldByName("NUMERO").asFloat())));
    Testata->post();
}

bool TFBanco::salvaRighe()
{
    if (!m_totali.controlla())
        return false;
    const int numRegPrima = NumReg;
    try {
        const QString data = Testata->fieldByName("DATA").asString();
        QList<QVariantMap> righe;
        PerOgniRigaMostrata(righeMostrate(), [&](db::Table &e) {
            righe << RigaBancoDaSalvare(e, data, ImpoSpe, DecDet, conReparto());
        });
        // Counter, old lines out, new lines in and the header: all or nothing.
        db::Transaction tx(FDB->Database);
        if (Nuovo != 0 && NumReg == 0)
            NumReg = NextCounter(FDB->Database, QStringLiteral("VENDITE"), 1);
        RiscriviRighe(FDB->Database, tabellaRighe(), NumReg, righe);
        scriviTestata();
        tx.commit();
    } catch (const db::DbError &e) {
        NumReg = numRegPrima;
        plat::dialogs().error(e.message());
        return false;
    }
    return true;
}

bool TFBanco::consegnaRighe()
{
    try {
        postaRiga();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    return true;
}

bool TFBanco::righePronte()
{
    return consegnaRighe() && VenditaConRighe(TElementi);
}

bool TFBanco::dataValida()
{
    QDate data;
    if (ParseDataDoc(data, Testata->fieldByName("DATA").asString()))
        return true;
    datafat->setFocus();
    return false;
}

void TFBanco::BUscitaClick()
{
    if (!Testata || !TElementi.active() || !righePronte() || !dataValida())
        return;
    RecalcTable();
    if (!salvaRighe())
        return;
    CloseEditor(Nuovo == 0);
}

void TFBanco::chiudiTabelle()
{
    gvendita->setDataSource(nullptr);
    m_lettore.reset();
    for (db::Table *t : {&TElementi, &TArticoli, &TCodice, &TBarcode})
        t->close();
}

void TFBanco::CloseEditor(bool modifica)
{
    Loading = 1;
    nascondiOverlay();
    chiudiTabelle();
    m_totali.scritti();
    bannulla->setEnabled(true);
    if (!modifica && VendBanco) {
        OpenSale();
        return;
    }
    hide();
}

bool TFBanco::InCorso() const
{
    return m_inApertura != 0 || m_cassa->isRunning();
}

bool TFBanco::ModificheNonSalvate()
{
    if (!Aperto() || !Testata)
        return false;
    return EditorRegistry::rowImage(*Testata) != m_testataIniziale;
}

bool TFBanco::Lascia()
{
    if (!Aperto())
        return true;
    if (ModificheNonSalvate()) {
        if (!plat::dialogs().confirm(QStringLiteral("Salvare i cambiamenti?"))) {
            bannullaClick();
            return !Aperto();
        }
        BUscitaClick();
        if (Aperto() && ModificheNonSalvate())
            return false; // not saved: its message said why
    }
    // Saved (a permanent till opens the next sale at once) or untouched: nothing is left to keep.
    if (Aperto())
        bannullaClick();
    return !Aperto();
}

void TFBanco::bannullaClick()
{
    if (m_cassa->isRunning())
        return;
    Loading = 1;
    try {
        if (Testata && Testata->active() &&
            (Testata->state() == db::Table::State::Edit || Testata->state() == db::Table::State::Insert))
            Testata->cancel();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    CloseEditor(true);
}

void TFBanco::BCassaClick()
{
    if (!Testata || !TElementi.active() || m_cassa->isRunning() || !dataValida() || !righePronte())
        return;
    nascondiOverlay();
    RecalcTable();
    if (!m_totali.controlla())
        return;
    CassaSale sale;
    sale.lines = CassaLinesFromElementi(*LettoreRighe(TElementi), DecDet);
    m_cassa->setSettings(CashRegister::readSettings(PathProgramma + QStringLiteral("Dati.ini")));
    m_cassa->Scontrino(sale, SaleTotal);
}
