/*
 * Shows the card of one agent, new or existing, and hands out numbers to new agents. NumReg
 * decides the mode: empty means a new row, otherwise the row with that number is loaded for
 * editing. Apri and exec load through FormActivate and then run the dialog, while Prepara only
 * loads. Saving takes place in one transaction, and closing goes through done, which calls
 * FormClose to drop unsaved changes. While m_setup is true, text changes caused by loading do not
 * touch the save button.
 */
#include "foundation/cards/Agente.h"

#include "foundation/cards/Cliente.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "platform/DBEdit.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/IniFile.h"
#include "platform/Tasti.h"

#include <QFormLayout>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <algorithm>

TFAgente *FAgente = nullptr;

// Finds the next agent number and stores it as the new counter in the ini file. Returns false with
// a message in errore if the stored counter is unusable; database errors are thrown. BSalvaClick
// calls it inside its transaction, so the counter and the new row are saved together.
bool NuovoNumeroAgente(db::Database &db, const QString &iniPath, int &numero, QString &errore)
{
    const plat::IniFile ini(iniPath);
    const QString testo =
        ini.readString(QStringLiteral("GENERALI"), QStringLiteral("AGENTI"), QStringLiteral("0"));
    qint64 ultimo = 0;
    // The upper limit keeps the stored counter plus one within nine digits. A missing key reads as
    // "0", so counting starts from 1 in an empty table.
    if (!LeggiIntero(testo, ultimo) || ultimo < 0 || ultimo >= 999999999) {
        errore = QStringLiteral("'%1' non è un valore intero valido").arg(testo);
        return false;
    }
    db::Table agenti(&db, QStringLiteral("AGENTI"), QStringLiteral("NUMREG"));
    agenti.open();
    agenti.last();
    // The higher of counter and table wins. Counter 7 with last number 9 gives 10; counter 12 with
    // last number 9 gives 13, so the number of a deleted agent is not given out again.
    if (!agenti.isEmpty())
        ultimo = std::max<qint64>(ultimo, agenti.fieldByName(QStringLiteral("NUMREG")).asInteger());
    numero = int(ultimo + 1);
    plat::IniBatch nuovo(iniPath);
    nuovo.writeString(QStringLiteral("GENERALI"), QStringLiteral("AGENTI"), QString::number(numero));
    nuovo.save(db);
    return true;
}

TFAgente::TFAgente(QWidget *parent)
    : QDialog(parent), TAgenti(&FDB->Database, QStringLiteral("AGENTI.DBF"), QStringLiteral("NUMREG"))
{
    setObjectName(QStringLiteral("FAgente"));
    setWindowTitle(QStringLiteral("Cartella Agente"));
    setModal(true);
    resize(420, 320);

    auto *body = cardFrame(this, QStringLiteral("AGENTE"), "BSalva", BSalva, RxSpeedButton3);
    auto *form = new QFormLayout(body);
    auto edit = [this, body](const QString &name, const QString &column) {
        auto *e = new plat::DBEdit(name, body);
        e->setDataSource(&TAgenti, column);
        return e;
    };
    DBAgente = edit(QStringLiteral("DBAgente"), QStringLiteral("AGENTE"));
    form->addRow(QStringLiteral("Nome"), DBAgente);
    // The table holds the addresses of the five member pointers so that one loop can fill them: i
    // = 0 creates DBZona1 on column ZONA1.
    plat::DBEdit **zone[] = {&DBZona1, &DBZona2, &DBZona3, &DBZona4, &DBZona5};
    for (int i = 0; i < 5; ++i) {
        *zone[i] = edit(QStringLiteral("DBZona%1").arg(i + 1), QStringLiteral("ZONA%1").arg(i + 1));
        form->addRow(QStringLiteral("Zona %1").arg(i + 1), *zone[i]);
    }
    DBCommento = edit(QStringLiteral("DBCommento"), QStringLiteral("COMMENTO"));
    // The column holds 100 characters; the card takes 30.
    DBCommento->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^.{0,30}$")), DBCommento));
    form->addRow(QStringLiteral("Note"), DBCommento);

    plat::FocusHighlight::installOnChildren(this, plat::FocusHighlight::CardColor);
    connect(BSalva, &QToolButton::clicked, this, &TFAgente::BSalvaClick);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFAgente::SpeedButton4Click);
    plat::InstallaTasti(this, {RxSpeedButton3, BSalva, nullptr, {}});
    connect(DBAgente, &QLineEdit::textChanged, this, &TFAgente::DBAgenteChange);
}

TFAgente::~TFAgente()
{
    if (FAgente == this)
        FAgente = nullptr;
    // Drops an edit still open if the card is destroyed without having been closed.
    FormClose();
}

int TFAgente::Apri(const QString &numReg)
{
    NumReg = numReg;
    return exec();
}

// Loads the card as Apri does but does not start the dialog; the result says whether the agent
// could be loaded.
bool TFAgente::Prepara(const QString &numReg)
{
    NumReg = numReg;
    return FormActivate();
}

int TFAgente::exec()
{
    // If loading fails the message has already been shown, so the dialog does not appear and the
    // caller gets Rejected.
    if (!FormActivate())
        return QDialog::Rejected;
    return QDialog::exec();
}

bool TFAgente::FormActivate()
{
    m_setup = true;
    try {
        // Drops whatever the previous use left open, so the same card object can be used again.
        // BSalvaClick also relies on this to reload a row after a conflict.
        FormClose();
        m_setup = true;
        TAgenti.open();
        if (!NumReg.isEmpty()) {
            qint64 n = 0;
            // A number that does not parse and one that is not in the table end the same way, with
            // the table closed again.
            if (!LeggiIntero(NumReg, n) || !TAgenti.findKey(double(n))) {
                FormClose();
                plat::dialogs().error(QStringLiteral("Agente inesistente!"));
                return false;
            }
            TAgenti.edit();
            m_letta.clear();
            // Remembers the row as it was read; BSalvaClick compares against it before posting.
            // The clear above removes the values of an earlier agent.
            TAgenti.addAsRead(m_letta);
        } else {
            TAgenti.append();
        }
    } catch (const db::DbError &e) {
        FormClose();
        plat::dialogs().error(e.message());
        return false;
    }
    DBAgente->setFocus();
    // An existing agent can be saved at once, while a new one waits until DBAgenteChange sees a
    // name.
    BSalva->setEnabled(!NumReg.isEmpty());
    m_setup = false;
    return true;
}

void TFAgente::DBAgenteChange()
{
    if (m_setup)
        return;
    BSalva->setEnabled(!LTrim(DBAgente->text()).isEmpty());
}

void TFAgente::BSalvaClick()
{
    if (!TAgenti.active())
        return;
    // Checked again here because an existing agent's button starts out enabled. A name made only
    // of spaces counts as empty.
    if (LTrim(DBAgente->text()).isEmpty()) {
        plat::dialogs().error(QStringLiteral("Devi inserire il Nome dell'agente!"));
        DBAgente->setFocus();
        return;
    }
    try {
        db::Transaction salva(FDB->Database, QStringLiteral("scheda agente"));
        if (TAgenti.state() == db::Table::State::Browse)
            TAgenti.edit();
        QString nuovo;
        // The number is drawn only on saving, so a new card that is cancelled uses none up.
        // Returning on an error leaves the transaction without a commit.
        if (NumReg.isEmpty()) {
            int numero = 0;
            QString errore;
            if (!NuovoNumeroAgente(FDB->Database, PathProgramma + QStringLiteral("Dati.ini"), numero,
                                   errore)) {
                plat::dialogs().error(errore);
                return;
            }
            nuovo = QString::number(numero);
            TAgenti.fieldByName(QStringLiteral("NUMREG")).setInteger(numero);
        } else {
            // Must come before the post: if the row no longer matches what was read, this raises
            // the Changed error handled below and the other program's data is not overwritten.
            TAgenti.checkRowAsRead(m_letta);
        }
        TAgenti.post();
        salva.commit();
        // Set only after the commit. If saving fails, NumReg stays empty and the next attempt
        // still treats the card as new.
        if (!nuovo.isEmpty())
            NumReg = nuovo;
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // Changed by another program: the card shows the agent as the file holds it now.
        if (e.cause() == db::DbError::Cause::Changed && !NumReg.isEmpty() && !FormActivate())
            reject();
        return;
    }
    accept();
}

void TFAgente::SpeedButton4Click()
{
    if (TAgenti.active() && TAgenti.state() != db::Table::State::Browse)
        TAgenti.cancel();
    reject();
}

void TFAgente::FormClose()
{
    // Set before cancel and close, which can change the text in the edits; DBAgenteChange then
    // ignores it. Only a successful FormActivate sets it back.
    m_setup = true;
    if (TAgenti.active() && TAgenti.state() != db::Table::State::Browse)
        TAgenti.cancel();
    TAgenti.close();
}

// Both accept and reject end here, so the table is closed whichever way the card is left. After a
// save the row is already posted and there is nothing to cancel.
void TFAgente::done(int r)
{
    FormClose();
    QDialog::done(r);
}
