#include "foundation/cards/Fornitor.h"

#include "foundation/cards/Cliente.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "platform/DBEdit.h"
#include "platform/DBLookupCombo.h"
#include "platform/DBMemo.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Tasti.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

TFFornitore *FFornitore = nullptr;

TFFornitore::TFFornitore(QWidget *parent)
    : QDialog(parent), TTable(&FDB->Database, QStringLiteral("FORNITOR.DBF"), QStringLiteral("CODICE")),
      TLocalita(&FDB->Database, QStringLiteral("LOCALITA.DBF"))
{
    setObjectName(QStringLiteral("FFornitore"));
    setWindowTitle(QStringLiteral("Fornitore"));
    setModal(true);
    resize(560, 560);

    auto *body = cardFrame(this, QStringLiteral("SCHEDA FORNITORE"), "bsalva", bsalva, RxSpeedButton3);
    auto *form = new QFormLayout(body);
    form->setVerticalSpacing(2); // the card with its notes fits an 800 x 600 screen

    auto edit = [this, body](const char *name, const char *column) {
        auto *e = new plat::DBEdit(QLatin1String(name), body);
        e->setDataSource(&TTable, QLatin1String(column));
        return e;
    };
    DbNome = edit("DbNome", "NOME");
    DBCodice = edit("DBCodice", "CODICE");
    DBCodice->setReadOnly(true);
    DBCodice->setFocusPolicy(Qt::NoFocus);
    DBIndirizzo = edit("DBIndirizzo", "ADDRESS");
    dbcitt1 = new plat::DBLookupCombo(QStringLiteral("dbcitt1"), body);
    dbcitt1->setDataSource(&TTable, QStringLiteral("CITTA"));
    dbcitt1->setLookup(&TLocalita, QStringLiteral("COMUNE"), QStringLiteral("COMUNE"));
    DBCitta = edit("DBCitta", "CITTA");
    dbprov = edit("dbprov", "PROV");
    DBCap = edit("DBCap", "CAP");
    dbtelefono = edit("dbtelefono", "TELEFONO");
    dbcell = edit("dbcell", "MOBILE");
    dbfax = edit("dbfax", "FAX");
    dbemail = edit("dbemail", "EMAIL");
    dbpiva = edit("dbpiva", "PIVACF");
    dbcodfisc = edit("dbcodfisc", "CODFISC");
    dbbanca = edit("dbbanca", "BANCA");
    DBPagamento = new plat::DBLookupCombo(QStringLiteral("DBPagamento"), body);
    DBPagamento->setDataSource(&TTable, QStringLiteral("PAGAMENTO"));
    DBPagamento->setLookup(&FDB->TPagamento, QStringLiteral("DESCRIZION"), QStringLiteral("DESCRIZION"));
    dbabi = edit("dbabi", "ABI");
    dbcab = edit("dbcab", "CAB");
    dbavere = edit("dbavere", "AVERE");
    DBNote = new plat::DBMemo(QStringLiteral("DBNote"), body);
    DBNote->setDataSource(&TTable, QStringLiteral("NOTE"));
    DBNote->setMaximumHeight(90);

    form->addRow(QStringLiteral("Rag. Sociale"), DbNome);
    form->addRow(QStringLiteral("Codice"), DBCodice);
    form->addRow(QStringLiteral("Indirizzo"), DBIndirizzo);
    RigheCitta(form, body, dbcitt1, DBCitta, dbprov, DBCap);
    form->addRow(QStringLiteral("Telefono"), dbtelefono);
    form->addRow(QStringLiteral("Cellulare"), dbcell);
    form->addRow(QStringLiteral("Fax"), dbfax);
    form->addRow(QStringLiteral("E-Mail"), dbemail);
    form->addRow(QStringLiteral("Partita IVA"), dbpiva);
    form->addRow(QStringLiteral("Codice Fiscale"), dbcodfisc);
    form->addRow(QStringLiteral("Banca"), dbbanca);
    form->addRow(QStringLiteral("Pagamento"), DBPagamento);
    form->addRow(QStringLiteral("ABI"), dbabi);
    form->addRow(QStringLiteral("CAB"), dbcab);
    form->addRow(QStringLiteral("Avere"), dbavere);
    form->addRow(QStringLiteral("NOTE"), DBNote);

    plat::FocusHighlight::installOnChildren(this, plat::FocusHighlight::CardColor);
    SorvegliaNumero(DBCap, QStringLiteral("C.A.P."));
    SorvegliaNumero(dbavere, QStringLiteral("Avere"));

    for (QWidget *w : std::initializer_list<QWidget *>{DbNome, DBIndirizzo, dbcitt1, DBCitta, dbprov, DBCap,
                                                       dbtelefono, dbcell, dbfax, dbpiva, dbcodfisc, dbbanca,
                                                       DBPagamento, dbabi, dbcab, dbemail, dbavere})
        w->installEventFilter(this);

    connect(bsalva, &QToolButton::clicked, this, &TFFornitore::BSalvaClick);
    connect(RxSpeedButton3, &QToolButton::clicked, this, &TFFornitore::SpeedButton4Click);
    plat::InstallaTasti(this, {RxSpeedButton3, bsalva, nullptr, {}});
    connect(DbNome, &QLineEdit::textChanged, this, &TFFornitore::DbNomeChange);
    connect(dbcitt1, &QComboBox::activated, this, &TFFornitore::dbcitt1Change);
}

TFFornitore::~TFFornitore()
{
    if (FFornitore == this)
        FFornitore = nullptr;
    FormClose();
}

int TFFornitore::exec()
{
    if (!FormActivate())
        return QDialog::Rejected;
    return QDialog::exec();
}

bool TFFornitore::FormActivate()
{
    m_setup = true;
    Nome.clear();
    try {
        AnnullaInCorso(TTable);
        TTable.close();
        TTable.open();
        if (Nuovo) {
            TTable.append();
        } else {
            if (!TTable.findKey(Codice)) {
                FormClose();
                plat::dialogs().error(QStringLiteral("Fornitore inesistente!"));
                return false;
            }
            TTable.edit();
            m_letta.clear();
            TTable.addAsRead(m_letta);
        }
        PreparaElencoComuni(TLocalita, dbcitt1, DBCitta);
        if (!FDB->TPagamento.active())
            FDB->TPagamento.open();
        DBPagamento->reloadList();
    } catch (const db::DbError &e) {
        FormClose();
        plat::dialogs().error(e.message());
        return false;
    }
    setWindowTitle(Nuovo ? QStringLiteral("Nuovo Fornitore") : QStringLiteral("Modifica Fornitore"));
    DbNome->setFocus();
    bsalva->setEnabled(!Nuovo);
    m_setup = false;
    return true;
}

void TFFornitore::DbNomeChange()
{
    if (m_setup)
        return;
    bsalva->setEnabled(!LTrim(DbNome->text()).isEmpty());
}

void TFFornitore::dbcitt1Change(int index)
{
    if (!m_setup)
        ScegliLocalita(TLocalita, TTable, index);
}

void TFFornitore::BSalvaClick()
{
    if (!TTable.active())
        return;
    if (LTrim(DbNome->text()).isEmpty()) {
        plat::dialogs().error(QStringLiteral("Devi inserire la Ragione Sociale!"));
        DbNome->setFocus();
        return;
    }
    for (plat::DBEdit *e : {DBCap, dbavere})
        if (!NumeroValido(e))
            return;
    try {
        db::Transaction salva(FDB->Database, QStringLiteral("scheda fornitore \"%1\"").arg(DbNome->text().trimmed()));
        if (TTable.state() == db::Table::State::Browse)
            TTable.edit();
        if (Nuovo) {
            const int codice = CodiceLibero(FDB->Database);
            Codice = codice;
            TTable.fieldByName(QStringLiteral("CODICE")).setInteger(codice);
        } else {
            TTable.checkRowAsRead(m_letta);
        }
        TTable.post();
        salva.commit();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // Changed by another program: the card shows the supplier as the file holds it now.
        if (e.cause() == db::DbError::Cause::Changed && !Nuovo && !FormActivate())
            reject();
        return;
    }
    Nome = DbNome->text();
    accept();
}

void TFFornitore::SpeedButton4Click()
{
    Nome.clear();
    AnnullaInCorso(TTable);
    TTable.close();
    reject();
}

void TFFornitore::FormClose()
{
    m_setup = true;
    AnnullaInCorso(TTable);
    TTable.close();
    TLocalita.close();
}

void TFFornitore::done(int r)
{
    if (r != QDialog::Accepted)
        Nome.clear();
    FormClose();
    QDialog::done(r);
}

QWidget *TFFornitore::nextField(QObject *f) const
{
    if (f == DBIndirizzo)
        return UsaElencoComuni() ? static_cast<QWidget *>(dbcitt1) : DBCitta;
    return CampoSeguente(f, {{DbNome, DBIndirizzo},
                             {dbcitt1, dbtelefono},
                             {DBCitta, dbprov},
                             {dbprov, DBCap},
                             {DBCap, dbtelefono},
                             {dbtelefono, dbcell},
                             {dbcell, dbfax},
                             {dbfax, dbpiva},
                             {dbpiva, dbcodfisc},
                             {dbcodfisc, dbbanca},
                             {dbbanca, DBPagamento},
                             {DBPagamento, dbabi},
                             {dbabi, dbcab},
                             {dbcab, dbemail},
                             {dbemail, dbavere},
                             {dbavere, DbNome}});
}

bool TFFornitore::eventFilter(QObject *watched, QEvent *event)
{
    if (InvioAlSeguente(event, [&] { return nextField(watched); }))
        return true;
    return QDialog::eventFilter(watched, event);
}
