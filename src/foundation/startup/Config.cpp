/*
 * Builds the five-tab configuration form and moves its values between the widgets, the settings
 * file and the company record in CONFIG.DBF. The constructor lays out the pages and wires the
 * buttons; showing the form runs FormActivate, which puts the record into edit through
 * openForEdit. BSalvaClick stores settings and record in one transaction, while SpeedButton4Click
 * drops the pending edit. Passwords and new suffixes are written at once by their own handlers,
 * without waiting for the form's save. The bound fields share the TConfig row, m_letta keeps that
 * row as read, and Table is a spare cursor for SUFFISSI.DBF.
 */
#include "foundation/startup/Config.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Intervalli.h"
#include "foundation/shared/FormParts.h"
#include "foundation/startup/Passwords.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBImage.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/IniFile.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

TFConfig *FConfig = nullptr;

namespace {

QCheckBox *optionBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QComboBox *listCombo(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

// QSpinBox forces any value it is given into this range, so a stored number outside it shows as
// the nearest limit.
QSpinBox *spin(QWidget *parent, const char *name, const Intervallo &intervallo)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(intervallo.minimo, intervallo.massimo);
    return s;
}

// A page of the book that scrolls rather than grow the form past its size when the system's
// fonts are larger than expected.
QScrollArea *scrolled(QWidget *page)
{
    // Created without a parent: setWidget makes the area own the page, and addTab later makes the
    // book own the area.
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

} // namespace

// FDB must exist before this form is built, because the table members take the address of its
// Database in the initializer list. The body creates the widgets first, then connects them, and
// loads values last, when there is something to load them into.
TFConfig::TFConfig(QWidget *parent)
    : QDialog(parent), TConfig(&FDB->Database, QStringLiteral("CONFIG.DBF")),
      TCounters(&FDB->Database, QStringLiteral("COUNTERS.DBF")),
      TArcArt(&FDB->Database, QStringLiteral("ARCART_A.DBF"), QStringLiteral("NUMREG")), Table(&FDB->Database)
{
    setObjectName(QStringLiteral("FConfig"));
    setWindowTitle(QStringLiteral("Configurazione"));
    // With CustomizeWindowHint and only a title asked for, the window gets no close button;
    // together with the empty reject() this leaves Salva and Annulla as the ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    resize(612, 536);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("CONFIGURAZIONE"), this));

    auto *bar = new QHBoxLayout;
    // The connections near the end of the constructor use these four buttons, so the row has to be
    // built before them.
    PulsantiInRiga(this, bar,
                   {{BSalva, "BSalva", QStringLiteral("Salva")},
                    {RxSpeedButton3, "RxSpeedButton3", QStringLiteral("Annulla")},
                    {BtnPasswd, "BtnPasswd", QStringLiteral("Accesso")},
                    {RxSpeedButton1, "RxSpeedButton1", QStringLiteral("Archivi")}});
    bar->addStretch();
    outer->addLayout(bar);

    book = new QTabWidget(this);
    book->setObjectName(QStringLiteral("book"));
    outer->addWidget(book, 1);

    // 1. Anagrafica
    auto *anag = new QWidget;
    auto *af = new QFormLayout(anag);
    af->setVerticalSpacing(4);
    // Each pair is a column of CONFIG.DBF and its caption. The column name is what binds the
    // field, so a caption can change freely but a column name cannot. RAGION2 has no caption and
    // sits directly under RAGIONE.
    const std::pair<const char *, const char *> anagrafica[] = {
        {"RAGIONE", "Ragione Sociale"}, {"RAGION2", ""},         {"PIVA", "Partita IVA"}, {"CF", "Cod. Fiscale"},
        {"ADDRESS", "Indirizzo"},       {"CITTA", "CAP - Città"}, {"REA", "R.E.A."},       {"TEL", "Telefono"},
        {"FAX", "Fax"},                 {"EMAIL", "E-mail"},      {"WEB", "Web"}};
    for (const auto &[col, caption] : anagrafica)
        af->addRow(QString::fromUtf8(caption), dbEdit(anag, QLatin1String(col)));
    auto *bankBox = new QGroupBox(QStringLiteral("Banca d'Appoggio"), anag);
    // The short codes share rows, so the page fits the form without scrolling.
    auto *bg = new QGridLayout(bankBox);
    // The numbers are the grid row, the label's column and how many columns the field spans; the
    // field starts one column right of its label. CAB with 1, 2, 1 has its label in column 2 and
    // its field in column 3, while BANCA with 0, 0, 3 stretches its field over columns 1 to 3.
    const std::tuple<const char *, const char *, int, int, int> banca[] = {{"BANCA", "Banca", 0, 0, 3},
                                                                           {"ABI", "ABI", 1, 0, 1},
                                                                           {"CAB", "CAB", 1, 2, 1},
                                                                           {"NCC", "N/CC", 2, 0, 1},
                                                                           {"SIA", "SIA", 2, 2, 1}};
    for (const auto &[col, caption, row, at, span] : banca) {
        bg->addWidget(new QLabel(QString::fromUtf8(caption), bankBox), row, at);
        bg->addWidget(dbEdit(bankBox, QLatin1String(col)), row, at + 1, 1, span);
    }
    af->addRow(bankBox);
    book->addTab(scrolled(anag), QStringLiteral("Anagrafica"));

    // 2. Logo
    auto *logo = new QWidget;
    auto *lv = new QVBoxLayout(logo);
    DBFoto = new plat::DBImage(QStringLiteral("DBFoto"), logo);
    DBFoto->setDataSource(&TConfig, QStringLiteral("LOGO"));
    DBFoto->setMinimumSize(300, 200);
    lv->addWidget(DBFoto, 1);
    BSfogliaLogo = toolButton(logo, "BSfogliaLogo", QStringLiteral("Sfoglia..."));
    lv->addWidget(BSfogliaLogo);
    llogo = new plat::DBCheckBox(QStringLiteral("llogo"),
                                 QStringLiteral("Usa il logo sulla stampa dei documenti di vendita"), logo);
    llogo->setDataSource(&TConfig, QStringLiteral("ISLOGO"));
    lv->addWidget(llogo);
    book->addTab(scrolled(logo), QStringLiteral("    Logo    "));

    // 3. Impostazioni
    auto *imp = new QWidget;
    auto *ig = new QGridLayout(imp);
    auto *cassa = new QGroupBox(QStringLiteral("Registratore di Cassa "), imp);
    auto *cf = new QFormLayout(cassa);
    QStringList ports;
    for (int i = 1; i <= 9; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    ccom = listCombo(cassa, "ccom", ports);
    cmarca = listCombo(cassa, "cmarca",
                       {QStringLiteral("Olivetti (ELA)"), QStringLiteral("Dataprocess"), QStringLiteral("HTL Optima"),
                        QStringLiteral("RCH Mizar"), QStringLiteral("Kabel System"), QStringLiteral("Famiglia MWCR"),
                        QStringLiteral("Sarema Xon/Xoff")});
    // The order counts: cmarcaChange picks entries by position, 0 for "9600, 8, NO" and 3 for
    // "19200, 8, NO". Inserting an entry before either one would make it choose another speed.
    cspeed = listCombo(cassa, "cspeed",
                       {QStringLiteral("9600, 8, NO"), QStringLiteral("9600, 7, ODD"), QStringLiteral("9600, 7, EVEN"),
                        QStringLiteral("19200, 8, NO"), QStringLiteral("19200, 7, ODD"),
                        QStringLiteral("19200, 7, EVEN"), QStringLiteral("9600, 7, NO"),
                        QStringLiteral("2400, 7, EVEN")});
    calcresto = optionBox(cassa, "calcresto", QStringLiteral("Calcolo del resto"));
    cf->addRow(QStringLiteral("Porta"), ccom);
    cf->addRow(QStringLiteral("Marca"), cmarca);
    cf->addRow(QStringLiteral("Velocità"), cspeed);
    cf->addRow(calcresto);
    ig->addWidget(cassa, 0, 0);

    auto *dec = new QGroupBox(QStringLiteral("Cifre Decimali "), imp);
    auto *df = new QFormLayout(dec);
    sdecdet = spin(dec, "sdecdet", Intervalli::DecDet);
    sdectot = spin(dec, "sdectot", Intervalli::DecTot);
    sdecqta = spin(dec, "sdecqta", Intervalli::DecQta);
    df->addRow(QStringLiteral("Dettaglio"), sdecdet);
    df->addRow(QStringLiteral("Totali"), sdectot);
    df->addRow(QStringLiteral("Quantità"), sdecqta);
    ig->addWidget(dec, 0, 1);

    auto *iva = new QGroupBox(QStringLiteral("IVA (%)"), imp);
    auto *vf = new QFormLayout(iva);
    vf->addRow(QStringLiteral("Articoli"), dbEdit(iva, QStringLiteral("IMPOBOL")));
    vf->addRow(QStringLiteral("Spese"), dbEdit(iva, QStringLiteral("IMPOSPE")));
    ig->addWidget(iva, 1, 0);

    auto *annot = new QGroupBox(QStringLiteral("Annotazioni e variazioni"), imp);
    auto *anl = new QVBoxLayout(annot);
    anl->addWidget(dbEdit(annot, QStringLiteral("NEWANNOTA")));
    ig->addWidget(annot, 1, 1);

    auto *varie = new QGroupBox(QStringLiteral(" VARIE "), imp);
    auto *vaf = new QFormLayout(varie);
    vaf->addRow(QStringLiteral("Informazione generica in Fattura"), dbEdit(varie, QStringLiteral("INFOINFATT")));
    vaf->addRow(QStringLiteral("Motivo esenzione IVA"), dbEdit(varie, QStringLiteral("ESIVA")));
    dbprivacy = dbEdit(varie, QStringLiteral("PRIVACY"));
    dbprivacy->setObjectName(QStringLiteral("dbprivacy"));
    vaf->addRow(QStringLiteral("Trattamento Dati Personali TUP"), dbprivacy);
    ig->addWidget(varie, 2, 0, 1, 2);

    auto *stampa = new QGroupBox(QStringLiteral("Stampa documenti "), imp);
    auto *sf = new QFormLayout(stampa);
    FontCombo = new QFontComboBox(stampa);
    FontCombo->setObjectName(QStringLiteral("FontCombo"));
    sf->addRow(QStringLiteral("Carattere di Stampa"), FontCombo);
    auto *numRow = new QHBoxLayout;
    dbsuffisso = new plat::DBComboBox(QStringLiteral("dbsuffisso"), stampa);
    dbsuffisso->setDataSource(&TConfig, QStringLiteral("SUFFISSO"));
    RxSpeedButton4 = toolButton(stampa, "RxSpeedButton4", QStringLiteral("+"));
    RxSpeedButton4->setToolTip(QStringLiteral("Nuova Numerazione"));
    numRow->addWidget(dbsuffisso, 1);
    numRow->addWidget(RxSpeedButton4);
    sf->addRow(QStringLiteral("Numerazione"), numRow);
    EmargSup = spin(stampa, "EmargSup", Intervalli::MargSup);
    EmargSup->setSuffix(QStringLiteral(" (%)"));
    sf->addRow(QStringLiteral("Margine Superiore"), EmargSup);
    ig->addWidget(stampa, 3, 0, 1, 2);
    // findChildren searches the whole tree under imp, so it reaches the form layouts inside the
    // group boxes. It has to run after the groups are built; one added later would keep the
    // default spacing.
    for (QFormLayout *l : imp->findChildren<QFormLayout *>()) { // the page fits the form's height
        l->setVerticalSpacing(2);
        l->setContentsMargins(6, 2, 6, 4);
    }
    ig->setVerticalSpacing(2);
    book->addTab(scrolled(imp), QStringLiteral("Impostazioni"));

    // 4. Preferenze
    auto *pref = new QWidget;
    // Two columns of groups, each as tall as its own boxes.
    auto *pcols = new QHBoxLayout(pref);
    QVBoxLayout *pg[2] = {new QVBoxLayout, new QVBoxLayout};
    for (QVBoxLayout *c : pg)
        pcols->addLayout(c, 1);
    // Puts a titled group into column col, 0 for left and 1 for right. The boxes are created on
    // pref and move to the group here, so the group owns them. Groups stack in the order of the
    // calls.
    auto group = [&](const QString &title, std::initializer_list<QCheckBox *> boxes, int col) {
        auto *g = new QGroupBox(title, pref);
        auto *l = new QVBoxLayout(g);
        l->setSpacing(0); // the page holds twenty boxes in the form's height
        l->setContentsMargins(6, 2, 6, 2);
        for (QCheckBox *b : boxes) {
            b->setParent(g);
            l->addWidget(b);
        }
        pg[col]->addWidget(g);
    };
    PrezzoDDT = optionBox(pref, "PrezzoDDT", QStringLiteral("Stampa i prezzi sui DDT"));
    VisUtile = optionBox(pref, "VisUtile", QStringLiteral("Visualizza Utile"));
    CalcPeso = optionBox(pref, "CalcPeso", QStringLiteral("Calcolo Peso e Colli automatico"));
    AvvScorta = optionBox(pref, "AvvScorta", QStringLiteral("Visualizza Disponibilità"));
    scaprev = optionBox(pref, "scaprev", QStringLiteral("Preventivi scaricano il magazzino"));
    vendbanco = optionBox(pref, "vendbanco", QStringLiteral("Vendita al Banco permanente"));
    Vocisped = optionBox(pref, "Vocisped", QStringLiteral("Escludi voci spedizione in Fatt. Imm."));
    PrnBCode = optionBox(pref, "PrnBCode", QStringLiteral("Stampa il Barcode sui documenti"));
    csepcol = optionBox(pref, "csepcol", QStringLiteral("Separatore colonne sulle stampe"));
    privati = optionBox(pref, "privati", QStringLiteral("Prezzi Iva inclusa nei doc. di vendita"));
    bancapp = optionBox(pref, "bancapp", QStringLiteral("Banca d'appoggio sulle fatture"));
    buonicons = optionBox(pref, "buonicons", QStringLiteral("Attiva Buoni di Consegna"));
    AGGPRZACQ = optionBox(pref, "AGGPRZACQ", QStringLiteral("Aggiorna il prezzo in Archivio"));
    CalcPrzMed = optionBox(pref, "CalcPrzMed", QStringLiteral("Calcola il prezzo medio ponderato"));
    CalcPrzVnd = optionBox(pref, "CalcPrzVnd", QStringLiteral("Ricalcola i prezzi di vendita"));
    AutoBarCode = optionBox(pref, "AutoBarCode", QStringLiteral("Inserimento Barcode automatico"));
    Prezzoiva = optionBox(pref, "Prezzoiva", QStringLiteral("Prezzi di vendita IVA inclusa"));
    CAutoSave = optionBox(pref, "CAutoSave", QStringLiteral("Autosalvataggio archivi all'uscita"));
    cstampante = optionBox(pref, "cstampante", QStringLiteral("Scelta della Stampante"));
    ccomuni = optionBox(pref, "ccomuni", QStringLiteral("Disattiva l'elenco dei comuni"));
    group(
        QStringLiteral("VENDITA"),
        {PrezzoDDT, VisUtile, CalcPeso, AvvScorta, scaprev, vendbanco, Vocisped, privati, bancapp, buonicons},
        0);
    group(QStringLiteral("ACQUISTO"), {AGGPRZACQ, CalcPrzMed, CalcPrzVnd}, 1);
    group(QStringLiteral("ARTICOLI"), {AutoBarCode, Prezzoiva, PrnBCode}, 1);
    group(QStringLiteral("VARIE"), {CAutoSave, cstampante, csepcol}, 0);
    group(QStringLiteral("CLIENTI/FORNITORI"), {ccomuni}, 0);
    auto *arc = new QGroupBox(QStringLiteral("ARCHIVIO ARTICOLI"), pref);
    auto *al = new QVBoxLayout(arc);
    al->setSpacing(0);
    al->setContentsMargins(6, 2, 6, 2);
    al->addWidget(new QLabel(QStringLiteral("VISUALIZZA"), arc));
    rlistino1 = new QRadioButton(QStringLiteral("Listino 1, Listino 2, Listino 3"), arc);
    rlistino2 = new QRadioButton(QStringLiteral("Prezzo Acq., Listino 1, Listino 2"), arc);
    rlistino3 = new QRadioButton(QStringLiteral("Listino 1, Giacenza, Scaffale"), arc);
    rlistino4 = new QRadioButton(QStringLiteral("Prezzo Acq., Listino 1, Giacenza"), arc);
    int n = 1;
    // The buttons share the parent arc, which is what makes Qt treat them as mutually exclusive.
    // The counter names them rlistino1 to rlistino4 in list order.
    for (QRadioButton *r : {rlistino1, rlistino2, rlistino3, rlistino4}) {
        r->setObjectName(QStringLiteral("rlistino%1").arg(n++));
        al->addWidget(r);
    }
    pg[1]->addWidget(arc);
    // The stretch goes in after the last group and takes the spare height, so the groups stay
    // together at the top of their column.
    for (QVBoxLayout *c : pg)
        c->addStretch(1);
    book->addTab(scrolled(pref), QStringLiteral("Preferenze"));

    // 5. Palmare
    auto *palm = new QWidget;
    auto *pf = new QFormLayout(palm);
    cpalmare = optionBox(palm, "cpalmare", QStringLiteral("Abilita gestione Palmare "));
    pf->addRow(cpalmare);
    auto *dirRow = new QHBoxLayout;
    dirpalm = new QLineEdit(palm);
    dirpalm->setObjectName(QStringLiteral("dirpalm"));
    bdirpalm = toolButton(palm, "bdirpalm", QStringLiteral("Sfoglia..."));
    dirRow->addWidget(dirpalm, 1);
    dirRow->addWidget(bdirpalm);
    pf->addRow(QStringLiteral("Cartella di lavoro"), dirRow);
    frequenza = listCombo(palm, "frequenza",
                          {QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                           QStringLiteral("40"), QStringLiteral("50"), QStringLiteral("60")});
    pf->addRow(QStringLiteral("Frequenza (sec.)"), frequenza);
    plistino = listCombo(palm, "plistino", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    pf->addRow(QStringLiteral("Usa Listino"), plistino);
    book->addTab(scrolled(palm), QStringLiteral("  Palmare  "));

    connect(BSalva, &QToolButton::clicked, this, &TFConfig::BSalvaClick);
    // Button names and handler names do not pair up: RxSpeedButton3 (Annulla) runs
    // SpeedButton4Click, RxSpeedButton1 (Archivi) opens the password dialog, and
    // RxSpeedButton1Click serves BSfogliaLogo. Follow the connections, not the names.
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFConfig::SpeedButton4Click);
    plat::InstallaTasti(this, {RxSpeedButton3, BSalva, nullptr, {}});
    // The argument selects the password: 0 is the one kept in PASSWD, 1 the one in PASSAR.
    connect(BtnPasswd, &QToolButton::clicked, this, [this] { BtnPasswdClick(0); });
    connect(RxSpeedButton1, &QToolButton::clicked, this, [this] { BtnPasswdClick(1); });
    connect(BSfogliaLogo, &QToolButton::clicked, this, &TFConfig::RxSpeedButton1Click);
    connect(RxSpeedButton4, &QToolButton::clicked, this, &TFConfig::RxSpeedButton4Click);
    connect(AGGPRZACQ, &QCheckBox::clicked, this, &TFConfig::AGGPRZACQClick);
    // activated fires only when the user picks an entry. Setting the index from code does not run
    // cmarcaChange, so it cannot replace a speed that was loaded.
    connect(cmarca, &QComboBox::activated, this, &TFConfig::cmarcaChange);
    connect(bdirpalm, &QToolButton::clicked, this, &TFConfig::bdirpalmClick);

    plat::FocusHighlight::installOnChildren(this, plat::FocusHighlight::ConfigColor);

    readSettings();
    // clicked is not emitted when code checks a box, so the two dependent boxes are brought into
    // line by hand once the settings have been read.
    AGGPRZACQClick();
    LoadConfig();
}

TFConfig::~TFConfig()
{
    // Another instance may have taken over the global, and then it must keep its value.
    if (FConfig == this)
        FConfig = nullptr;
}

// Makes a field bound to one column of the company record and names it "DB" plus the column, for
// example DBPIVA. The parent owns the field, and edits go to the TConfig row that BSalvaClick
// posts.
plat::DBEdit *TFConfig::dbEdit(QWidget *parent, const QString &column)
{
    auto *e = new plat::DBEdit(QStringLiteral("DB") + column, parent);
    e->setDataSource(&TConfig, column);
    return e;
}

bool TFConfig::ControlloAccesso()
{
    // Hands over the password held in memory, which BtnPasswdClick updates after each successful
    // change, together with its column name and the program folder; the answer is whatever
    // Passwords decides.
    return Passwords::ControlloAccesso(Passwd, QStringLiteral("PASSWD"), PathProgramma);
}

void TFConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs at each show event, not just the first, because both Salva and Annulla close TConfig
    // and a form shown again needs its record reopened.
    FormActivate();
}

// Makes sure the company record is open and being edited. It can be called at any time: an edit
// already under way is left alone, so the password and suffix handlers can use it without losing
// what the user has typed.
void TFConfig::openForEdit()
{
    if (!TConfig.active())
        TConfig.open();
    if (TConfig.state() == db::Table::State::Edit || TConfig.state() == db::Table::State::Insert)
        return;
    // m_letta must describe the row now being edited. It stays empty for an appended record, which
    // has no stored version, and is filled after edit() for an existing one; BSalvaClick compares
    // the file against it.
    m_letta.clear();
    if (TConfig.isEmpty())
        TConfig.append();
    else {
        TConfig.first();
        TConfig.edit();
        TConfig.addAsRead(m_letta);
    }
}

// Refills the decimals from the globals, goes back to the first tab and opens the record. The
// suffix list is loaded before the final refresh, so the combo looks up the record's value among
// entries that are already there.
void TFConfig::FormActivate()
{
    sdecdet->setValue(DecDet);
    sdectot->setValue(DecTot);
    sdecqta->setValue(DecQta);
    book->setCurrentIndex(0);
    LoadSuffissi(dbsuffisso);
    openForEdit();
    dbsuffisso->refresh();
}

// Saves everything or nothing. The globals take the new values first, then settings and record go
// into one transaction; on a database error the catch puts the globals back and tries to return
// the row to a state from which the user can save again or cancel.
void TFConfig::BSalvaClick()
{
    // Copies of what the save is about to change. digitati holds the typed row, needed if the
    // failure ends the edit and the values have to be entered again.
    const int decDet = DecDet, decTot = DecTot, decQta = DecQta;
    const QString carattere = Carattere;
    const db::Table::State stato = TConfig.state();
    const bool inModifica = stato == db::Table::State::Edit || stato == db::Table::State::Insert;
    const QVariantList digitati = inModifica ? ValoriRiga(TConfig) : QVariantList();
    try {
        DecDet = sdecdet->value();
        DecTot = sdectot->value();
        DecQta = sdecqta->value();
        // Compared with the font the form last showed, not with Carattere. A stored font missing
        // on this machine appears as another one in the combo, and saving without touching it must
        // not replace the stored name.
        if (FontCombo->currentFont().family() != m_carattereMostrato)
            Carattere = FontCombo->currentFont().family();
        // "Dati.ini" and the company record in one save: both as saved, or both as they were.
        plat::IniBatch impostazioni(iniPath());
        writeSettings(impostazioni);
        db::Transaction salva(FDB->Database, QStringLiteral("configurazione"));
        impostazioni.save(FDB->Database);
        // An insert skips the check: a new record has no earlier reading, and m_letta is empty.
        if (stato == db::Table::State::Edit)
            TConfig.checkRowAsRead(m_letta); // the company record only as the form read it
        if (inModifica)
            TConfig.post();
        // Nothing counts as saved before this line. If the settings, the check or the post throws,
        // the transaction is destroyed uncommitted during unwinding, before the catch body runs.
        salva.commit();
    } catch (const db::DbError &e) {
        // Nothing is taken up: the form stays open as typed, for another try or for Annulla.
        DecDet = decDet;
        DecTot = decTot;
        DecQta = decQta;
        Carattere = carattere;
        // The failure may have ended the edit, for instance when post() went through and commit()
        // threw, so the state is read again and compared with the one before the save.
        const db::Table::State ora = TConfig.state();
        if (e.cause() == db::DbError::Cause::Changed && stato == db::Table::State::Edit) {
            // Changed by another program: the form shows the record as the file holds it now.
            try {
                // openForEdit returns at once while an edit is pending, so the old one must be
                // cancelled before the record and m_letta can be read afresh. What was typed in
                // the record's fields is given up here.
                if (ora != db::Table::State::Browse)
                    TConfig.cancel();
                openForEdit();
            } catch (const db::DbError &) {
            }
        } else if (inModifica && ora != db::Table::State::Edit && ora != db::Table::State::Insert) {
            // Starts the same kind of edit as before, append for a new record or edit for the
            // existing one, and puts the typed values back. m_letta is not renewed, so the next
            // attempt is still checked against the first reading.
            try {
                if (stato == db::Table::State::Insert) {
                    TConfig.append();
                } else {
                    TConfig.first();
                    TConfig.edit();
                }
                RimettiValori(TConfig, digitati);
            } catch (const db::DbError &) {
                // the record as stored stays on screen
            }
        }
        plat::dialogs().error(QStringLiteral("Impossibile salvare la configurazione: le impostazioni e i "
                                             "dati dell'azienda sono rimasti com'erano.\r") +
                              e.message());
        // Leaves before accept(), which keeps the form open.
        return;
    }
    // Moves on only after a successful commit, so a failed save still compares the font with what
    // was shown before.
    m_carattereMostrato = FontCombo->currentFont().family();
    MargSup = EmargSup->value();
    try {
        // The data is already stored at this point. An error while closing or reloading is
        // therefore only reported, and the form is accepted all the same.
        TConfig.close();
        LoadConfig();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    accept();
}

// Abandons the record's pending edit and closes the table, so the next show starts from the stored
// record. Passwords and suffixes already written by their own handlers are not undone.
void TFConfig::SpeedButton4Click()
{
    if (TConfig.active()) {
        if (TConfig.state() == db::Table::State::Edit || TConfig.state() == db::Table::State::Insert)
            TConfig.cancel();
        TConfig.close();
    }
    // Names the base class on purpose: this form's own reject() does nothing, and a plain call
    // would leave the form open.
    QDialog::reject();
}

void TFConfig::reject()
{
    // Escape (and the window manager's close) leave the form as it is.
}

// Sets, changes or removes one of the two passwords. It asks for the old one if there is one, then
// for the new one twice, and writes it straight to the file. Cancelling any prompt returns before
// anything is written.
void TFConfig::BtnPasswdClick(int tag)
{
    const QString column = tag == 0 ? QStringLiteral("PASSWD") : QStringLiteral("PASSAR");
    const QString prefix = tag == 0 ? QStringLiteral("Accesso: ") : QStringLiteral("Archivi: ");
    try {
        openForEdit();
        const QString stored = TConfig.fieldByName(column).asString();
        QString caption = prefix + QStringLiteral("Password");
        // With no password stored there is nothing to match, so the first one is set without
        // asking for an old one.
        if (!stored.isEmpty()) {
            QString old;
            if (!plat::dialogs().password(prefix + QStringLiteral("Vecchia Password"), old))
                return;
            // The installation's reset password stands in for a forgotten one.
            if (!Passwords::matches(old, stored) && !Passwords::matchesReset(old, PathProgramma)) {
                plat::dialogs().error(QStringLiteral("Password errata!"));
                return;
            }
            caption = prefix + QStringLiteral("Nuova Password");
        }
        QString nuova;
        if (!plat::dialogs().password(caption, nuova))
            return;
        QString conferma;
        if (!plat::dialogs().password(prefix + QStringLiteral("Conferma Password"), conferma))
            return;
        if (conferma != nuova) {
            plat::dialogs().error(QStringLiteral("Le due password non coincidono!"));
            return;
        }
        // Leaving both new entries empty removes the password: an empty value is stored instead of
        // a protected one, and the next change will not ask for the old password.
        const QString value = nuova.isEmpty() ? QString() : Passwords::protect(nuova);
        // Only the password is written now; the other edits of the row stay pending.
        db::Table direct(&FDB->Database, QStringLiteral("CONFIG.DBF"));
        // A second cursor on the same file, since posting TConfig would also store whatever else
        // has been typed in the form.
        direct.open();
        direct.first();
        db::Transaction salva(FDB->Database, QStringLiteral("password"));
        direct.edit();
        direct.fieldByName(column).setString(value);
        direct.post();
        // A column too narrow for the protected string would keep a cut copy that no entry ever
        // matches: read it back, and put the old password back when it is not what was written.
        direct.first();
        if (direct.fieldByName(column).asString() != value) {
            salva.commit(); // undone below by the old password, written the same way
            db::Transaction indietro(FDB->Database, QStringLiteral("password"));
            direct.edit();
            direct.fieldByName(column).setString(stored);
            direct.post();
            indietro.commit();
            direct.close();
            plat::dialogs().error(
                QStringLiteral("La password non è stata cambiata: l'archivio non può contenerla!"));
            // Returns before TConfig, Passwd and Passar are touched, so they keep the old password
            // that has just been put back.
            return;
        }
        salva.commit();
        direct.close();
        // The form's pending row still holds the old password. Without this line a later Salva
        // would write it back over the new one.
        TConfig.fieldByName(column).setString(value);
        TConfig.addAsRead(m_letta); // the record as written now is the one the form's save goes over
        (tag == 0 ? Passwd : Passar) = value;
        plat::dialogs().information(QStringLiteral("La password è stata ") +
                                    (nuova.isEmpty() ? QStringLiteral("rimossa!") : QStringLiteral("cambiata!")));
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFConfig::RxSpeedButton1Click()
{
    plat::FileRequest request;
    request.filter = QStringLiteral("Logo in formato Bitmap|*.bmp|Logo in formato GIF|*.gif");
    QString chosen;
    if (!plat::dialogs().openFile(request, chosen))
        return;
    QFile file(chosen);
    // The file is read only if it opened, and a failure to open gets the same message as a picture
    // that cannot be loaded.
    if (!file.open(QIODevice::ReadOnly) || !DBFoto->loadPicture(file.readAll()))
        plat::dialogs().error(QStringLiteral("Il file scelto non contiene un'immagine valida!"));
}

void TFConfig::RxSpeedButton4Click()
{
    QString answer;
    if (!plat::dialogs().input(QStringLiteral("Nuova Numerazione"), QStringLiteral("Inserisci Suffisso (es.: /C, -K, SEDE, etc)"),
                               answer) ||
        answer.isEmpty())
        return;
    try {
        // true means the suffix was already there. The text is put in capitals first, so "/c" and
        // "/C" count as the same numbering. A new suffix is committed inside AddSuffisso, so
        // Annulla does not take it back.
        if (AddSuffisso(answer.toUpper())) {
            plat::dialogs().error(QStringLiteral("Numerazione già presente!"));
            return;
        }
        LoadSuffissi(dbsuffisso);
        openForEdit();
        TConfig.fieldByName(QStringLiteral("SUFFISSO")).setString(Suffisso);
        dbsuffisso->refresh();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

// The average-price and sale-price boxes can be used only while the price update is checked.
// Disabling them leaves their check marks as they are.
void TFConfig::AGGPRZACQClick()
{
    CalcPrzMed->setEnabled(AGGPRZACQ->isChecked());
    CalcPrzVnd->setEnabled(AGGPRZACQ->isChecked());
}

void TFConfig::cmarcaChange()
{
    // "Dataprocess" gets entry 3, "19200, 8, NO", and the other makes entry 0, "9600, 8, NO". The
    // test is on the visible text, so the name here has to match the entry in cmarca's list.
    cspeed->setCurrentIndex(cmarca->currentText() == QLatin1String("Dataprocess") ? 3 : 0);
}

// Chooses a folder through a save dialog: "sync" only fills the file name, and no file is written.
void TFConfig::bdirpalmClick()
{
    plat::FileRequest request;
    request.fileName = QStringLiteral("sync");
    request.initialFolder = dirpalm->text();
    QString chosen;
    if (!plat::dialogs().saveFile(request, chosen))
        return;
    // Keeps the folder and drops the file name, with a slash at the end: picking C:/palm/sync
    // gives C:/palm/.
    dirpalm->setText(QFileInfo(chosen).absolutePath() + QLatin1Char('/'));
}

// Refills the combo with the suffixes in index order. The spare Table is closed first because it
// is shared with AddSuffisso and its name and index are about to change; the combo is emptied even
// if opening the table then fails.
void TFConfig::LoadSuffissi(QComboBox *combo)
{
    combo->clear();
    Table.close();
    Table.setTableName(QStringLiteral("SUFFISSI.DBF"));
    Table.setIndexName(QStringLiteral("SUFFISSO"));
    Table.open();
    for (Table.first(); !Table.eof(); Table.next())
        combo->addItem(Table.fieldByName(QStringLiteral("SUFFISSO")).asString());
    Table.close();
    // Drops the index, so the next user of Table does not inherit it.
    Table.setIndexName(QString());
}

void TFConfig::LoadSuffissiTutte(QComboBox *combo)
{
    LoadSuffissi(combo);
    // Goes in after the load, which clears the combo. Real suffixes therefore start at position 1
    // in this list.
    combo->insertItem(0, QStringLiteral("<Tutte>"));
}

// Returns true if the suffix was already present and false if it has just been added, so false is
// the success case for a caller adding one. Database errors are thrown to the caller.
bool TFConfig::AddSuffisso(const QString &suffisso)
{
    Table.close();
    Table.setTableName(QStringLiteral("SUFFISSI.DBF"));
    Table.setIndexName(QString());
    Table.open();
    // Reads the rows one by one and compares exactly, including case; callers must bring the text
    // to capitals themselves, as RxSpeedButton4Click does.
    for (Table.first(); !Table.eof(); Table.next()) {
        if (Table.fieldByName(QStringLiteral("SUFFISSO")).asString() == suffisso) {
            Table.close();
            return true;
        }
    }
    db::SaveScope salva(FDB->Database, QStringLiteral("suffisso \"%1\"").arg(suffisso));
    Table.append();
    Table.fieldByName(QStringLiteral("SUFFISSO")).setString(suffisso);
    Table.post();
    // Ends the save after the post and before the table is closed.
    salva.commit();
    Table.close();
    return false;
}

int TFConfig::NextCounter(const QString &nome, int commit)
{
    // The leading :: selects the free function. Inside the class the bare name would find this
    // member instead; SetCounter and DeleteRighe need it for the same reason.
    return ::NextCounter(FDB->Database, nome, commit);
}

void TFConfig::SetCounter(const QString &nome, int valore)
{
    ::SetCounter(FDB->Database, nome, valore);
}

void TFConfig::DeleteRighe(const QString &tabella, int numReg)
{
    ::DeleteRighe(FDB->Database, tabella, numReg);
}
