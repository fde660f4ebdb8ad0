/*
 * Builds the counter-sale window and carries a sale from opening to saving. apriDocumento() clears
 * the state, then proposes a new header or loads a stored one, and binds the fields last.
 * RecalcTable() brings the lines' figures into the header; saving and the register both hand over
 * the open cell, check the date and recalculate first. The register run goes on after
 * BCassaClick() returns, and the signals connected in the constructor save the sale and switch the
 * commands. NumReg ties the lines to their header and stays 0 for a new sale until salvaRighe()
 * draws a number.
 */
#include "sales/till/Banco.h"
#include "sales/editor/PartiSchermo.h"

#include "articles/articoli.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Documenti.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Opzione.h"
#include "platform/BusyCursor.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "sales/editor/IntestazioneEditor.h"
#include "sales/editor/RigheDocumento.h"
#include "sales/register/CashRegister.h"
#include "sales/register/CassaSale.h"
#include "sales/till/BancoRighe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

TFBanco *FBanco = nullptr;

namespace {

// A null amount shows as blank, not as zero.
QString importoTotali(const db::Field &f)
{
    return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecTot);
}

} // namespace

TFBanco::TFBanco(QWidget *parent)
    : TEditorDocumento(parent, QStringLiteral("FBanco"), QStringLiteral("CLIENTI")),
      m_cassa(new CashRegister(this)), m_istanza(this, FBanco, [this] { FormHide(); })
{
    setWindowTitle(QStringLiteral("Vendita al banco"));
    m_prezziInGriglia = false; // the price list is the combo under the grid, for the whole sale
    QVBoxLayout *col = m_corpo;

    // The core's cancel button is the till's "&Annulla"; its save button is "&Salva", which the
    // till has always called BUscita.
    bannulla = BUscita;
    // bannulla has to be taken from BUscita before this line, or the cancel button would be lost
    // and both names would mean the save button.
    BUscita = BSalva;
    bannulla->setObjectName(QStringLiteral("bannulla"));
    bannulla->setText(QStringLiteral("&Annulla"));
    BUscita->setObjectName(QStringLiteral("BUscita"));
    BUscita->setText(QStringLiteral("&Salva"));
    // "&Annulla" drops the sale without asking, as Esc does.
    disconnect(bannulla, &QToolButton::clicked, this, nullptr);
    connect(bannulla, &QToolButton::clicked, this, &TFBanco::bannullaClick);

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
    plat::FormaData(datafat);
    dati->addWidget(datafat);
    dati->addStretch();
    BCassa = toolButton(this, "BCassa", QStringLiteral("S&contrino"));
    BCassa->setToolTip(QStringLiteral("Inoltra la vendita al Reg. di Cassa"));
    BStampa = toolButton(this, "SpeedButton3", QStringLiteral("Stam&pa"));
    for (QToolButton *b : {BCassa, BStampa, BUscita, bannulla})
        testa->addWidget(b);
    col->addLayout(testa);
    col->addLayout(dati);

    IM = new QCheckBox(QStringLiteral("Inserimento manuale"), this);
    IM->setObjectName(QStringLiteral("IM"));
    creaGriglia(this, col, IM);
    lookup->setObjectName(QStringLiteral("lookup"));
    lookup->setMaxVisibleItems(18);

    auto *barra = new QHBoxLayout;
    RxSpeedButton3 = toolButton(this, "RxSpeedButton3", QStringLiteral("Articoli"));
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFBanco::bArticoliClick);
    RxSpeedButton2 = creaElimina(this, "RxSpeedButton2");
    lprezzo = new QLabel(QStringLiteral("USA IL"), this);
    CPrezzo = new QComboBox(this);
    CPrezzo->setObjectName(QStringLiteral("CPrezzo"));
    // The order matters: listino() takes the list number from the index, so Listino1 at index 0 is
    // list 1.
    CPrezzo->addItems({QStringLiteral("Listino1"), QStringLiteral("Listino2"), QStringLiteral("Listino3")});
    ccategorie = new QComboBox(this);
    ccategorie->setObjectName(QStringLiteral("ccategorie"));
    ccategorie->setMinimumWidth(160);
    ccategorie->installEventFilter(this); // Backspace clears the filter
    bclear = toolButton(this, "bclear", QStringLiteral("X"));
    bclear->setEnabled(false);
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
    PUtile = PannelloUtile(this, piede, dbutile);
    PUtile->setObjectName(QStringLiteral("PUtile"));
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

    connect(IM, &QCheckBox::clicked, this, &TFBanco::IMClick);
    // activated comes from the user's choice only, not from setCurrentIndex(), so code that sets
    // the category calls ccategorieChange() itself.
    connect(ccategorie, &QComboBox::activated, this, &TFBanco::ccategorieChange);
    connect(bclear, &QToolButton::clicked, this, &TFBanco::bclearClick);
    connect(BCassa, &QToolButton::clicked, this, &TFBanco::BCassaClick);
    connect(BStampa, &QToolButton::clicked, this, &TFBanco::SpeedButton3Click);
    connect(CPrezzo, &QComboBox::activated, this, &TFBanco::CPrezzoChange);
    connect(m_cassa, &CashRegister::runningChanged, this, [this](bool inCorso) {
        // A receipt done is still running until its sale is saved: the commands stay off.
        setComandi(!m_cassa->isRunning());
        if (!inCorso && TElementi.active())
            TElementi.first();
    });
    // The commands are still off here, so the save is called directly and not through its button,
    // which would ignore a click.
    connect(m_cassa, &CashRegister::saveRequested, this, [this] {
        BSalvaClick();
        setComandi(true); // a save that failed leaves the sale open to be saved again
    });
    // A register run keeps the program from closing the till under it.
    m_registro.set({[this] { return ModificheNonSalvate(); }, [this] { return Lascia(); },
                    [this] { return InCorso(); }});
    // RecalcTable() returns at once while this is non-zero, so nothing is totalled before a sale
    // is loaded.
    Caricamento = 1;
}

void TFBanco::FitToPanel()
{
    CPrezzo->setCurrentIndex(0);
    TEditorDocumento::FitToPanel();
}

// Handed to m_istanza in the constructor. The boxes let go of the header here, and
// finisciApertura() binds them again at the next opening.
void TFBanco::FormHide()
{
    if (Testata && Testata->active())
        Testata->refresh();
    for (plat::DBEdit *e : {NumFat, datafat, dbutile, dbpezzi, dbtotale})
        e->setDataSource(nullptr, {});
    isbanca->setDataSource(nullptr, {});
}

// The grid and the header fields go off with the buttons, so that the sale saved after a receipt
// is the one that was rung up.
void TFBanco::setComandi(bool attivi)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{BCassa, BStampa, BUscita, bannulla, gvendita, RxSpeedButton3,
                                          RxSpeedButton2, IM, CPrezzo, ccategorie, NumFat, datafat})
        w->setEnabled(attivi);
}

// Opening.

void TFBanco::apriTabelle()
{
    // Unbound first, so the boxes do not follow the header while it is appended and filled;
    // finisciApertura() binds them when it is complete.
    for (plat::DBEdit *e : {NumFat, datafat, dbutile, dbpezzi, dbtotale})
        e->setDataSource(nullptr, {});
    isbanca->setDataSource(nullptr, {});
    PUtile->setVisible(opzione(&TFConfig::VisUtile));
    PrnBCode = opzione(&TFConfig::PrnBCode);
    ImpoSpe = FConfig ? FConfig->ImpoSpe : 0;
    AmountTendered = 0;
    const plat::IniFile ini(PathProgramma + QStringLiteral("Dati.ini"));
    VendBanco = ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("VENDBANCO"), false);
    if (FArticoli)
        FArticoli->chkconiva->setChecked(
            ini.readBool(QStringLiteral("GENERALI"), QStringLiteral("VIEWCONIVA"), true));
    gvendita->setDataSource(nullptr);
    preparaRighe();
    caricaCategorie();
    // 0 means no number yet: caricaRighe() puts in the stored one, while a new sale draws its own
    // in salvaRighe().
    NumReg = 0;
}

void TFBanco::proponiNuovo()
{
    setWindowTitle(QStringLiteral("Nuova Vendita"));
    // Read once, so the year the number is drawn for and the date written below agree even around
    // midnight.
    const QDate oggi = plat::Clock::today();
    const int numero = ProssimoNumeroAnno(FDB->Database, Testata->tableName(), oggi.year());
    // Appended but not posted: the record reaches the table in scriviTestata(). The number is a
    // proposal and can be typed over in NumFat.
    Testata->append();
    Testata->fieldByName("NUMERO").setInteger(numero);
    Testata->fieldByName("DATA").setString(TestoData(oggi));
    Testata->fieldByName("PEZZI").setInteger(0);
    Testata->fieldByName("ISBANCA").setBoolean(false);
}

void TFBanco::caricaRighe()
{
    setWindowTitle(QStringLiteral("Modifica Vendita"));
    NumReg = Testata->fieldByName("NUMREG").asInteger();
    Testata->edit();
    LoadMatrixBanco(FDB->Database, tabellaRighe(), NumReg, TElementi, conReparto(), lettura());
}

void TFBanco::finisciApertura()
{
    righePronte();
    NumFat->setDataSource(Testata, QStringLiteral("NUMERO"));
    datafat->setDataSource(Testata, QStringLiteral("DATA"));
    dbutile->setDataSource(Testata, QStringLiteral("UTILE"));
    dbpezzi->setDataSource(Testata, QStringLiteral("PEZZI"));
    dbtotale->setDataSource(Testata, QStringLiteral("TOTALE"));
    isbanca->setDataSource(Testata, QStringLiteral("ISBANCA"));
    LayoutGrid();
    setComandi(true);
}

// apriTabelle() comes first because it sets NumReg to 0; run after caricaRighe() it would lose the
// stored number, and a save would write the lines under 0.
void TFBanco::apriDocumento()
{
    apriTabelle();
    if (Nuovo != 0)
        proponiNuovo();
    else
        caricaRighe();
    finisciApertura();
}

void TFBanco::documentoPronto()
{
    if (!ShowStock)
        return;
    // Pending events run below, a request to close the program possibly among them; while this is
    // 1, InCorso() answers true. The old value comes back on every way out.
    const QScopedValueRollback<int> inApertura(m_inApertura, 1);
    QCoreApplication::processEvents();
    plat::BusyCursor clessidra;
    CalcolaGiacenze(FDB->Database, false, opzione(&TFConfig::scaprev), plat::Clock::today().year());
}

// Totals and saving.

void TFBanco::RecalcTable()
{
    if (Caricamento || !TElementi.active() || !Testata || !Testata->active())
        return;
    try {
        std::vector<RigaBanco> righe;
        perOgniRigaInCorso([&](db::Table &t) {
            if (RigaDescritta(t))
                righe.push_back(LeggiRigaBanco(t, DecDet));
        });
        const TotaliBanco t = CalcolaTotaliBanco(righe, ImpoSpe, DecTot);
        Totale = t.totale;
        scriviTotali(
            {{"TOTALE", t.totale}, {"IMPONIBILE", t.imponibile}, {"IMPOSTA", t.imposta}, {"UTILE", t.utile}});
        // Written apart from the amounts: a piece count the field refuses is noted on its own, and
        // the totals above stay written.
        try {
            Testata->fieldByName("PEZZI").setFloat(t.pezzi);
        } catch (const db::DbError &e) {
            m_totali.nonScritti(e, *Testata, {{"PEZZI", TotaliTestata::figuraSemplice(t.pezzi)}});
        }
    } catch (const db::DbError &e) {
        // Said once, when the sale is stored or rung up; typing goes on meanwhile.
        m_totali.nonScritti(e, Testata, {"TOTALE", "IMPONIBILE", "IMPOSTA", "UTILE"});
    }
}

// MYDATA and NUMANNO are derived anew at each save, so they follow a date or number changed by
// hand. This runs inside the transaction of salvaRighe(): an error here undoes the lines as well.
void TFBanco::scriviTestata()
{
    const QString chiave = MakeMyData(Testata->fieldByName("DATA").asString());
    editTestata();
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
    // Kept for a failed save: the counter is rolled back too, and a NumReg left non-zero would
    // make the next try skip NextCounter() and use a number it does not hold.
    const int numRegPrima = NumReg;
    try {
        const QString data = Testata->fieldByName("DATA").asString();
        QList<QVariantMap> righe;
        // Collected before the transaction opens, so a line that cannot be converted stops the
        // save with nothing written.
        PerOgniRigaMostrata(righeMostrate(), [&](db::Table &e) {
            righe << RigaBancoDaSalvare(e, data, ImpoSpe, DecDet, conReparto());
        });
        // Counter, old lines out, new lines in and the header: all or nothing.
        db::Transaction tx(FDB->Database, QStringLiteral("vendita al banco N° %1")
                                              .arg(TestoNumero(Testata->fieldByName("NUMERO").asFloat())));
        TestataComeLetta(*Testata, letti());
        // A stored sale keeps its number; only a new one without a number draws from the counter.
        if (Nuovo != 0 && NumReg == 0)
            NumReg = NextCounter(FDB->Database, QStringLiteral("VENDITE"), 1);
        RiscriviRighe(FDB->Database, tabellaRighe(), NumReg, righe, letti());
        scriviTestata();
        tx.commit();
    } catch (const db::DbError &e) {
        NumReg = numRegPrima;
        plat::dialogs().error(e.message());
        rileggiSeCambiato(e);
        return false;
    }
    return true;
}

bool TFBanco::consegnaRighe()
{
    try {
        return ConsegnaCelle(righeMostrate());
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
}

// The open cell goes in first: its text may be what makes the first line of the sale.
bool TFBanco::venditaPronta()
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

void TFBanco::BSalvaClick()
{
    if (!Testata || !TElementi.active() || !venditaPronta() || !dataValida())
        return;
    // After venditaPronta(), so that a quantity still being typed is in the totals that are saved.
    RecalcTable();
    if (!salvaRighe())
        return;
    chiudiVendita(Nuovo == 0);
}

// A changed sale closes the editor. A new one does so too unless VendBanco is set, when the form
// stays and opens the next sale.
void TFBanco::chiudiVendita(bool modifica)
{
    bannulla->setEnabled(true);
    if (!modifica && VendBanco) {
        Caricamento = 1;
        nascondiOverlay();
        m_totali.scritti();
        OpenDocument();
        return;
    }
    CloseEditor();
}

// Leaving.

bool TFBanco::InCorso() const
{
    return m_inApertura != 0 || m_cassa->isRunning();
}

// The base call's result is not used: the answer is whether the editor is still open. If the user
// keeps unsaved changes, ModificheNonSalvate() stays true, nothing is dropped here and the result
// is false.
bool TFBanco::Lascia()
{
    TEditorDocumento::Lascia();
    // Saved, a permanent till has opened the next sale at once: nothing is left to keep.
    if (Aperto() && !ModificheNonSalvate())
        scarta();
    return !Aperto();
}

void TFBanco::bannullaClick()
{
    // A receipt under way has to be followed by its save, so it cannot be cancelled from here.
    if (m_cassa->isRunning())
        return;
    scarta();
}

// The register.

void TFBanco::BCassaClick()
{
    // Date and lines are checked before the register starts: BSalvaClick() checks them again after
    // the receipt, and a failure there would leave a receipt without a stored sale.
    if (!Testata || !TElementi.active() || m_cassa->isRunning() || !dataValida() || !venditaPronta())
        return;
    nascondiOverlay();
    RecalcTable();
    // For the same reason, totals that could not be written stop the receipt here rather than the
    // save after it.
    if (!m_totali.controlla())
        return;
    CassaSale sale;
    sale.lines = CassaLinesFromElementi(*LettoreRighe(TElementi), DecDet);
    // Read for each receipt, so a changed setting counts from the next one.
    m_cassa->setSettings(CashRegister::readSettings(PathProgramma + QStringLiteral("Dati.ini")));
    m_cassa->Scontrino(sale, Totale);
}
