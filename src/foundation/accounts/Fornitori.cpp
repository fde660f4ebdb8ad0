#include "foundation/accounts/Fornitori.h"

#include "foundation/shared/AccontiRoutines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/accounts/ContiParts.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/Esporta.h"
#include "foundation/accounts/EstrattoConto.h"
#include "foundation/shared/FormParts.h"
#include "foundation/cards/Fornitor.h"
#include "foundation/startup/Main.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Stampa.h"
#include "platform/BusyCursor.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TFFornitori *FFornitori = nullptr;

namespace {

QToolButton *bottone(QWidget *parent, const char *name, const QString &text, const QString &hint = {})
{
    auto *b = toolButton(parent, name, text);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(hint);
    return b;
}

QString importo(bool ha, double valore)
{
    return ha ? FormatNumero(valore, DecTot) : QString();
}

} // namespace

TFFornitori::TFFornitori(QWidget *parent)
    : QWidget(parent), TTable(&FDB->Database, QStringLiteral("FORNITOR.DBF"), QStringLiteral("NOME"))
{
    setObjectName(QStringLiteral("FFornitori"));
    setWindowTitle(QStringLiteral("Archivio Fornitori"));
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(headerBand(QStringLiteral("ARCHIVIO FORNITORI"), this));

    ToolBar = new QWidget(this);
    auto *bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(8, 4, 8, 4);
    RxSpeedButton5 = bottone(ToolBar, "RxSpeedButton5", QStringLiteral("Nuovo"));
    RxSpeedButton6 = bottone(ToolBar, "RxSpeedButton6", QStringLiteral("Modifica"));
    RxSpeedButton7 = bottone(ToolBar, "RxSpeedButton7", QStringLiteral("Elimina"));
    Bistogramma =
        bottone(ToolBar, "Bistogramma", QStringLiteral("Grafico"), QStringLiteral("Grafico del Fatturato"));
    RxSpeedButton1 = bottone(ToolBar, "RxSpeedButton1", QStringLiteral("Acconti"));
    BArcRiba = bottone(ToolBar, "BArcRiba", QStringLiteral("Pagamenti"));
    RxSpeedButton8 = bottone(ToolBar, "RxSpeedButton8", QStringLiteral("Estr. Conto"));
    bprint = bottone(ToolBar, "bprint", QStringLiteral("Stampa"));
    RxSpeedButton3 = bottone(ToolBar, "RxSpeedButton3", QStringLiteral("Esporta"),
                             QStringLiteral("Esporta l'archivio Fornitori in un file Excel"));
    RxSpeedButton2 = bottone(ToolBar, "RxSpeedButton2", QStringLiteral("Uscita"));
    for (QToolButton *b : {RxSpeedButton5, RxSpeedButton6, RxSpeedButton7, Bistogramma, RxSpeedButton1,
                           BArcRiba, RxSpeedButton8, bprint, RxSpeedButton3})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(RxSpeedButton2);
    outer->addWidget(ToolBar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 8);
    auto *left = new QVBoxLayout;
    auto *ricerca = new QHBoxLayout;
    Ecodice = new QLineEdit(this);
    Ecodice->setObjectName(QStringLiteral("Ecodice"));
    Ecodice->setMaxLength(30);
    Ecodice->setFixedWidth(80);
    ENome = new QLineEdit(this);
    ENome->setObjectName(QStringLiteral("ENome"));
    ENome->setMaxLength(30);
    plat::FocusHighlight::install(ENome, plat::FocusHighlight::EditColor);
    ricerca->addWidget(Ecodice);
    ricerca->addWidget(ENome);
    ricerca->addStretch();
    left->addLayout(ricerca);

    g1 = new plat::DBGrid(QStringLiteral("g1"), this);
    g1->setDataSource(&TTable);
    g1->setReadOnly(true);
    g1->setRowSelect(true);
    std::vector<plat::GridColumn> colonne;
    plat::GridColumn codice;
    codice.field = QStringLiteral("CODICE");
    codice.caption = QStringLiteral("Codice");
    codice.width = 60;
    codice.titleColor = Qt::gray;
    colonne.push_back(codice);
    plat::GridColumn nome;
    nome.field = QStringLiteral("NOME");
    nome.caption = QStringLiteral("Ragione Sociale");
    nome.width = 300;
    colonne.push_back(nome);
    auto campo = [this](int quale) {
        return [this, quale](db::Table &t) {
            double f = 0, p = 0;
            const bool ha = m_saldi.saldo(t, QStringLiteral("AVERE"), f, p);
            return importo(ha, quale == 0 ? p : quale == 1 ? f : f - p);
        };
    };
    colonne.push_back(
        colonnaImporto(QStringLiteral("Dare"), QColor(0, 0, 128), QColor(210, 225, 255), campo(0)));
    colonne.push_back(colonnaImporto(QStringLiteral("Avere"), Qt::red, QColor(255, 210, 210), campo(1)));
    colonne.push_back(
        colonnaImporto(QStringLiteral("Saldo"), QColor(0, 128, 0), QColor(210, 255, 210), campo(2)));
    g1->setColumns(std::move(colonne));
    left->addWidget(g1, 1);
    auto *totali = new QHBoxLayout;
    totali->addStretch();
    pd = pannelloTotale("pd", this);
    pa = pannelloTotale("pa", this);
    ps = pannelloTotale("ps", this);
    totali->addWidget(pd);
    totali->addWidget(pa);
    totali->addWidget(ps);
    totali->addSpacing(20);
    left->addLayout(totali);
    body->addLayout(left, 1);

    auto *destra = new QWidget(this);
    auto *det = new QGridLayout(destra);
    int r = 0;
    campoDettaglio(det, r++, QStringLiteral("Via/P.zza"), &TTable, QStringLiteral("ADDRESS"));
    plat::DBEdit *cap = campoDettaglio(det, r++, QStringLiteral("C.A.P."), &TTable, QStringLiteral("CAP"));
    cap->setDisplayFormat([](const db::Field &f) {
        return f.isNull() ? QString() : QStringLiteral("%1").arg(f.asInteger(), 5, 10, QLatin1Char('0'));
    });
    campoDettaglio(det, r++, QStringLiteral("Città"), &TTable, QStringLiteral("CITTA"));
    campoDettaglio(det, r++, QString(), &TTable, QStringLiteral("PROV"));
    campoDettaglio(det, r++, QStringLiteral("P.Iva"), &TTable, QStringLiteral("PIVACF"));
    campoDettaglio(det, r++, QStringLiteral("Telefono"), &TTable, QStringLiteral("TELEFONO"));
    campoDettaglio(det, r++, QStringLiteral("Cellulare"), &TTable, QStringLiteral("MOBILE"));
    campoDettaglio(det, r++, QStringLiteral("Fax"), &TTable, QStringLiteral("FAX"));
    campoDettaglio(det, r++, QStringLiteral("E-Mail"), &TTable, QStringLiteral("EMAIL"));
    campoDettaglio(det, r++, QStringLiteral("Pagamento"), &TTable, QStringLiteral("PAGAMENTO"));
    campoDettaglio(det, r++, QStringLiteral("Banca"), &TTable, QStringLiteral("BANCA"));
    m_didascalia = new QLabel(QStringLiteral("NOTE"), destra);
    auto *note = new plat::DBMemo(QStringLiteral("NOTE"), destra);
    note->setDataSource(&TTable, QStringLiteral("NOTE"));
    note->setReadOnly(true);
    m_note = note;
    m_dettaglio = det;
    m_rigaNote = r;
    posaNote(det, r, m_didascalia, m_note, true);
    r += 2;
    destra->setFixedWidth(270);
    body->addWidget(destra);
    outer->addLayout(body, 1);

    QWidget *pulsanti = nullptr;
    PnFatturato = pannelloPeriodo(this, pr1, dei, def, pulsanti);
    RxSpeedButton4 = bottone(pulsanti, "RxSpeedButton4", QStringLiteral("Stampa"));
    btncancel = bottone(pulsanti, "btncancel", QStringLiteral("Annulla"));
    pulsanti->layout()->addWidget(RxSpeedButton4);
    pulsanti->layout()->addWidget(btncancel);

    connect(RxSpeedButton5, &QToolButton::clicked, this, &TFFornitori::SpeedButton3Click);
    connect(RxSpeedButton6, &QToolButton::clicked, this, &TFFornitori::BModificaClick);
    connect(g1, &QAbstractItemView::doubleClicked, this, &TFFornitori::BModificaClick);
    connect(RxSpeedButton7, &QToolButton::clicked, this, &TFFornitori::SpeedButton4Click);
    connect(Bistogramma, &QToolButton::clicked, this, &TFFornitori::BistogrammaClick);
    connect(RxSpeedButton1, &QToolButton::clicked, this, &TFFornitori::RxSpeedButton1Click);
    connect(BArcRiba, &QToolButton::clicked, this, &TFFornitori::BArcRidiClick);
    connect(RxSpeedButton8, &QToolButton::clicked, this, &TFFornitori::RxSpeedButton8Click);
    connect(bprint, &QToolButton::clicked, this, &TFFornitori::bprintClick);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFFornitori::RxSpeedButton10Click);
    connect(RxSpeedButton2, &QToolButton::clicked, this, &TFFornitori::BUscitaClick);
    connect(RxSpeedButton4, &QToolButton::clicked, this, &TFFornitori::RxSpeedButton4Click);
    connect(btncancel, &QToolButton::clicked, this, &TFFornitori::btncancelClick);
    connect(ENome, &QLineEdit::textChanged, this, &TFFornitori::ENomeChange);
    connect(Ecodice, &QLineEdit::textChanged, this, &TFFornitori::ENomeChange);
}

TFFornitori::~TFFornitori()
{
    if (FFornitori == this)
        FFornitori = nullptr;
}

void TFFornitori::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TFFornitori::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutArchive();
}

void TFFornitori::LayoutArchive()
{
    allargaNome(g1, ENome);
    posaNote(m_dettaglio, m_rigaNote, m_didascalia, m_note, height() > 700);
}

void TFFornitori::FormShow()
{
    if (FMain && FMain->pm && parentWidget() == FMain->pm)
        setGeometry(0, 0, FMain->pm->width(), FMain->pm->height());
    LayoutArchive();
    OpenArchive();
}

void TFFornitori::OpenArchive()
{
    riapriConti(FDB->Database, TTable, m_saldi, false, ENome, Ecodice->text());
    g1->cursorModel()->reload();
    LayoutArchive();
    RecalcTotals();
}

void TFFornitori::RecalcTotals()
{
    double dare = 0, avere = 0;
    TotaliInVista(TTable, m_saldi, QStringLiteral("AVERE"), avere, dare);
    pd->setText(FormatNumero(dare, DecTot));
    pa->setText(FormatNumero(avere, DecTot));
    ps->setText(FormatNumero(avere - dare, DecTot));
}

void TFFornitori::ENomeChange()
{
    if (!TTable.active())
        return;
    filtraConti(TTable, ENome->text(), Ecodice->text());
    RecalcTotals();
}

void TFFornitori::SpeedButton3Click()
{
    if (!FFornitore)
        return;
    FFornitore->Nuovo = true;
    FFornitore->exec();
    TTable.refresh();
    RecalcTotals();
}

void TFFornitori::BModificaClick()
{
    if (!TTable.active() || TTable.isEmpty() || !FFornitore)
        return;
    FFornitore->Nuovo = false;
    FFornitore->Codice = TTable.fieldByName(QStringLiteral("CODICE")).asInteger();
    FFornitore->exec();
    TTable.refresh();
    RecalcTotals();
}

void TFFornitori::SpeedButton4Click()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    if (!plat::dialogs().confirm(QStringLiteral("Eliminare il Fornitore selezionato?")))
        return;
    try {
        const int codice = TTable.fieldByName(QStringLiteral("CODICE")).asInteger();
        TTable.deleteRecord();
        DeleteAcconti(FDB->Database, codice);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    RecalcTotals();
}

// The chart, down payments and instalments open here once they are built.
void TFFornitori::BistogrammaClick() {}
void TFFornitori::RxSpeedButton1Click() {}
void TFFornitori::BArcRidiClick() {}

void TFFornitori::abilita(bool on)
{
    ToolBar->setEnabled(on);
    g1->setEnabled(on);
}

void TFFornitori::RxSpeedButton8Click()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    abilita(false);
    apriPeriodo(this, PnFatturato, dei, def);
}

void TFFornitori::btncancelClick()
{
    abilita(true);
    PnFatturato->hide();
}

void TFFornitori::RxSpeedButton4Click()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    if (FConfig && FConfig->cstampante->isChecked() && !plat::dialogs().printDialog())
        return;
    if (FConfig && FConfig->cstampante->isChecked()) {
        plat::Dialogs &d = plat::dialogs();
        plat::PrintJob::setCurrent(d.outputFileName().isEmpty()
                                       ? plat::PrintDestination::queue(d.printerName())
                                       : plat::PrintDestination::pdf(d.outputFileName()));
    }
    TotaliEstratto totali;
    db::Table primanota(&FDB->Database, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA"));
    if (!preparaEstratto(FDB->Database, TTable, false, QStringLiteral("AVERE"), dei, def, false, primanota,
                         totali))
        return;
    LayoutEstratto(dei->text(), def->text(), TTable.fieldByName(QStringLiteral("NOME")).asString(), totali)
        .report(&primanota)
        .preview(this);
    btncancelClick();
}

ElencoConti TFFornitori::elenco()
{
    ElencoConti e;
    e.titolo = QStringLiteral("- ARCHIVIO FORNITORI -");
    e.unita = 21;
    e.larghezza = 3;
    e.colonna = QStringLiteral("Città");
    e.differenza = QStringLiteral("Debito");
    e.avereMenoDare = true;
    if (FConfig) {
        e.ragione = FConfig->Ragione;
        e.ragion2 = FConfig->Ragion2;
    }
    PerOgniRigaInVista(TTable, [&](db::Table &t) {
        RigaElenco r;
        r.nome = t.fieldByName(QStringLiteral("NOME")).asString();
        r.colonna = t.fieldByName(QStringLiteral("CITTA")).asString();
        if (!m_saldi.saldo(t, QStringLiteral("AVERE"), r.avere, r.dare))
            r.dare = r.avere = 0;
        e.righe.push_back(r);
    });
    return e;
}

void TFFornitori::bprintClick()
{
    if (!TTable.active())
        return;
    stampaElenco(QStringLiteral("Archivio fornitori"), [this] { return elenco(); });
}

QStringList TFFornitori::righeExport()
{
    QStringList righe = {QStringLiteral("ARCHIVIO FORNITORI"), QStringLiteral(" "),
                         QStringLiteral("RAGIONE SOCIALE\tCITTA\tP.IVA\tDARE\tAVERE")};
    PerOgniRigaInVista(TTable, [&](db::Table &t) {
        double f = 0, p = 0;
        const bool ha = m_saldi.saldo(t, QStringLiteral("AVERE"), f, p);
        righe << RigaExport({t.fieldByName(QStringLiteral("NOME")).asString(),
                             t.fieldByName(QStringLiteral("CITTA")).asString(),
                             t.fieldByName(QStringLiteral("PIVACF")).asString(),
                             ha ? LTrim(FormatImporto(false, p)) : QString(),
                             ha ? LTrim(FormatImporto(false, f)) : QString()},
                            {3, 4});
    });
    return righe;
}

void TFFornitori::RxSpeedButton10Click()
{
    const QString file = ScegliFileExport(QStringLiteral("FO"));
    if (file.isEmpty())
        return;
    ScriviExport(file, righeExport());
}

void TFFornitori::BUscitaClick()
{
    TTable.close();
    if (FDB)
        FDB->TPrimaNota.close();
    PnFatturato->hide();
    abilita(true);
    hide();
}
