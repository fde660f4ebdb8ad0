/*
 * Edits the payment plan of one invoice, up to four instalments. The plan is read into m_piano
 * when the dialog is shown; typing an amount from the second to the fourth recomputes the first,
 * and saving checks the fields into a copy before writing it. Salvato tells the caller after
 * closing whether anything was written, and m_caricamento mutes the recomputation while fields are
 * being loaded or saved.
 */
#include "salesarchives/rate/Gestpag1.h"

#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/CampoData.h"
#include "platform/Dialogs.h"
#include "platform/Tasti.h"
#include "platform/TypedNumber.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

TFGestPag1::TFGestPag1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FGestPag1"));
    setWindowTitle(QStringLiteral("Gestione delle Date/Rate del Pagamento"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(headerBand(QStringLiteral("GESTIONE PAGAMENTO"), this));
    auto *testa = new QGridLayout;
    ldoc = new QLabel(this);
    lnome = new QLabel(this);
    lnumero = new QLabel(this);
    ldata = new QLabel(this);
    lpagamento = new QLabel(this);
    ltotale = new QLabel(this);
    ltotale->setObjectName(QStringLiteral("ltotale"));
    testa->addWidget(ldoc, 0, 0);
    testa->addWidget(lnumero, 0, 1);
    testa->addWidget(ldata, 0, 2);
    testa->addWidget(lnome, 1, 0, 1, 2);
    testa->addWidget(lpagamento, 2, 0, 1, 2);
    testa->addWidget(new QLabel(QStringLiteral("Totale"), this), 2, 2);
    testa->addWidget(ltotale, 2, 3);
    outer->addLayout(testa);
    automatico = new QCheckBox(QStringLiteral("Assegnazione automatica delle Date e Importi "), this);
    automatico->setObjectName(QStringLiteral("automatico"));
    // Display only: whether dates and amounts are assigned automatically comes from the plan and
    // cannot be changed here.
    automatico->setEnabled(false);
    outer->addWidget(automatico);
    const QString titoli[] = {QStringLiteral("Prima/Unica rata"), QStringLiteral("Seconda rata"),
                              QStringLiteral("Terza rata"), QStringLiteral("Quarta rata")};
    for (int k = 0; k < 4; ++k) {
        pannelli[k] = new QGroupBox(titoli[k], this);
        auto *g = new QGridLayout(pannelli[k]);
        d[k] = new QLineEdit(pannelli[k]);
        d[k]->setObjectName(QStringLiteral("d%1").arg(k + 1));
        plat::FormaData(d[k]);
        i[k] = new QLineEdit(pannelli[k]);
        i[k]->setObjectName(QStringLiteral("i%1").arg(k + 1));
        i[k]->setAlignment(Qt::AlignRight);
        n[k] = new QLineEdit(pannelli[k]);
        n[k]->setObjectName(QStringLiteral("n%1").arg(k + 1));
        n[k]->setMaxLength(20);
        s[k] = new QCheckBox(QStringLiteral("Saldata"), pannelli[k]);
        s[k]->setObjectName(QStringLiteral("s%1").arg(k + 1));
        g->addWidget(new QLabel(QStringLiteral("Data "), pannelli[k]), 0, 0);
        g->addWidget(d[k], 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Importo"), pannelli[k]), 0, 2);
        g->addWidget(i[k], 0, 3);
        g->addWidget(new QLabel(QStringLiteral("Note"), pannelli[k]), 1, 0);
        g->addWidget(n[k], 1, 1, 1, 3);
        g->addWidget(s[k], 0, 4);
        outer->addWidget(pannelli[k]);
        // The first amount is derived from the others, so it has no handler. textEdited fires for
        // typing but not for setText, so filling the fields from code does not start a
        // recomputation.
        if (k > 0)
            connect(i[k], &QLineEdit::textEdited, this, &TFGestPag1::i2Change);
    }
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *salva = toolButton(this, "BSalva", QStringLiteral("Salva"));
    auto *annulla = toolButton(this, "BtnClose", QStringLiteral("Annulla"));
    bar->addWidget(salva);
    bar->addWidget(annulla);
    outer->addLayout(bar);
    connect(salva, &QToolButton::clicked, this, &TFGestPag1::BSalvaClick);
    connect(annulla, &QToolButton::clicked, this, &TFGestPag1::BtnCloseClick);
    plat::InstallaTasti(this, {annulla, salva, nullptr, {}});
}

void TFGestPag1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loads for a show made by the program, not for a restore by the window system, which would
    // overwrite what the user has typed.
    if (!event->spontaneous())
        carica();
}

// Stores the key first, because exec() shows the dialog and the show event then loads the plan for
// it.
int TFGestPag1::Apri(int numReg, bool cliente)
{
    NumReg = numReg;
    IsCliente = cliente;
    return exec();
}

// Loads a plan without showing the dialog or entering its event loop.
void TFGestPag1::FormActivate(int numReg, bool cliente)
{
    NumReg = numReg;
    IsCliente = cliente;
    carica();
}

// Reads the plan and fills every field from it. Salvato is reset here, so closing by any way other
// than a successful save reports nothing written.
void TFGestPag1::carica()
{
    m_caricamento = true;
    Salvato = 0;
    const bool cliente = IsCliente;
    try {
        m_piano = LeggiPianoRate(FDB->Database, cliente, NumReg);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        // After a read error the fields are filled from a default plan, so no values of an earlier
        // invoice remain.
        m_piano = PianoRate();
    }
    ldoc->setText(cliente ? QStringLiteral("Fattura Vendita") : QStringLiteral("Fattura Acquisto"));
    lnome->setText((cliente ? QStringLiteral("Cliente: ") : QStringLiteral("Fornitore: ")) + m_piano.nome);
    lnumero->setText(m_piano.numero);
    ldata->setText(m_piano.data);
    lpagamento->setText(m_piano.pagamento);
    ltotale->setText(FormatImporto(false, m_piano.totale));
    automatico->setChecked(m_piano.automatico);
    // Dates and amounts can be typed only in a plan that was found and is not automatic; notes and
    // paid flags are not locked by this.
    const bool modificabile = m_piano.trovato && !m_piano.automatico;
    for (int k = 0; k < 4; ++k) {
        // The first panel always shows, even for a plan without active instalments; the others
        // only if active. Hidden panels are filled too, because saving goes through all four.
        pannelli[k]->setVisible(k == 0 || m_piano.attiva[k]);
        d[k]->setText(m_piano.scadenza[k].isValid() ? TestoData(m_piano.scadenza[k]) : QString());
        i[k]->setText(FormatNumero(m_piano.importo[k], DecDet));
        n[k]->setText(m_piano.nota[k]);
        s[k]->setChecked(m_piano.saldata[k]);
        d[k]->setEnabled(modificabile);
        // The first amount stays locked in any case, since i2Change works it out.
        i[k]->setEnabled(modificabile && k > 0);
    }
    m_caricamento = false;
}

// Rereads all three later amounts at each keystroke and has PrimaRata give the first. A text that
// is not a number at that moment, such as a half-typed one, counts as 0 without a message; the
// save is stricter.
void TFGestPag1::i2Change()
{
    if (m_caricamento)
        return;
    for (int k = 1; k < 4; ++k) {
        bool ok = false;
        const double v = plat::readTypedNumber(i[k]->text(), &ok);
        m_piano.importo[k] = ok ? v : 0;
    }
    i[0]->setText(FormatNumero(PrimaRata(m_piano), DecDet));
}

void TFGestPag1::BSalvaClick()
{
    if (!m_piano.trovato) {
        BtnCloseClick();
        return;
    }
    // A working copy: if a later field is refused, m_piano still holds what it did before the
    // save.
    PianoRate p = m_piano;
    for (int k = 0; k < 4; ++k) {
        p.saldata[k] = s[k]->isChecked();
        p.nota[k] = n[k]->text();
        // An automatic plan saves only paid flags and notes from the fields; its dates and amounts
        // go back as they were read.
        if (p.automatico)
            continue;
        const QString testo = d[k]->text().trimmed();
        // An empty date is accepted and becomes a null QDate. A date CheckData refuses gets the
        // focus and ends the save, with nothing written and the dialog open.
        if (!testo.isEmpty() && !CheckData(testo)) {
            d[k]->setFocus();
            return;
        }
        p.scadenza[k] = testo.isEmpty() ? QDate() : LeggiData(testo);
        if (k > 0) {
            bool ok = false;
            const double v = plat::readTypedNumber(i[k]->text(), &ok);
            // A blank amount passes and is stored as 0 when it does not read as a number; any
            // other unreadable text is reported and stops the save.
            if (!ok && !i[k]->text().trimmed().isEmpty()) {
                plat::dialogs().error(plat::notANumberMessage(i[k]->text()));
                i[k]->setFocus();
                return;
            }
            p.importo[k] = ok ? v : 0;
        }
    }
    m_caricamento = true;
    try {
        SalvaPianoRate(FDB->Database, IsCliente, NumReg, p);
    } catch (const db::DbError &e) {
        // The dialog stays open after a failed write, so the recomputation has to work again for
        // further typing.
        m_caricamento = false;
        plat::dialogs().error(e.message());
        return;
    }
    // Set before accept(), since the caller reads it as soon as exec() returns.
    Salvato = 1;
    accept();
}

void TFGestPag1::BtnCloseClick()
{
    m_caricamento = true;
    Salvato = 0;
    reject();
}
