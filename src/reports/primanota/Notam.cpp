/*
 * Edits one manual journal inside a date range. FormActivate opens the table named in Tabella,
 * rebuilds the columns and has dalChange apply the range; the buttons then work on the current
 * row. New and changed movements come from the shared dialog FInOut, deletions from a
 * confirmation, and they reach the table through salva. After the entry dialog closes FormActivate
 * runs again, so the grid starts from a reopened table. m_caricamento keeps dalChange quiet from
 * the moment the window is left until the next activation.
 */
#include "Notam.h"

#include "Inout.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "platform/CampoData.h"
#include "platform/ColonnaGriglia.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"

#include <QCloseEvent>

#include <functional>

TFNotaM *FNotaM = nullptr;

namespace {

// A null amount gives an empty cell instead of being formatted as a zero.
QString importo(db::Table &t, const char *campo)
{
    const db::Field f = t.fieldByName(campo);
    return f.isNull() ? QString() : FormatNumero(f.asFloat(), 2);
}

// One change of a journal as one save: on failure nothing is written, the row is left as it was
// and the error is shown.
void salva(db::Table &t, const std::function<void()> &scrivi)
{
    // scrivi also opens the row with append or edit, so those calls fall under the same save. When
    // one throws, salvataggio is destroyed without its commit, before the handler runs.
    try {
        db::SaveScope salvataggio(*t.database(), QStringLiteral("movimento di prima nota: %1").arg(FNotaM->PLabel->text()));
        scrivi();
        salvataggio.commit();
    } catch (const db::DbError &e) {
        // The failure can come with the row still open in append or edit; cancel drops it before
        // the error is shown. If it came earlier there is nothing to cancel.
        if (t.state() != db::Table::State::Browse)
            t.cancel();
        plat::dialogs().error(e.message());
    }
}

// The movement into the row being appended or edited, then posted.
void scriviMovimento(db::Table &t, const MovimentoManuale &m, const char *colonna)
{
    // DATA keeps the text as typed; MYDATA is the key made from it, which the index and the range
    // in dalChange use. The two must be written together, or the row would be listed under another
    // date.
    t["DATA"].setString(m.data);
    t["MYDATA"].setString(MakeMyData(m.data));
    t["DESCRIZION"].setString(m.descrizione);
    t[colonna].setFloat(m.importo);
    t.post();
}

} // namespace

TFNotaM::TFNotaM(db::Database *database, QWidget *parent) : QDialog(parent), TBanca(database)
{
    setObjectName(QStringLiteral("FNotaM"));
    setWindowTitle(QStringLiteral("Prima Nota"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(800, 600);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PLabel = headerBand(QString(), this);
    PLabel->setObjectName(QStringLiteral("PLabel"));
    outer->addWidget(PLabel);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 2, 8, 2);
    // "&Modifica" has Alt+M: Elimina takes its own letter.
    PulsantiInRiga(this, bar,
                   {{be, "SpeedButton3", QStringLiteral("&Entrata")},
                    {bu, "BModifica", QStringLiteral("Us&cita")},
                    {bmodifica, "RxSpeedButton1", QStringLiteral("&Modifica")},
                    {belimina, "SpeedButton4", QStringLiteral("E&limina")}});
    buscita = toolButton(this, "BUscita", QStringLiteral("&Uscita"));
    bar->addSpacing(20);
    bar->addWidget(new QLabel(QStringLiteral("DAL"), this));
    dal = new plat::CampoData("dal", this);
    bar->addWidget(dal);
    bar->addWidget(new QLabel(QStringLiteral("AL"), this));
    al = new plat::CampoData("al", this);
    bar->addWidget(al);
    bar->addStretch();
    bar->addWidget(buscita);
    outer->addLayout(bar);

    RxGrid = new plat::DBGrid(QStringLiteral("RxGrid"), this);
    RxGrid->setReadOnly(true);
    RxGrid->setRowSelect(true);
    outer->addWidget(RxGrid, 1);
    RxGrid->setCellColors([](db::Table &, int column, plat::CellColors &c) {
        // Column 2 shows the third stored field (IMPORTOI), column 3 the fourth (IMPORTOU).
        c.background = column == 2   ? QColor(235, 255, 235)
                       : column == 3 ? QColor(255, 235, 235)
                                     : QColor(255, 255, 225);
    });

    connect(be, &QToolButton::clicked, this, &TFNotaM::SpeedButton3Click);
    connect(bu, &QToolButton::clicked, this, &TFNotaM::BModificaClick);
    connect(bmodifica, &QToolButton::clicked, this, &TFNotaM::RxSpeedButton1Click);
    connect(RxGrid, &QAbstractItemView::doubleClicked, this, &TFNotaM::RxSpeedButton1Click);
    connect(belimina, &QToolButton::clicked, this, &TFNotaM::SpeedButton4Click);
    connect(buscita, &QToolButton::clicked, this, &TFNotaM::BUscitaClick);
    connect(dal, &plat::CampoData::dataCambiata, this, &TFNotaM::dalChange);
    connect(al, &plat::CampoData::dataCambiata, this, &TFNotaM::dalChange);
    plat::InstallaTasti(this, {buscita, nullptr, RxGrid, {}});
}

void TFNotaM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
}

void TFNotaM::FormActivate()
{
    RxGrid->setDataSource(nullptr);
    TBanca.close();
    TBanca.setTableName(Tabella);
    TBanca.setIndexName(QStringLiteral("MYDATA"));
    TBanca.open();
    // Built anew at each activation because the captions follow the journal: BANK0 has "Entrate"
    // and "Uscite", BANK1 "Versamenti" and "Prelievi".
    std::vector<plat::GridColumn> cols{
        plat::ColonnaGriglia(QStringLiteral("DESCRIZION"), QStringLiteral("Operazione"), 420),
        plat::ColonnaGriglia(QStringLiteral("DATA"), QStringLiteral("Data"), 90),
        plat::ColonnaGriglia(QStringLiteral("IMPORTOI"), captionEntrate, 110),
        plat::ColonnaGriglia(QStringLiteral("IMPORTOU"), captionUscite, 110)};
    cols[1].align = Qt::AlignCenter;
    cols[2].text = [](db::Table &t) { return importo(t, "IMPORTOI"); };
    cols[3].text = [](db::Table &t) { return importo(t, "IMPORTOU"); };
    for (int i = 2; i < 4; ++i)
        cols[i].align = Qt::AlignRight | Qt::AlignVCenter;
    for (auto &c : cols)
        c.readOnly = true;
    RxGrid->setDataSource(&TBanca);
    RxGrid->setColumns(std::move(cols));
    m_caricamento = false;
    dalChange();
}

void TFNotaM::dalChange()
{
    // The caller sets both dates before the window is shown, when the table is not open yet;
    // FormActivate calls here again once it is.
    if (m_caricamento || !TBanca.active())
        return;
    if (!dal->data().isValid() || !al->data().isValid())
        return;
    TBanca.setRange(MakeMyData(dal->text()), MakeMyData(al->text()));
}

void TFNotaM::nuova(bool entrata)
{
    const auto movimento =
        FInOut->Apri(entrata ? QStringLiteral("Nuova Entrata") : QStringLiteral("Nuova Uscita"));
    if (movimento)
        salva(TBanca, [&] {
            TBanca.append();
            scriviMovimento(TBanca, *movimento, entrata ? "IMPORTOI" : "IMPORTOU");
        });
    // Done after "Annulla" too: it reopens the table and applies the range again, so a movement
    // dated outside the period is stored but not listed.
    FormActivate();
    TBanca.first();
}

void TFNotaM::SpeedButton3Click()
{
    nuova(true);
}

void TFNotaM::BModificaClick()
{
    nuova(false);
}

void TFNotaM::RxSpeedButton1Click()
{
    if (!TBanca.active() || TBanca.isEmpty())
        return;
    // Taken before the dialog opens, so that the save can return to this same row whatever the
    // cursor did meanwhile.
    const db::Bookmark riga = TBanca.bookmark();
    // A row whose in amount is 0 is taken for an out row.
    const bool entrata = TBanca["IMPORTOI"].asFloat() != 0;
    // The side is fixed here and the dialog cannot change it: a row with 0 in IMPORTOI and 80 in
    // IMPORTOU opens as "Modifica Uscita" showing 80, and the new amount goes back to IMPORTOU.
    const char *colonna = entrata ? "IMPORTOI" : "IMPORTOU";
    const MovimentoManuale salvato{TBanca["DATA"].asString(), TBanca["DESCRIZION"].asString(),
                                   TBanca[colonna].asFloat()};
    db::RowsAsRead letta; // written back only while the file still holds it so
    TBanca.addAsRead(letta);
    const auto movimento = FInOut->Apri(
        entrata ? QStringLiteral("Modifica Entrata") : QStringLiteral("Modifica Uscita"), salvato);
    if (movimento)
        salva(TBanca, [&] {
            TBanca.gotoBookmark(riga);
            TBanca.checkRowAsRead(letta);
            TBanca.edit();
            scriviMovimento(TBanca, *movimento, colonna);
        });
    FormActivate();
    TBanca.first();
}

void TFNotaM::SpeedButton4Click()
{
    if (!TBanca.active() || TBanca.isEmpty())
        return;
    if (!plat::dialogs().confirm(QStringLiteral("Eliminare l'operazione selezionata?"), plat::Answer::No))
        return;
    salva(TBanca, [this] { TBanca.deleteRecord(); });
    RxGrid->viewport()->update();
}

void TFNotaM::BUscitaClick()
{
    // Set before the table closes, so that a late date change finds dalChange blocked.
    m_caricamento = true;
    RxGrid->setDataSource(nullptr);
    TBanca.close();
    accept();
}

void TFNotaM::closeEvent(QCloseEvent *event)
{
    m_caricamento = true;
    RxGrid->setDataSource(nullptr);
    TBanca.close();
    QDialog::closeEvent(event);
}

void TFNotaM::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The width is held at 800 and the height at 500 or more: 900 by 450 becomes 800 by 500. The
    // resize brings a second event, which finds both values right and goes no further.
    if (width() != 800 || height() < 500)
        resize(800, std::max(height(), 500));
}

TFNotaM::~TFNotaM()
{
    if (FNotaM == this)
        FNotaM = nullptr;
}
