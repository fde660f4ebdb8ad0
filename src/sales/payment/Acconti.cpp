/*
 * Edits one row of ACCONTI in a modal dialog, and also passes load, save and delete requests
 * straight to the shared routines without showing anything. Apri has FormActivate open the table
 * and put a new or stored row in edit, then runs the dialog; the bound fields work on that row
 * until BSalvaClick posts it. NumReg 0 stands for a row not yet numbered, and Salvato tells
 * whether the dialog ended with a save. The table stays open only for the dialog's run: done
 * closes it on every outcome and drops what was not posted.
 */
#include "sales/payment/Acconti.h"

#include "db/Table.h"
#include "foundation/shared/AccontiRoutines.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/CampoData.h"
#include "platform/Clock.h"
#include "platform/DBCheckBox.h"
#include "platform/DBEdit.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Tasti.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFAcconto *FAcconto = nullptr;

TFAcconto::TFAcconto(db::Database *db, QWidget *parent)
    : QDialog(parent), m_db(db),
      m_acconti(new db::Table(db, QStringLiteral("ACCONTI"), QStringLiteral("NUMREG"), this))
{
    setObjectName(QStringLiteral("FAcconto"));
    setWindowTitle(QStringLiteral("Acconto"));
    setModal(true);

    auto *testa = headerPicture(this);
    auto *titolo = titleLabel(QStringLiteral("ACCONTO"), this);
    titolo->setObjectName(QStringLiteral("Label1"));

    m_commento = new plat::DBEdit(QStringLiteral("ECommento"), this);
    m_commento->setDataSource(m_acconti, QStringLiteral("COMMENTO"));
    // A plain edit, not bound to the table: FormActivate fills it and BSalvaClick writes it back
    // to DATA, so a change to the date handling has to touch both.
    m_data = new QLineEdit(this);
    m_data->setObjectName(QStringLiteral("EData"));
    plat::FormaData(m_data);
    plat::FocusHighlight::install(m_data, plat::FocusHighlight::EditColor);
    m_acconto = new plat::DBEdit(QStringLiteral("EAcconto"), this);
    m_acconto->setDataSource(m_acconti, QStringLiteral("ACCONTO"));
    // A null amount shows as empty text instead of a formatted zero, which is what keeps Salva
    // disabled until an amount is typed.
    m_acconto->setDisplayFormat(
        [](const db::Field &c) { return c.isNull() ? QString() : FormatImporto(false, c.asFloat()); });
    m_banca = new plat::DBCheckBox(QStringLiteral("CBanca"), QString(), this);
    m_banca->setDataSource(m_acconti, QStringLiteral("ISBANCA"));

    m_salva = new QPushButton(QStringLiteral("Salva"), this);
    m_salva->setObjectName(QStringLiteral("BSalva"));
    m_uscita = new QPushButton(QStringLiteral("Annulla"), this);
    m_uscita->setObjectName(QStringLiteral("BUscita"));
    for (QPushButton *b : {m_salva, m_uscita}) { // Enter moves between the fields, and saves from the amount
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Descrizione "), m_commento);
    campi->addRow(QStringLiteral("Data"), m_data);
    campi->addRow(QStringLiteral("Acconto"), m_acconto);
    campi->addRow(QString(), m_banca);
    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(m_salva);
    bottoni->addWidget(m_uscita);
    auto *tutto = new QVBoxLayout(this);
    tutto->addWidget(testa);
    tutto->addWidget(titolo, 0, Qt::AlignHCenter);
    tutto->addLayout(campi);
    tutto->addLayout(bottoni);
    resize(420, 260);

    for (QWidget *w : {static_cast<QWidget *>(m_commento), static_cast<QWidget *>(m_data),
                       static_cast<QWidget *>(m_acconto)})
        w->installEventFilter(this);
    // Only description and amount decide whether Salva is enabled, so the date is not connected.
    connect(m_commento, &QLineEdit::textChanged, this, &TFAcconto::aggiornaSalva);
    connect(m_acconto, &QLineEdit::textChanged, this, &TFAcconto::aggiornaSalva);
    connect(m_salva, &QPushButton::clicked, this, &TFAcconto::BSalvaClick);
    connect(m_uscita, &QPushButton::clicked, this, &TFAcconto::BUscitaClick);
    plat::InstallaTasti(this, {m_uscita, m_salva, m_commento, {}});
    aggiornaSalva();
}

// The global pointer is cleared only if it points to this dialog, so destroying another instance
// leaves it valid. The table is closed here, while its object still exists.
TFAcconto::~TFAcconto()
{
    if (FAcconto == this)
        FAcconto = nullptr;
    chiudiTabella();
}

// Fills Importo, Commento and IsBanca only; the dialog's open row and NumReg are not touched. The
// leading :: is needed because the member hides the shared routine of the same name.
bool TFAcconto::LoadAcconto(int numReg)
{
    return ::LoadAcconto(*m_db, numReg, Importo, Commento, IsBanca);
}

int TFAcconto::SaveAcconto(int numReg, int numCli, double importo, const QString &cliente,
                           const QString &commento, const QString &data, bool isCliente, bool isBanca)
{
    return ::SaveAcconto(*m_db, numReg, numCli, importo, cliente, commento, data, isCliente, isBanca);
}

void TFAcconto::DeleteAcconti(int numCli)
{
    ::DeleteAcconti(*m_db, numCli);
}

// Answers Rejected without showing the dialog when the row cannot be opened. The base class's exec
// is named explicitly, since this class's own exec calls Apri and the two would recurse without
// end.
int TFAcconto::Apri(const AccontoDaAprire &documento)
{
    if (!FormActivate(documento))
        return QDialog::Rejected;
    return QDialog::exec();
}

// Opens again with the last request given to Apri, so the argument that reaches FormActivate is
// m_aperto itself.
int TFAcconto::exec()
{
    return Apri(m_aperto);
}

bool TFAcconto::FormActivate(const AccontoDaAprire &documento)
{
    m_aperto = documento;
    NumReg = documento.numReg;
    const bool IsCliente = documento.isCliente;
    // The same flag reads in opposite directions: money from a customer is paid into the bank,
    // otherwise it is drawn from it.
    m_banca->setText(IsCliente ? QStringLiteral("Versamento in banca")
                               : QStringLiteral("Prelievo dalla banca"));
    Salvato = false;
    // Drops a row left open by an earlier activation, so the table is opened afresh and not in the
    // middle of an edit.
    chiudiTabella();
    m_acconti->open();
    if (NumReg != 0) {
        // If the row asked for is not there, the table is closed again before the message, and
        // Apri gives up.
        if (!EditAcconto(*m_acconti, NumReg)) {
            chiudiTabella();
            plat::dialogs().error(MsgAccontoNonTrovato(NumReg));
            return false;
        }
        m_data->setText(m_acconti->fieldByName(QStringLiteral("DATA")).asString());
    } else {
        // NUMREG is not assigned here but in BSalvaClick, so a cancelled new deposit uses up no
        // number.
        m_acconti->append();
        m_acconti->fieldByName(QStringLiteral("NUMCLI")).setString(documento.numCli);
        m_acconti->fieldByName(QStringLiteral("CLIENTE")).setString(documento.cliente);
        m_acconti->fieldByName(QStringLiteral("COMMENTO")).setString(QStringLiteral("Contanti"));
        m_acconti->fieldByName(QStringLiteral("ISCLIENTE")).setBoolean(IsCliente);
        m_acconti->fieldByName(QStringLiteral("ISBANCA")).setBoolean(false);
        m_data->setText(TestoData(plat::Clock::today()));
    }
    m_commento->refresh();
    m_acconto->refresh();
    m_banca->refresh();
    aggiornaSalva();
    m_commento->setFocus();
    return true;
}

void TFAcconto::aggiornaSalva()
{
    // Blanks alone do not count as a description, while any text in the amount does; an amount
    // made only of blanks enables the button but is stopped in BSalvaClick.
    m_salva->setEnabled(!LTrim(m_commento->text()).isEmpty() && !m_acconto->text().isEmpty());
}

void TFAcconto::BSalvaClick()
{
    if (!m_acconti->active())
        return;
    for (const auto &[campo, motivo] :
         {std::pair{static_cast<QLineEdit *>(m_commento), QStringLiteral("Devi inserire la Descrizione!")},
          std::pair{static_cast<QLineEdit *>(m_acconto), QStringLiteral("Devi inserire l'Acconto!")}}) {
        if (LTrim(campo->text()).isEmpty()) {
            plat::dialogs().error(motivo);
            campo->setFocus();
            return;
        }
    }
    const QString data = m_data->text();
    const QString myData = MakeMyData(data); // the date message comes before anything is written
    const int numRegPrima = NumReg;
    QVariantList scritti;
    bool nuovo = false;
    db::Bookmark riga = -1;
    try {
        // Assigning fields needs a row in edit or insert, and the table may be back in Browse
        // after an earlier failed attempt.
        if (m_acconti->state() == db::Table::State::Browse)
            m_acconti->edit();
        // Taken before number, key and date are assigned, so what a failure puts back is the typed
        // row without the undone number. State and position are noted now too, because after a
        // post they no longer tell a new row from a stored one.
        scritti = ValoriRiga(*m_acconti);
        nuovo = m_acconti->state() == db::Table::State::Insert;
        riga = m_acconti->bookmark();
        // The number and the row in one save.
        db::SaveScope salva(*m_db, QStringLiteral("acconto"));
        if (NumReg == 0) {
            // Drawn inside the save scope: if the post fails, the counter's step is undone with
            // the row, and NumReg returns to 0 so that the next attempt draws again.
            NumReg = NextCounter(*m_db, QStringLiteral("ACCONTI"), 1);
            m_acconti->fieldByName(QStringLiteral("NUMREG")).setInteger(NumReg);
        }
        m_acconti->fieldByName(QStringLiteral("MYDATA")).setString(myData);
        m_acconti->fieldByName(QStringLiteral("DATA")).setString(data);
        m_acconti->post();
        salva.commit();
    } catch (const db::DbError &e) {
        // Undone, number included: the dialog stays open with what was typed, to save again.
        NumReg = numRegPrima;
        // An error while putting the values back is swallowed, so the message shown is the one
        // that made the save fail. Empty scritti means the failure came before the values were
        // read, and there is nothing to restore.
        try {
            if (!scritti.isEmpty()) {
                // In Browse the edit has ended, so a new deposit needs a fresh row and a stored
                // one has to be found and opened again. If the row is still in edit or insert, the
                // values go straight into it.
                if (m_acconti->state() == db::Table::State::Browse) {
                    if (nuovo) {
                        m_acconti->append();
                    } else {
                        m_acconti->gotoBookmark(riga);
                        m_acconti->edit();
                    }
                }
                RimettiValori(*m_acconti, scritti);
            }
        } catch (const db::DbError &) {
        }
        m_commento->refresh();
        m_acconto->refresh();
        m_banca->refresh();
        plat::dialogs().error(e.message());
        return;
    }
    // Set before accept, because accept goes through done, which closes the table; callers can
    // then rely on Salvato and NumReg.
    Salvato = true;
    accept();
}

void TFAcconto::BUscitaClick()
{
    Salvato = false;
    reject();
}

// Accept, reject and Escape all end here. After a save the row is already posted, so the table is
// only closed; otherwise the pending row is cancelled first.
void TFAcconto::done(int r)
{
    chiudiTabella(); // drops whatever was not saved
    QDialog::done(r);
}

void TFAcconto::chiudiTabella()
{
    if (!m_acconti->active())
        return;
    if (m_acconti->state() != db::Table::State::Browse)
        m_acconti->cancel();
    m_acconti->close();
}

bool TFAcconto::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (watched == m_commento)
                m_data->setFocus();
            else if (watched == m_data)
                m_acconto->setFocus();
            else if (watched == m_acconto) {
                // The amount is the last field: Enter there saves, once Salva may (the amount
                // typed is handed over by leaving it first).
                m_commento->setFocus();
                if (m_salva->isEnabled())
                    BSalvaClick();
            }
            // The key is consumed for all three fields, so Enter moves on or saves here and does
            // not reach the dialog's own handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
