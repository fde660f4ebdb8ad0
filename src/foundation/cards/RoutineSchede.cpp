// The checks and look-ups the customer, supplier and agent cards share.
#include "foundation/cards/RoutineSchede.h"

#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Counters.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "db/NumberText.h"
#include "platform/BusyCursor.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/TypedNumber.h"
#include "platform/Tasti.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>


// Worked through on 12345678903: the odd positions give 1+3+5+7+9 = 25, the even ones 4, 8, 12-9 =
// 3, 16-9 = 7 and 0, so 22 more. The sum is 47, the check digit 10-7 = 3, and the last character
// is 3, so the text passes.
bool CheckPartitaIva(const QString &testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return true;
    if (t.size() < 10)
        return false;
    // Positions count from 1, as in the rule in the header. A character outside '0' to '9' gives
    // -1; the range is compared directly so that digits of other scripts are refused too.
    auto d = [&t](int posizione) {
        const QChar c = t.at(posizione - 1);
        return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - '0' : -1;
    };
    for (int i = 1; i <= 10; ++i)
        if (d(i) < 0)
            return false;
    const int ultima = d(int(t.size()));
    if (ultima < 0)
        return false;
    int somma = d(1) + d(3) + d(5) + d(7) + d(9);
    for (int i = 2; i <= 10; i += 2) {
        int doppio = 2 * d(i);
        if (doppio >= 10)
            doppio -= 9;
        somma += doppio;
    }
    // A sum already on a multiple of 10 needs the check 0; the subtraction alone would give 10,
    // which no single digit can match.
    const int controllo = somma % 10 == 0 ? 0 : 10 - somma % 10;
    return controllo == ultima;
}

// Tests the value by writing it as the column would and reading it back. With width 6 and 2
// decimals, 12.5 becomes "12.50" and passes, 12.345 comes back rounded and is refused, and 12345
// becomes "12345.00", 8 characters, too wide.
bool NumeroAmmesso(const db::FieldDef &colonna, const QString &testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double valore = plat::readTypedNumber(t, &ok); // as the entry itself reads it
    if (!ok)
        return false;
    // Written with all the column's decimals, as dBASE lays the column out, it must fit the width
    // and read back as the value typed.
    char buf[db::numtext::kBufferSize];
    const int n = db::numtext::formatFixed(valore, db::numtext::kBufferSize - 1, colonna.decimals, buf);
    if (n < 0 || n > colonna.width)
        return false;
    double riletto = 0;
    // The comparison is exact on purpose: a tolerance would let through a decimal the column
    // drops.
    return db::numtext::tryParse(buf, n, riletto) && riletto == valore;
}

QString MsgNumeroNonAmmesso(const QString &campo, const db::FieldDef &colonna)
{
    const int w = colonna.width;
    const int dec = colonna.decimals;
    const double unita = std::pow(10.0, -dec);
    // The decimal point takes one place of the width and a minus sign another, so the range is
    // lopsided. Width 6 with 2 decimals gives 1000 - 0.01 = 999.99 at the top and -(100 - 0.01) =
    // -99.99 at the bottom; width 4 without decimals gives 9999 and -999.
    const double massimo = std::pow(10.0, dec > 0 ? w - dec - 1 : w) - (dec > 0 ? unita : 1);
    const double minimo = -(std::pow(10.0, dec > 0 ? w - dec - 2 : w - 1) - (dec > 0 ? unita : 1));
    const QString intervallo =
        QStringLiteral("da %1 a %2").arg(FormatNumero(minimo, dec, false), FormatNumero(massimo, dec, false));
    if (dec == 0)
        return QStringLiteral("%1: valore non ammesso.\rSono ammessi solo numeri interi %2.")
            .arg(campo, intervallo);
    return QStringLiteral("%1: valore non ammesso.\rSono ammessi numeri %2 con al massimo %3 decimali.")
        .arg(campo, intervallo)
        .arg(dec);
}

namespace {

// Remembers what a number entry held when it was entered, to put it back when what was typed
// cannot be stored.
class NumeroGuard : public QObject {
  public:
    // The guard is a child of the entry it watches, so it is deleted with it and nobody else has
    // to keep it.
    NumeroGuard(plat::DBEdit *edit, const QString &campo, std::function<QString(double)> fuori)
        : QObject(edit), m_edit(edit), m_campo(campo), m_fuori(std::move(fuori))
    {
        // NumeroValido finds the guard by this name. The class has no Q_OBJECT, so findChild
        // cannot tell it by type from another plain QObject child.
        setObjectName(QStringLiteral("NumeroGuard"));
        edit->installEventFilter(this);
        // A change of text without the focus comes from the program, for instance when another row
        // is shown, and becomes the value to go back to. While the user types, the remembered
        // value must stay as it was.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_edit->hasFocus())
                ricorda();
        });
        connect(edit, &plat::DBEdit::invalidValue, this, [this] { avvisa(); });
        connect(edit, &QLineEdit::editingFinished, this, [this] { controlla(); });
    }

    // Checks the column's limits first and asks `m_fuori` only about a value that fits them. True
    // also when there is no open table or no such column, as there is nothing to check against;
    // false once the old value has been put back and the message shown.
    bool controlla()
    {
        db::Table *t = m_edit->table();
        if (!t || !t->active() || !t->hasField(m_edit->fieldName()))
            return true;
        const db::FieldDef def = t->fieldByName(m_edit->fieldName()).def();
        QString motivo;
        if (!NumeroAmmesso(def, m_edit->text())) {
            motivo = MsgNumeroNonAmmesso(m_campo, def);
        } else if (m_fuori) {
            bool ok = false;
            const double v = plat::readTypedNumber(m_edit->text().trimmed(), &ok);
            // Past the first check only blank text can fail to give a number, and it is then
            // judged as 0.
            motivo = m_fuori(ok ? v : 0);
        }
        if (motivo.isEmpty()) {
            ricorda(); // what was typed is stored as typed: the value to go back to from now on
            return true;
        }
        try {
            // Only a row being browsed is put into edit; one already in edit or being inserted
            // keeps its state.
            if (t->state() == db::Table::State::Browse && !t->isEmpty())
                t->edit();
            db::Field f = t->fieldByName(m_edit->fieldName());
            // An empty remembered value is put back as a blank cell through clear(), not as a
            // text. An error while restoring is swallowed, so the message below still appears and
            // the check still fails.
            if (m_prima.isEmpty())
                f.clear();
            else
                f.setString(m_prima);
        } catch (const db::DbError &) {
        }
        // The entry is refreshed before the box opens: the box takes the focus, which can end the
        // editing again, and that check should not meet the refused text.
        m_edit->refresh();
        plat::dialogs().error(motivo);
        return false;
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && event->type() == QEvent::FocusIn)
            ricorda();
        // The event is only observed; returning true would keep the focus change from the entry.
        return false;
    }

  private:
    // Reads the table's field, not the text on screen. The old value is cleared first, so with no
    // row to read (an empty table in Browse) or after an error a blank is remembered, not a value
    // of another row.
    void ricorda()
    {
        db::Table *t = m_edit->table();
        m_prima.clear();
        try {
            if (t && t->active() && t->hasField(m_edit->fieldName()) &&
                (t->state() != db::Table::State::Browse || !t->isEmpty()))
                m_prima = t->fieldByName(m_edit->fieldName()).asString();
        } catch (const db::DbError &) {
        }
    }
    void avvisa()
    {
        db::Table *t = m_edit->table();
        if (!t || !t->hasField(m_edit->fieldName()))
            return;
        plat::dialogs().error(MsgNumeroNonAmmesso(m_campo, t->fieldByName(m_edit->fieldName()).def()));
    }

    plat::DBEdit *m_edit;
    QString m_campo;
    std::function<QString(double)> m_fuori;
    QString m_prima;
};

} // namespace

void SorvegliaNumero(plat::DBEdit *edit, const QString &campo, std::function<QString(double)> fuori)
{
    new NumeroGuard(edit, campo, std::move(fuori));
}

// An entry never given to SorvegliaNumero has no guard and counts as valid.
bool NumeroValido(plat::DBEdit *edit)
{
    auto *g = edit->findChild<NumeroGuard *>(QStringLiteral("NumeroGuard"), Qt::FindDirectChildrenOnly);
    if (!g || g->controlla())
        return true;
    edit->setFocus();
    return false;
}

// Customers and suppliers draw from one series, so both tables are searched. If the counter gives
// 120, CLIENTI holds 120 and FORNITOR 121, the result is 122. Nothing is caught here: a database
// error goes to the caller.
int CodiceLibero(db::Database &db, bool prendi)
{
    db::Table clienti(&db, QStringLiteral("CLIENTI"), QStringLiteral("CODICE"));
    db::Table fornitori(&db, QStringLiteral("FORNITOR"), QStringLiteral("CODICE"));
    clienti.open();
    fornitori.open();
    int codice = NextCounter(db, QStringLiteral("CLIENTI"), 0);
    while (clienti.findKey(codice) || fornitori.findKey(codice))
        ++codice;
    if (prendi)
        SetCounter(db, QStringLiteral("CLIENTI"), codice);
    return codice;
}

void AgenteDellaZona(db::Table &agenti, const QString &zona, QString &agente, QString &numero)
{
    agente.clear();
    numero.clear();
    const QString z = zona.trimmed();
    if (z.isEmpty())
        return;
    // The scan moves the caller's cursor and leaves `agenti` at its end.
    for (agenti.first(); !agenti.eof(); agenti.next()) {
        for (int i = 1; i <= 5; ++i) {
            if (agenti.fieldByName(QStringLiteral("ZONA%1").arg(i)).asString().trimmed() == z) {
                agente = agenti.fieldByName(QStringLiteral("AGENTE")).asString();
                numero = agenti.fieldByName(QStringLiteral("NUMREG")).asString();
                // Leaves only the loop over the five zones; the scan of the rows goes on, which is
                // how a later row replaces an earlier one.
                break;
            }
        }
    }
}

// Fills only province and postcode; the town itself is written by the list, which is bound to
// CITTA. Does nothing while LOCALITA is closed, as it is when the town list is off.
void ScegliLocalita(db::Table &localita, db::Table &scheda, int index)
{
    if (!scheda.active() || !localita.active() || index < 0)
        return;
    try {
        // The list shows LOCALITA's rows in stored order: the chosen entry is that row.
        localita.first();
        // Counts rows from the first, so `localita` must stand in the same order and filter as the
        // list that gave `index`. An index past the last row ends at eof and changes nothing.
        localita.moveBy(index);
        if (localita.eof())
            return;
        if (scheda.state() == db::Table::State::Browse)
            scheda.edit();
        scheda.fieldByName(QStringLiteral("PROV"))
            .setString(localita.fieldByName(QStringLiteral("SGL")).asString());
        // A supplier's CAP is a number: "09071" is kept there as 9071.
        scheda.fieldByName(QStringLiteral("CAP"))
            .setString(localita.fieldByName(QStringLiteral("CAP")).asString());
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

bool UsaElencoComuni()
{
    // Without the configuration form or its check box the setting counts as not made, and the list
    // is used.
    return !(FConfig && FConfig->ccomuni && FConfig->ccomuni->isChecked());
}

void AnnullaInCorso(db::Table &scheda)
{
    if (scheda.active() && scheda.state() != db::Table::State::Browse)
        scheda.cancel();
}

void RigheCitta(QFormLayout *form, QWidget *parent, QWidget *elenco, QWidget *libera, QWidget *prov,
                QWidget *cap)
{
    auto *citta = new QHBoxLayout;
    citta->addWidget(elenco, 1);
    citta->addWidget(libera, 1);
    form->addRow(QStringLiteral("Città"), citta);
    auto *provCap = new QHBoxLayout;
    provCap->addWidget(prov);
    provCap->addWidget(new QLabel(QStringLiteral("C.A.P."), parent));
    provCap->addWidget(cap);
    form->addRow(QStringLiteral("Prov."), provCap);
}

void PreparaElencoComuni(db::Table &localita, plat::DBLookupCombo *elenco, QWidget *libera)
{
    const bool comuni = UsaElencoComuni();
    // Closed in both cases: the list then starts from a fresh opening, and the free entry leaves
    // no table open. reloadList comes after open because it needs the rows.
    localita.close();
    if (comuni) {
        localita.open();
        elenco->reloadList();
    }
    elenco->setVisible(comuni);
    libera->setVisible(!comuni);
}

QWidget *CampoSeguente(const QObject *campo, std::initializer_list<std::pair<const QObject *, QWidget *>> ordine)
{
    for (const auto &[da, a] : ordine)
        if (da == campo)
            return a;
    return nullptr;
}

// `seguente` is asked only once the key is known to be Enter. Taking the key also keeps it from
// the dialog, where Enter would press the default button.
bool InvioAlSeguente(const QEvent *event, const std::function<QWidget *()> &seguente)
{
    if (!enterPressed(event))
        return false;
    QWidget *next = seguente();
    if (!next)
        return false;
    next->setFocus();
    return true;
}
