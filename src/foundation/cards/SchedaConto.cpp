/*
 * Runs the life of an account card: FormActivate loads the row through the derived card's
 * leggiConto, BSalvaClick checks and saves it through verifica and salvaConto, and done closes the
 * tables however the dialog ends. The entries are bound to TTable, so what is typed goes to the
 * row in edit and an abandoned card has to cancel it. m_setup is true while the card loads or
 * closes and silences the handlers of the name and the town. A derived card builds its widgets
 * first and calls collega last.
 */
#include "foundation/cards/SchedaConto.h"

#include "foundation/cards/RoutineSchede.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Data.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Tasti.h"

#include <QFormLayout>
#include <QToolButton>

#include <tuple>

// FDB must exist before a card is built, since both tables take the address of its Database.
TSchedaConto::TSchedaConto(const QString &chi, const QString &tabella, const QString &tag, QWidget *parent)
    : QDialog(parent), TTable(&FDB->Database, tabella, tag), TLocalita(&FDB->Database, QStringLiteral("LOCALITA.DBF")),
      m_chi(chi)
{
    setModal(true);
}

plat::DBEdit *TSchedaConto::campo(QWidget *parent, const char *name, const char *column)
{
    auto *e = new plat::DBEdit(QLatin1String(name), parent);
    e->setDataSource(&TTable, QLatin1String(column));
    return e;
}

plat::DBLookupCombo *TSchedaConto::elencoComuni(QWidget *parent, const char *name)
{
    auto *c = new plat::DBLookupCombo(QLatin1String(name), parent);
    c->setDataSource(&TTable, QStringLiteral("CITTA"));
    c->setLookup(&TLocalita, QStringLiteral("COMUNE"), QStringLiteral("COMUNE"));
    return c;
}

void TSchedaConto::indirizzo(QWidget *parent, QFormLayout *form, const QString &via, const char *nomeElenco,
                             plat::DBLookupCombo *&elenco, const char *nomeCitta, plat::DBEdit *&citta)
{
    DBIndirizzo = campo(parent, "DBIndirizzo", "ADDRESS");
    elenco = elencoComuni(parent, nomeElenco);
    citta = campo(parent, nomeCitta, "CITTA");
    dbprov = campo(parent, "dbprov", "PROV");
    DBCap = campo(parent, "DBCap", "CAP");
    form->addRow(via, DBIndirizzo);
    RigheCitta(form, parent, elenco, citta, dbprov, DBCap);
    // Each tuple holds a reference to the member pointer, so assigning to `dove` in the loop sets
    // dbtelefono and the others.
    const std::initializer_list<std::tuple<plat::DBEdit *&, const char *, const char *, QString>> contatti = {
        {dbtelefono, "dbtelefono", "TELEFONO", QStringLiteral("Telefono")},
        {dbcell, "dbcell", "MOBILE", QStringLiteral("Cellulare")},
        {dbfax, "dbfax", "FAX", QStringLiteral("Fax")},
        {dbemail, "dbemail", "EMAIL", QStringLiteral("E-Mail")}};
    for (const auto &[dove, nome, colonna, didascalia] : contatti) {
        dove = campo(parent, nome, colonna);
        form->addRow(didascalia, dove);
    }
}

plat::DBLookupCombo *TSchedaConto::pagamento(QWidget *parent, db::Table &pagamenti)
{
    DBPagamento = new plat::DBLookupCombo(QStringLiteral("DBPagamento"), parent);
    DBPagamento->setDataSource(&TTable, QStringLiteral("PAGAMENTO"));
    DBPagamento->setLookup(&pagamenti, QStringLiteral("DESCRIZION"), QStringLiteral("DESCRIZION"));
    return DBPagamento;
}

plat::DBMemo *TSchedaConto::note(QWidget *parent)
{
    DBNote = new plat::DBMemo(QStringLiteral("DBNote"), parent);
    DBNote->setDataSource(&TTable, QStringLiteral("NOTE"));
    DBNote->setMaximumHeight(90);
    return DBNote;
}

// BSalva, RxSpeedButton3 and DbNome must have been created by now, as must the children that get
// the highlight: widgets added later are not reached.
void TSchedaConto::collega(std::initializer_list<QWidget *> campi, plat::DBLookupCombo *comuni, QWidget *citta)
{
    m_comuni = comuni;
    m_citta = citta;
    plat::FocusHighlight::installOnChildren(this, plat::FocusHighlight::CardColor);
    for (QWidget *w : campi)
        w->installEventFilter(this);
    connect(BSalva, &QToolButton::clicked, this, &TSchedaConto::BSalvaClick);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TSchedaConto::SpeedButton4Click);
    plat::InstallaTasti(this, {RxSpeedButton3, BSalva, nullptr, {}});
    connect(DbNome, &QLineEdit::textChanged, this, &TSchedaConto::DbNomeChange);
    connect(comuni, &QComboBox::activated, this, &TSchedaConto::comuneScelto);
}

int TSchedaConto::Apri(const ContoDaAprire &conto)
{
    m_conto = conto;
    return exec();
}

bool TSchedaConto::Prepara(const ContoDaAprire &conto)
{
    m_conto = conto;
    return FormActivate();
}

// When the account cannot be loaded no window opens: the error has already been shown and the
// caller gets Rejected.
int TSchedaConto::exec()
{
    if (!FormActivate())
        return QDialog::Rejected;
    return QDialog::exec();
}

// Drops whatever an earlier showing left, then loads. On a missing account or a read error the
// tables are closed before the box appears, and m_setup stays true.
bool TSchedaConto::FormActivate()
{
    m_setup = true;
    m_nome.clear();
    if (m_conto.nuovo)
        m_codice = 0;
    else
        m_codice = m_conto.codice;
    try {
        AnnullaInCorso(TTable);
        TTable.close();
        if (!leggiConto()) {
            FormClose();
            plat::dialogs().error(QStringLiteral("%1 inesistente!").arg(m_chi));
            return false;
        }
    } catch (const db::DbError &e) {
        FormClose();
        plat::dialogs().error(e.message());
        return false;
    }
    setWindowTitle((m_conto.nuovo ? QStringLiteral("Nuovo ") : QStringLiteral("Modifica ")) + m_chi);
    DbNome->setFocus();
    // Set by hand because DbNomeChange ignored the texts that arrived during loading. A new
    // account has to wait for a name.
    BSalva->setEnabled(!m_conto.nuovo);
    mostrato();
    m_setup = false;
    return true;
}

void TSchedaConto::DbNomeChange()
{
    if (m_setup)
        return;
    BSalva->setEnabled(!LTrim(DbNome->text()).isEmpty());
}

void TSchedaConto::comuneScelto(int index)
{
    if (!m_setup)
        ScegliLocalita(TLocalita, TTable, index);
}

void TSchedaConto::BSalvaClick()
{
    if (!TTable.active())
        return;
    if (LTrim(DbNome->text()).isEmpty()) {
        plat::dialogs().error(QStringLiteral("Devi inserire la Ragione Sociale!"));
        DbNome->setFocus();
        return;
    }
    // The order matters: salvaConto runs only when verifica has passed, and either one returning
    // false leaves the card open with the typed data.
    if (!verifica() || !salvaConto())
        return;
    // Taken while the table is still open, since accept() leads to done(), which closes it.
    m_nome = DbNome->text();
    accept();
}

void TSchedaConto::SpeedButton4Click()
{
    AnnullaInCorso(TTable);
    reject();
}

void TSchedaConto::FormClose()
{
    // Set before the tables close, so that entries changing as they lose their row do not act as
    // if the user had typed.
    m_setup = true;
    TLocalita.close();
    AnnullaInCorso(TTable);
    TTable.close();
}

// Accepting and rejecting both end here. FormClose cancels a row still in edit, so salvaConto must
// have posted it before the card is accepted.
void TSchedaConto::done(int r)
{
    if (r != QDialog::Accepted)
        m_nome.clear();
    FormClose();
    QDialog::done(r);
}

bool TSchedaConto::eventFilter(QObject *watched, QEvent *event)
{
    if (InvioAlSeguente(event, [&]() -> QWidget * {
            // The street is handled here because its next field depends on which town entry is in
            // use at that moment; the other fields are left to the derived card.
            if (watched == DBIndirizzo)
                return UsaElencoComuni() ? static_cast<QWidget *>(m_comuni) : m_citta;
            return nextField(watched);
        }))
        return true;
    return QDialog::eventFilter(watched, event);
}
