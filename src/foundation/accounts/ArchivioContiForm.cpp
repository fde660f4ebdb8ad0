/*
 * Runs one screen for two mirrored ledgers: m_cliente decides whether the billed or the paid
 * amount goes under Dare, while the balance is billed minus paid for both. Opening the archive
 * hands TTable and m_saldi to riapriConti; the grid columns, totals, list print and export then
 * read their amounts from that same m_saldi, so they agree with each other. Filtering changes the
 * rows in view and their sums but leaves m_saldi alone. A derived archive adds its buttons and
 * fields after this constructor has built the containers, and the detail rows follow the order of
 * those calls through m_riga.
 */
#include "foundation/accounts/ArchivioContiForm.h"

#include "foundation/accounts/ContiParts.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Lanciatori.h"
#include "foundation/startup/Finestra.h"
#include "platform/DBEdit.h"
#include "platform/ColonnaGriglia.h"
#include "platform/DBGrid.h"
#include "platform/FlowLayout.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Riletti.h"
#include "platform/Tasti.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A row without a balance gives an empty text, so a code of 30000 or more shows a blank cell and
// not a zero that would read as a settled account.
QString importo(bool ha, double valore)
{
    return ha ? FormatNumero(valore, DecTot) : QString();
}

QLineEdit *ricerca(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(30);
    return e;
}

} // namespace

// FDB must already exist, since TTable is bound to its database in the initializer list. The table
// is not opened here: that happens at the first showing, through FormShow.
TArchivioConti::TArchivioConti(const Modello &modello, QWidget *parent)
    : QWidget(parent), TTable(&FDB->Database, modello.tabella, QStringLiteral("NOME")),
      m_cliente(modello.IsCliente)
{
    setObjectName(modello.oggetto);
    setWindowTitle(modello.titolo);
    setAutoFillBackground(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Header = headerBand(modello.intestazione, this);
    outer->addWidget(Header);

    ToolBar = new QWidget(this);
    auto *bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(8, 4, 8, 4);
    outer->addWidget(ToolBar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 8);
    auto *left = new QVBoxLayout;
    auto *cerca = new QHBoxLayout;
    // Qt's default tab order follows the order of creation, so the two branches differ just in
    // which edit is created first. On screen the code edit stands left of the name edit in both
    // cases.
    if (modello.codicePrima) {
        Ecodice = ricerca(this, QStringLiteral("Ecodice"));
        ENome = ricerca(this, QStringLiteral("ENome"));
    } else {
        ENome = ricerca(this, QStringLiteral("ENome"));
        Ecodice = ricerca(this, QStringLiteral("Ecodice"));
    }
    Ecodice->setFixedWidth(80);
    plat::FocusHighlight::install(ENome, plat::FocusHighlight::EditColor);
    if (modello.evidenziaCodice)
        plat::FocusHighlight::install(Ecodice, plat::FocusHighlight::EditColor);
    cerca->addWidget(Ecodice);
    cerca->addWidget(ENome);
    cerca->addStretch();
    left->addLayout(cerca);

    g1 = new plat::DBGrid(QStringLiteral("g1"), this);
    g1->setDataSource(&TTable);
    g1->setReadOnly(true);
    g1->setRowSelect(true);
    std::vector<plat::GridColumn> colonne;
    colonne.push_back(plat::ColonnaGriglia(QStringLiteral("CODICE"), QStringLiteral("Codice"), 60));
    colonne.back().titleColor = Qt::gray;
    plat::GridColumn nome;
    nome.field = QStringLiteral("NOME");
    nome.caption = QStringLiteral("Ragione Sociale");
    nome.name = true; // the room the code and the amounts leave
    colonne.push_back(nome);
    // 0 what was billed, 1 what was paid, 2 the difference.
    auto campoSaldo = [this](int quale) {
        // The grid calls this for a row when it needs the text, and m_saldi is read at that
        // moment, so the columns need no rebuilding after a new computation. `quale` is captured
        // by value because campoSaldo has returned by then. With an opening balance of 100, 500
        // billed and 200 paid, the three columns give 600, 200 and 400.
        return [this, quale](db::Table &t) {
            double f = 0, p = 0;
            const bool ha = m_saldi.saldo(t, apertura(), f, p);
            return importo(ha, quale == 0 ? f : quale == 1 ? p : f - p);
        };
    };
    plat::GridColumn fatturato = colonnaImporto(QString(), Qt::red, QColor(255, 210, 210), campoSaldo(0));
    plat::GridColumn pagato =
        colonnaImporto(QString(), QColor(0, 0, 128), QColor(210, 225, 255), campoSaldo(1));
    // Dare stays left of Avere in both archives, but the colours follow the meaning: red is what
    // was billed, so it is the first amount for customers and the second for suppliers.
    fatturato.caption = m_cliente ? QStringLiteral("Dare") : QStringLiteral("Avere");
    pagato.caption = m_cliente ? QStringLiteral("Avere") : QStringLiteral("Dare");
    colonne.push_back(m_cliente ? fatturato : pagato);
    colonne.push_back(m_cliente ? pagato : fatturato);
    colonne.push_back(
        colonnaImporto(QStringLiteral("Saldo"), QColor(0, 128, 0), QColor(210, 255, 210), campoSaldo(2)));
    g1->setColumns(std::move(colonne));
    // The name search stands over the name column, as wide.
    connect(g1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int colonna, int, int larghezza) {
        // Section 1 is the name column because it was pushed second, after the code. Putting a
        // column before it means changing this index.
        if (colonna == 1)
            ENome->setFixedWidth(larghezza);
    });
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

    m_destra = new QWidget(this);
    m_dettaglio = new QGridLayout(m_destra);
    m_destra->setFixedWidth(270);
    body->addWidget(m_destra);
    outer->addLayout(body, 1);

    // The call also hands back pr1, dei, def and m_pulsantiPeriodo; posaPulsantiPeriodo depends on
    // the last one, so it can be used only after this line.
    PnFatturato = pannelloPeriodo(this, pr1, dei, def, m_pulsantiPeriodo);

    // textChanged also fires when code sets the text, not just on typing, so filtra may run while
    // the table is closed and checks for that itself.
    connect(ENome, &QLineEdit::textChanged, this, &TArchivioConti::filtra);
    connect(Ecodice, &QLineEdit::textChanged, this, &TArchivioConti::filtra);
    plat::RicalcolaSeRiletti(this, {&TTable}, [this] { RecalcTotals(); });
}

QToolButton *TArchivioConti::bottone(QWidget *parent, const char *name, const QString &text,
                                     const QString &hint)
{
    auto *b = toolButton(parent, name, text);
    b->setToolTip(hint);
    return b;
}

// Meant to be called once, since each call appends another group and another exit button. The cast
// relies on the constructor having given ToolBar a QHBoxLayout.
void TArchivioConti::posaPulsanti(std::initializer_list<QToolButton *> pulsanti, QToolButton *uscita)
{
    // The buttons wrap onto a second row on a narrow screen rather than lose their captions.
    auto *bar = static_cast<QHBoxLayout *>(ToolBar->layout());
    auto *gruppo = new QWidget(ToolBar);
    auto *flusso = new plat::FlowLayout(gruppo, bar->spacing());
    for (QToolButton *b : pulsanti)
        flusso->addWidget(b);
    // The stretch of 1 gives the group all the width the exit button leaves; the top alignment
    // keeps that button level with the first row when the others wrap.
    bar->addWidget(gruppo, 1);
    bar->addWidget(uscita, 0, Qt::AlignTop);
}

void TArchivioConti::posaPulsantiPeriodo(std::initializer_list<QToolButton *> pulsanti)
{
    for (QToolButton *b : pulsanti)
        m_pulsantiPeriodo->layout()->addWidget(b);
}

// The post-increment places the field on the current free row and moves m_riga to the next, so the
// order of the calls is the order in the pane.
plat::DBEdit *TArchivioConti::campo(const QString &etichetta, const QString &colonna)
{
    return campoDettaglio(m_dettaglio, m_riga++, etichetta, &TTable, colonna);
}

// Takes eleven rows; called first, it fills rows 0 to 10 and leaves m_riga at 11. The province has
// no caption because it continues the town above it.
plat::DBEdit *TArchivioConti::campiAnagrafica(const QString &etichettaPiva)
{
    campo(QStringLiteral("Via/P.zza"), QStringLiteral("ADDRESS"));
    plat::DBEdit *cap = campo(QStringLiteral("C.A.P."), QStringLiteral("CAP"));
    campo(QStringLiteral("Città"), QStringLiteral("CITTA"));
    campo(QString(), QStringLiteral("PROV"));
    campo(etichettaPiva, QStringLiteral("PIVACF"));
    campo(QStringLiteral("Telefono"), QStringLiteral("TELEFONO"));
    campo(QStringLiteral("Cellulare"), QStringLiteral("MOBILE"));
    campo(QStringLiteral("Fax"), QStringLiteral("FAX"));
    campo(QStringLiteral("E-Mail"), QStringLiteral("EMAIL"));
    campo(QStringLiteral("Pagamento"), QStringLiteral("PAGAMENTO"));
    campo(QStringLiteral("Banca"), QStringLiteral("BANCA"));
    return cap;
}

void TArchivioConti::installaTasti(QToolButton *uscita, QToolButton *annulla)
{
    // The function returns true when it has dealt with the key and false when the panel is hidden.
    // It clicks the button rather than hiding the panel, so the archive's own cancel handler runs
    // and enables the screen again.
    plat::InstallaTasti(this, {uscita, nullptr, g1, [this, annulla] {
                                   if (!PnFatturato->isVisible())
                                       return false;
                                   annulla->click();
                                   return true;
                               }});
}

void TArchivioConti::abilita(bool on)
{
    ToolBar->setEnabled(on);
    g1->setEnabled(on);
}

// The code is read before the row goes, because both the name of the save and DeleteAcconti need
// it. The commit is reached only when both deletions succeed; a DbError from either skips it. The
// totals are summed again in both cases.
void TArchivioConti::eliminaConAcconti(const std::function<QString(int codice)> &salvataggio)
{
    try {
        const int codice = TTable.fieldByName(QStringLiteral("CODICE")).asInteger();
        db::Transaction salva(FDB->Database, salvataggio(codice));
        TTable.deleteRecord();
        DeleteAcconti(FDB->Database, codice);
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    RecalcTotals();
}

void TArchivioConti::chiudiArchivio()
{
    TTable.close();
    if (FDB)
        FDB->TPrimaNota.close();
    PnFatturato->hide();
    // Without this, a screen closed with the period panel open would come back with its tool bar
    // and grid disabled. The call is virtual, so whatever a derived archive disabled is enabled
    // too.
    abilita(true);
    hide();
}

// `e` arrives by value with its headings set and is returned with the rows added. Without FConfig
// the firm's names stay as the caller passed them.
ElencoConti TArchivioConti::elencoInVista(ElencoConti e, const std::function<QString(db::Table &)> &nome,
                                          const QString &colonna)
{
    if (FConfig) {
        e.ragione = FConfig->Ragione;
        e.ragion2 = FConfig->Ragion2;
    }
    PerOgniRigaInVista(TTable, [&](db::Table &t) {
        RigaElenco r;
        r.nome = nome(t);
        r.colonna = t.fieldByName(colonna).asString();
        // Customers are billed (Dare), suppliers bill us (Avere).
        double &fatturato = m_cliente ? r.dare : r.avere;
        // Both references point into `r`, so saldo writes each amount straight to its side: a
        // supplier with 300 billed and 100 paid gets avere 300 and dare 100.
        double &pagato = m_cliente ? r.avere : r.dare;
        // A row without a balance stays in the list with two zeros, unlike the export, which
        // leaves its cells blank.
        if (!m_saldi.saldo(t, apertura(), fatturato, pagato))
            r.dare = r.avere = 0;
        e.righe.push_back(r);
    });
    return e;
}

// `intestazione` must carry the headings of `celle` in the same order, followed by those of Dare
// and Avere, because the two amounts are appended after the cells.
QStringList TArchivioConti::righeExportInVista(const QString &titolo, const QString &intestazione,
                                               const std::function<QStringList(db::Table &)> &celle)
{
    QStringList righe = {titolo, QStringLiteral(" "), intestazione};
    PerOgniRigaInVista(TTable, [&](db::Table &t) {
        double fatturato = 0, pagato = 0;
        const bool ha = m_saldi.saldo(t, apertura(), fatturato, pagato);
        QStringList riga = celle(t);
        // The index of the first amount, taken before the amounts are appended: with five cells it
        // is 5, and RigaExport is told that columns 5 and 6 are the amounts.
        const int dare = int(riga.size());
        riga << (ha ? LTrim(FormatImporto(false, m_cliente ? fatturato : pagato)) : QString())
             << (ha ? LTrim(FormatImporto(false, m_cliente ? pagato : fatturato)) : QString());
        righe << RigaExport(riga, QList<int>{dare, dare + 1});
    });
    return righe;
}

void TArchivioConti::aggiungiNote()
{
    m_didascalia = didascaliaNote(m_destra);
    auto *note = new plat::DBMemo(QStringLiteral("NOTE"), m_destra);
    note->setDataSource(&TTable, QStringLiteral("NOTE"));
    note->setReadOnly(true);
    m_note = note;
    // The row is remembered because LayoutArchive places the notes again whenever the height
    // changes, when m_riga has already moved on.
    m_rigaNote = m_riga;
    posaNote(m_dettaglio, m_rigaNote, m_didascalia, m_note, true);
    m_riga += 2;
}

QString TArchivioConti::apertura() const
{
    return m_cliente ? QStringLiteral("DARE") : QStringLiteral("AVERE");
}

// Each show event reopens the archive, so returning to the screen brings up fresh balances.
void TArchivioConti::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TArchivioConti::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutArchive();
}

// The flag given to posaNote is false up to a height of 700 and true from 701. Resizes that come
// before aggiungiNote find m_note null and do nothing.
void TArchivioConti::LayoutArchive()
{
    if (m_note)
        posaNote(m_dettaglio, m_rigaNote, m_didascalia, m_note, height() > 700);
}

// The screen fills the main panel only when it is a direct child of it; with any other parent it
// keeps its own geometry.
void TArchivioConti::FormShow()
{
    if (Finestra::pannello() && parentWidget() == Finestra::pannello())
        setGeometry(0, 0, Finestra::pannello()->width(), Finestra::pannello()->height());
    LayoutArchive();
    // Inside a showing no other message may run: Qt is still going through the children of the
    // windows it shows, and a deletion run from here (a finished animation of the main window)
    // left it a freed child to show.
    apri(false);
}

void TArchivioConti::OpenArchive()
{
    apri(true);
}

// The order matters: the table and balances come first, then the grid reloads its rows, and the
// totals come last because they sum m_saldi over the rows now in view.
void TArchivioConti::apri(bool passaCoda)
{
    riapriConti(FDB->Database, TTable, m_saldi, m_cliente, ENome, Ecodice->text(), passaCoda);
    g1->cursorModel()->reload();
    LayoutArchive();
    RecalcTotals();
}

// The third total is billed minus paid for both archives, so a positive figure is what remains
// open. For a supplier with 900 billed and 400 paid, pd shows 400, pa 900 and ps 500.
void TArchivioConti::RecalcTotals()
{
    double fatturato = 0, pagato = 0;
    TotaliInVista(TTable, m_saldi, apertura(), fatturato, pagato);
    pd->setText(FormatNumero(m_cliente ? fatturato : pagato, DecTot));
    pa->setText(FormatNumero(m_cliente ? pagato : fatturato, DecTot));
    ps->setText(FormatNumero(fatturato - pagato, DecTot));
}

// The balances are not computed again, since a filter changes which rows are summed and not what
// each one is worth.
void TArchivioConti::filtra()
{
    if (!TTable.active())
        return;
    filtraConti(TTable, ENome->text(), Ecodice->text());
    RecalcTotals();
}

// The archive is reopened, and not just summed again, because the balances themselves may have
// changed. Here that happens once MostraAcconti returns; apriRate instead passes the reopening as
// a callback, which needs this screen to be alive when it is called.
void TArchivioConti::apriAcconti()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    Lanciatori::MostraAcconti(m_cliente, TTable.fieldByName("CODICE").asInteger(), TTable.fieldByName("NOME").asString());
    OpenArchive();
}

void TArchivioConti::apriRate()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    Lanciatori::MostraRate(m_cliente, TTable.fieldByName("CODICE").asInteger(), TTable.fieldByName("NOME").asString(),
                           [this] { OpenArchive(); });
}

void TArchivioConti::apriIstogramma()
{
    if (!TTable.active() || TTable.isEmpty())
        return;
    // The first argument is 0 for customers and 1 for suppliers. Nothing is reopened afterwards,
    // as a chart leaves the balances as they were.
    Lanciatori::ApriIstogramma(m_cliente ? 0 : 1, TTable.fieldByName("CODICE").asInteger(), m_cliente,
                               TTable.fieldByName("NOME").asString());
}
