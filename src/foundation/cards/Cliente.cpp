#include "foundation/cards/Cliente.h"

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

TFCliente *FCliente = nullptr;

// ---------------------------------------------------------------------------------------------
// Shared routines

bool CheckPartitaIva(const QString &testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return true;
    if (t.size() < 10)
        return false;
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
    const int controllo = somma % 10 == 0 ? 0 : 10 - somma % 10;
    return controllo == ultima;
}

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
    return db::numtext::tryParse(buf, n, riletto) && riletto == valore;
}

QString MsgNumeroNonAmmesso(const QString &campo, const db::FieldDef &colonna)
{
    const int w = colonna.width;
    const int dec = colonna.decimals;
    const double unita = std::pow(10.0, -dec);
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
    NumeroGuard(plat::DBEdit *edit, const QString &campo) : QObject(edit), m_edit(edit), m_campo(campo)
    {
        setObjectName(QStringLiteral("NumeroGuard"));
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_edit->hasFocus())
                ricorda();
        });
        connect(edit, &plat::DBEdit::invalidValue, this, [this] { avvisa(); });
        connect(edit, &QLineEdit::editingFinished, this, [this] { controlla(); });
    }

    bool controlla()
    {
        db::Table *t = m_edit->table();
        if (!t || !t->active() || !t->hasField(m_edit->fieldName()))
            return true;
        const db::FieldDef def = t->fieldByName(m_edit->fieldName()).def();
        if (NumeroAmmesso(def, m_edit->text())) {
            ricorda(); // what was typed is stored as typed: the value to go back to from now on
            return true;
        }
        try {
            if (t->state() == db::Table::State::Browse && !t->isEmpty())
                t->edit();
            db::Field f = t->fieldByName(m_edit->fieldName());
            if (m_prima.isEmpty())
                f.clear();
            else
                f.setString(m_prima);
        } catch (const db::DbError &) {
        }
        m_edit->refresh();
        avvisa();
        return false;
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && event->type() == QEvent::FocusIn)
            ricorda();
        return false;
    }

  private:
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
    QString m_prima;
};

} // namespace

void SorvegliaNumero(plat::DBEdit *edit, const QString &campo)
{
    new NumeroGuard(edit, campo);
}

bool NumeroValido(plat::DBEdit *edit)
{
    auto *g = edit->findChild<NumeroGuard *>(QStringLiteral("NumeroGuard"), Qt::FindDirectChildrenOnly);
    if (!g || g->controlla())
        return true;
    edit->setFocus();
    return false;
}

int CodiceLibero(db::Database &db)
{
    db::Table clienti(&db, QStringLiteral("CLIENTI"), QStringLiteral("CODICE"));
    db::Table fornitori(&db, QStringLiteral("FORNITOR"), QStringLiteral("CODICE"));
    clienti.open();
    fornitori.open();
    for (;;) {
        const int codice = NextCounter(db, QStringLiteral("CLIENTI"), 1);
        if (!clienti.findKey(codice) && !fornitori.findKey(codice))
            return codice;
    }
}

void AgenteDellaZona(db::Table &agenti, const QString &zona, QString &agente, QString &numero)
{
    agente.clear();
    numero.clear();
    const QString z = zona.trimmed();
    if (z.isEmpty())
        return;
    for (agenti.first(); !agenti.eof(); agenti.next()) {
        for (int i = 1; i <= 5; ++i) {
            if (agenti.fieldByName(QStringLiteral("ZONA%1").arg(i)).asString().trimmed() == z) {
                agente = agenti.fieldByName(QStringLiteral("AGENTE")).asString();
                numero = agenti.fieldByName(QStringLiteral("NUMREG")).asString();
                break;
            }
        }
    }
}

void ScegliLocalita(db::Table &localita, db::Table &scheda, int index)
{
    if (!scheda.active() || !localita.active() || index < 0)
        return;
    try {
        // The list shows LOCALITA's rows in stored order: the chosen entry is that row.
        localita.first();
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

// ---------------------------------------------------------------------------------------------
// The card

namespace {

// Letters typed into the entry go in upper case.
void maiuscolo(plat::DBEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
        emit edit->textEdited(upper);
    });
}

// Rows close together, so that the taller page with the notes fits an 800 x 600 screen.
void compatto(QFormLayout *form)
{
    form->setVerticalSpacing(2);
    form->setContentsMargins(4, 2, 4, 2);
}

} // namespace

TFCliente::TFCliente(QWidget *parent)
    : QDialog(parent), TTable(&FDB->Database, QStringLiteral("CLIENTE.DBF")),
      TZona(&FDB->Database, QStringLiteral("AGENTI.DBF")),
      TLocalita(&FDB->Database, QStringLiteral("LOCALITA.DBF")),
      TPagamento(&FDB->Database, QStringLiteral("PAGAMENT.DBF"), QStringLiteral("DESCRIZION"))
{
    setObjectName(QStringLiteral("FCliente"));
    setWindowTitle(QStringLiteral("Modifica Cliente"));
    setModal(true);
    resize(620, 560);

    auto *body = cardFrame(this, QStringLiteral("SCHEDA CLIENTE"), "BSalva", BSalva, RxSpeedButton3);
    auto *bodyLayout = new QVBoxLayout(body);

    auto edit = [this](QWidget *parent, const char *name, const char *column) {
        auto *e = new plat::DBEdit(QLatin1String(name), parent);
        e->setDataSource(&TTable, QLatin1String(column));
        return e;
    };

    auto *top = new QFormLayout;
    compatto(top);
    DbNome = edit(body, "DbNome", "NOME");
    dbnome1 = edit(body, "dbnome1", "CLIENT1");
    DBCodice = edit(body, "DBCodice", "CODICE");
    DBCodice->setReadOnly(true);
    DBCodice->setFocusPolicy(Qt::NoFocus);
    top->addRow(QStringLiteral("Ragione Sociale"), DbNome);
    top->addRow(QString(), dbnome1);
    top->addRow(QStringLiteral("Codice"), DBCodice);
    bodyLayout->addLayout(top);

    // The two pages share one place as tall as the taller, so the card keeps its size when the
    // tab changes.
    pagine = new QStackedWidget(body);
    pagine->setObjectName(QStringLiteral("pagine"));

    // Page "Dati Anagrafici"
    PA = new QWidget(pagine);
    PA->setObjectName(QStringLiteral("PA"));
    auto *pa = new QFormLayout(PA);
    compatto(pa);
    DBIndirizzo = edit(PA, "DBIndirizzo", "ADDRESS");
    dbcitta = new plat::DBLookupCombo(QStringLiteral("dbcitta"), PA);
    dbcitta->setDataSource(&TTable, QStringLiteral("CITTA"));
    dbcitta->setLookup(&TLocalita, QStringLiteral("COMUNE"), QStringLiteral("COMUNE"));
    dbcitt1 = edit(PA, "dbcitt1", "CITTA");
    auto *citta = new QHBoxLayout;
    citta->addWidget(dbcitta, 1);
    citta->addWidget(dbcitt1, 1);
    dbprov = edit(PA, "dbprov", "PROV");
    maiuscolo(dbprov);
    DBCap = edit(PA, "DBCap", "CAP");
    dbtelefono = edit(PA, "dbtelefono", "TELEFONO");
    dbcell = edit(PA, "dbcell", "MOBILE");
    dbfax = edit(PA, "dbfax", "FAX");
    dbemail = edit(PA, "dbemail", "EMAIL");
    DBZona = new plat::DBComboBox(QStringLiteral("DBZona"), PA);
    DBZona->setDataSource(&TTable, QStringLiteral("ZONA"));
    dbdist1 = edit(PA, "dbdist1", "DESTINAZIO");
    dbdist2 = edit(PA, "dbdist2", "DESTINAZI1");
    pa->addRow(QStringLiteral("Via/P.zza"), DBIndirizzo);
    pa->addRow(QStringLiteral("Città"), citta);
    auto *provCap = new QHBoxLayout;
    provCap->addWidget(dbprov);
    provCap->addWidget(new QLabel(QStringLiteral("C.A.P."), PA));
    provCap->addWidget(DBCap);
    pa->addRow(QStringLiteral("Prov."), provCap);
    pa->addRow(QStringLiteral("Telefono"), dbtelefono);
    pa->addRow(QStringLiteral("Cellulare"), dbcell);
    pa->addRow(QStringLiteral("Fax"), dbfax);
    pa->addRow(QStringLiteral("E-Mail"), dbemail);
    pa->addRow(QStringLiteral("Zona"), DBZona);
    pa->addRow(QStringLiteral("Destinazione"), dbdist1);
    pa->addRow(QString(), dbdist2);
    pagine->addWidget(PA);

    // Page "Dati Fiscali"
    PF = new QWidget(pagine);
    PF->setObjectName(QStringLiteral("PF"));
    auto *pf = new QFormLayout(PF);
    compatto(pf);
    dbpiva = edit(PF, "dbpiva", "PIVACF");
    dbcodfisc = edit(PF, "dbcodfisc", "CODFISC");
    maiuscolo(dbcodfisc);
    dbbanca = edit(PF, "dbbanca", "BANCA");
    dbabi = edit(PF, "dbabi", "ABI");
    dbcab = edit(PF, "dbcab", "CAB");
    dblistino = new plat::DBComboBox(QStringLiteral("dblistino"), PF);
    dblistino->setDataSource(&TTable, QStringLiteral("LISTINO"));
    dblistino->setItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    dbsconto = edit(PF, "dbsconto", "SCONTO");
    dbspesei = edit(PF, "dbspesei", "SPESEI");
    dbspeset = edit(PF, "dbspeset", "SPESET");
    dbisesiva = new plat::DBCheckBox(QStringLiteral("dbisesiva"), QStringLiteral("Cliente IVA Esente "), PF);
    dbisesiva->setDataSource(&TTable, QStringLiteral("ISESIVA"));
    dbesiva = edit(PF, "dbesiva", "MOTESIVA");
    DBPagamento = new plat::DBLookupCombo(QStringLiteral("DBPagamento"), PF);
    DBPagamento->setDataSource(&TTable, QStringLiteral("PAGAMENTO"));
    DBPagamento->setLookup(&TPagamento, QStringLiteral("DESCRIZION"), QStringLiteral("DESCRIZION"));
    dbdare = edit(PF, "dbdare", "DARE");
    pf->addRow(QStringLiteral("Partita Iva"), dbpiva);
    pf->addRow(QStringLiteral("Codice Fiscale"), dbcodfisc);
    pf->addRow(QStringLiteral("Banca"), dbbanca);
    pf->addRow(QStringLiteral("ABI"), dbabi);
    pf->addRow(QStringLiteral("CAB"), dbcab);
    pf->addRow(QStringLiteral("Listino"), dblistino);
    pf->addRow(QStringLiteral("Sconto %"), dbsconto);
    pf->addRow(QStringLiteral("Spese Incasso"), dbspesei);
    pf->addRow(QStringLiteral("Spese trasporto"), dbspeset);
    pf->addRow(QString(), dbisesiva);
    pf->addRow(QStringLiteral("Motivo Esenzione"), dbesiva);
    pf->addRow(QStringLiteral("Pagamento"), DBPagamento);
    pf->addRow(QStringLiteral("Dare Iniziale"), dbdare);
    pagine->addWidget(PF);
    bodyLayout->addWidget(pagine);

    ts = new QTabBar(body);
    ts->setObjectName(QStringLiteral("ts"));
    ts->addTab(QStringLiteral("Dati Anagrafici"));
    ts->addTab(QStringLiteral("Dati Fiscali"));
    ts->setShape(QTabBar::RoundedSouth);
    bodyLayout->addWidget(ts);

    bodyLayout->addWidget(new QLabel(QStringLiteral("NOTE"), body));
    DBNote = new plat::DBMemo(QStringLiteral("DBNote"), body);
    DBNote->setDataSource(&TTable, QStringLiteral("NOTE"));
    DBNote->setMaximumHeight(90);
    DBNote->setMinimumHeight(48);
    bodyLayout->addWidget(DBNote);

    plat::FocusHighlight::installOnChildren(this, plat::FocusHighlight::CardColor);

    SorvegliaNumero(dbsconto, QStringLiteral("Sconto %"));
    SorvegliaNumero(dbspesei, QStringLiteral("Spese Incasso"));
    SorvegliaNumero(dbspeset, QStringLiteral("Spese trasporto"));
    SorvegliaNumero(dbdare, QStringLiteral("Dare Iniziale"));

    for (QWidget *w : std::initializer_list<QWidget *>{
             DbNome, dbnome1,   DBIndirizzo, dbcitta,  dbcitt1,  dbprov,    DBCap,     dbtelefono,  dbcell,
             dbfax,  dbemail,   DBZona,      dbdist1,  dbdist2,  dbpiva,    dbcodfisc, dbbanca,     dbabi,
             dbcab,  dblistino, dbsconto,    dbspesei, dbspeset, dbisesiva, dbesiva,   DBPagamento, dbdare})
        w->installEventFilter(this);

    connect(BSalva, &QToolButton::clicked, this, &TFCliente::BSalvaClick);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFCliente::SpeedButton4Click);
    plat::InstallaTasti(this, {RxSpeedButton3, BSalva, nullptr, {}});
    connect(DbNome, &QLineEdit::textChanged, this, &TFCliente::DbNomeChange);
    connect(dbisesiva, &QCheckBox::clicked, this, &TFCliente::dbisesivaClick);
    connect(dbcitta, &QComboBox::activated, this, &TFCliente::dbcittaChange);
    connect(ts, &QTabBar::currentChanged, this, &TFCliente::tsChange);
    tsChange();
}

TFCliente::~TFCliente()
{
    if (FCliente == this)
        FCliente = nullptr;
    FormClose();
}

bool UsaElencoComuni()
{
    return !(FConfig && FConfig->ccomuni && FConfig->ccomuni->isChecked());
}

int TFCliente::exec()
{
    if (!FormActivate())
        return QDialog::Rejected;
    return QDialog::exec();
}

bool TFCliente::FormActivate()
{
    m_setup = true;
    try {
        if (TTable.active() && TTable.state() != db::Table::State::Browse)
            TTable.cancel();
        TTable.close();

        const bool comuni = UsaElencoComuni();
        ts->setCurrentIndex(0);
        tsChange();
        TPagamento.close();
        TPagamento.open();
        DBPagamento->reloadList();
        TLocalita.close();
        if (comuni) {
            TLocalita.open();
            dbcitta->reloadList();
        }
        dbcitta->setVisible(comuni);
        dbcitt1->setVisible(!comuni);

        QStringList zone{QString()};
        TZona.close();
        TZona.open();
        for (TZona.first(); !TZona.eof(); TZona.next())
            for (int i = 1; i <= 5; ++i) {
                const QString z = TZona.fieldByName(QStringLiteral("ZONA%1").arg(i)).asString();
                if (!z.trimmed().isEmpty())
                    zone << z;
            }
        DBZona->setItems(zone);

        if (Nuovo == 1) {
            // Shown now; the code is taken for good when the card is saved.
            m_codice = NextCounter(FDB->Database, QStringLiteral("CLIENTI"), 0);
            TTable.open();
            SvuotaLavoro(TTable);
            TTable.append();
            TTable.fieldByName(QStringLiteral("DETING")).setBoolean(false);
            TTable.fieldByName(QStringLiteral("DESTINAZIO")).setString(QStringLiteral("IDEM"));
            TTable.fieldByName(QStringLiteral("ISESIVA")).setBoolean(false);
            TTable.fieldByName(QStringLiteral("LISTINO")).setInteger(1);
            TTable.fieldByName(QStringLiteral("CODICE")).setInteger(m_codice);
        } else {
            TTable.open();
            TTable.first();
            if (TTable.isEmpty()) {
                FormClose();
                plat::dialogs().error(QStringLiteral("Cliente inesistente!"));
                return false;
            }
            m_codice = TTable.fieldByName(QStringLiteral("CODICE")).asInteger();
            TTable.edit();
        }
    } catch (const db::DbError &e) {
        FormClose();
        plat::dialogs().error(e.message());
        return false;
    }

    setWindowTitle(Nuovo == 1 ? QStringLiteral("Nuovo Cliente") : QStringLiteral("Modifica Cliente"));
    DbNome->setFocus();
    BSalva->setEnabled(Nuovo != 1);
    paintEsiva();
    m_setup = false;
    return true;
}

void TFCliente::paintEsiva()
{
    const bool on = dbisesiva->isChecked();
    dbesiva->setEnabled(on);
    QPalette p = dbesiva->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(on ? QPalette::Base : QPalette::Button));
    dbesiva->setPalette(p);
}

void TFCliente::DbNomeChange()
{
    if (m_setup)
        return;
    BSalva->setEnabled(!LTrim(DbNome->text()).isEmpty());
}

void TFCliente::dbisesivaClick()
{
    if (m_setup)
        return;
    paintEsiva();
    if (!dbisesiva->isChecked() || !TTable.active())
        return;
    try {
        db::Field motivo = TTable.fieldByName(QStringLiteral("MOTESIVA"));
        if (motivo.asString().isEmpty()) {
            if (TTable.state() == db::Table::State::Browse)
                TTable.edit();
            TTable.fieldByName(QStringLiteral("MOTESIVA")).setString(FConfig ? FConfig->Esiva : QString());
        }
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void TFCliente::dbcittaChange(int index)
{
    if (!m_setup)
        ScegliLocalita(TLocalita, TTable, index);
}

void TFCliente::tsChange()
{
    pagine->setCurrentWidget(ts->currentIndex() == 1 ? PF : PA);
}

void TFCliente::BSalvaClick()
{
    if (!BSalva->isEnabled() || !TTable.active())
        return;
    for (plat::DBEdit *e : {dbsconto, dbspesei, dbspeset, dbdare})
        if (!NumeroValido(e)) {
            ts->setCurrentIndex(1);
            e->setFocus();
            return;
        }
    if (!CheckPartitaIva(dbpiva->text()) &&
        !plat::dialogs().confirm(QStringLiteral("Partita IVA errata!\nSalvare comunque?"))) {
        ts->setCurrentIndex(1);
        dbpiva->setFocus();
        return;
    }
    const QVariantList digitati = ValoriRiga(TTable);
    try {
        const plat::BusyCursor busy;
        // Code, work row and customer row: all on disk or none.
        db::Transaction salva(FDB->Database,
                              QStringLiteral("scheda cliente \"%1\"")
                                  .arg(TTable.fieldByName(QStringLiteral("NOME")).asString().trimmed()));
        QString agente, numero;
        TZona.close();
        TZona.open();
        AgenteDellaZona(TZona, DBZona->currentText(), agente, numero);
        TZona.close();

        if (TTable.state() == db::Table::State::Browse)
            TTable.edit();
        TTable.fieldByName(QStringLiteral("AGENTE")).setString(agente);
        TTable.fieldByName(QStringLiteral("NUMAGE")).setString(numero);
        if (Nuovo == 1) {
            m_codice = CodiceLibero(FDB->Database);
            TTable.fieldByName(QStringLiteral("CODICE")).setInteger(m_codice);
        }
        TTable.post();
        TTable.close();
        WorkToArchive(FDB->Database, QStringLiteral("CLIENTI"), QStringLiteral("CLIENTE"), m_codice,
                      QStringLiteral("CODICE"));
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // The save was undone, the work row with it: the card holds what was typed again.
        try {
            if (!TTable.active())
                TTable.open();
            if (TTable.state() == db::Table::State::Browse) {
                TTable.first();
                if (TTable.isEmpty())
                    TTable.append();
                else
                    TTable.edit();
                RimettiValori(TTable, digitati);
            }
        } catch (const db::DbError &) {
        }
        return;
    }
    accept();
}

void TFCliente::SpeedButton4Click()
{
    if (TTable.active() && TTable.state() != db::Table::State::Browse)
        TTable.cancel();
    reject();
}

void TFCliente::FormClose()
{
    m_setup = true;
    TPagamento.close();
    TZona.close();
    TLocalita.close();
    if (TTable.active() && TTable.state() != db::Table::State::Browse)
        TTable.cancel();
    TTable.close();
}

void TFCliente::done(int r)
{
    FormClose();
    QDialog::done(r);
}

QWidget *TFCliente::nextField(QObject *f)
{
    const bool comuni = UsaElencoComuni();
    if (f == DbNome)
        return dbnome1;
    if (f == dbnome1)
        return DBIndirizzo;
    if (f == DBIndirizzo)
        return comuni ? static_cast<QWidget *>(dbcitta) : dbcitt1;
    if (f == dbcitta)
        return dbtelefono;
    if (f == dbcitt1)
        return dbprov;
    if (f == dbprov)
        return DBCap;
    if (f == DBCap)
        return dbtelefono;
    if (f == dbtelefono)
        return dbcell;
    if (f == dbcell)
        return dbfax;
    if (f == dbfax)
        return dbemail;
    if (f == dbemail)
        return DBZona;
    if (f == DBZona)
        return dbdist1;
    if (f == dbdist1)
        return dbdist2;
    if (f == dbdist2) {
        ts->setCurrentIndex(1);
        return dbpiva;
    }
    if (f == dbpiva)
        return dbcodfisc;
    if (f == dbcodfisc)
        return dbbanca;
    if (f == dbbanca)
        return dbabi;
    if (f == dbabi)
        return dbcab;
    if (f == dbcab)
        return dblistino;
    if (f == dblistino)
        return dbsconto;
    if (f == dbsconto)
        return dbspesei;
    if (f == dbspesei)
        return dbspeset;
    if (f == dbspeset)
        return dbisesiva;
    if (f == dbisesiva)
        return dbesiva->isEnabled() ? static_cast<QWidget *>(dbesiva) : DBPagamento;
    if (f == dbesiva || f == DBPagamento)
        return dbdare;
    if (f == dbdare) {
        ts->setCurrentIndex(0);
        return DbNome;
    }
    return nullptr;
}

bool TFCliente::eventFilter(QObject *watched, QEvent *event)
{
    if (enterPressed(event)) {
        if (QWidget *next = nextField(watched)) {
            next->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
