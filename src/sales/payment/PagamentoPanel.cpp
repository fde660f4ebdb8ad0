/*
 * Lets the user edit the payment terms of a header row and keeps the instalments consistent while
 * doing so. User actions reach the handlers, which write the row's fields; an automatic plan is
 * then rebuilt by AutoRate, a hand-made one is balanced by primaRata. The row is the shared state:
 * the handlers put it into edit when needed, but none posts it. setTestata has to come before the
 * handlers can work, and most of them do nothing while the owner reports that it is loading.
 */
#include "sales/payment/PagamentoPanel.h"

#include "db/Table.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Rate.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/CampoData.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"
#include "platform/Dialogs.h"
#include "sales/payment/Pagamento.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kGiallo(255, 255, 128);

void colore(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

// A null amount shows as blank and not as 0, so a row whose PRATA field was cleared looks empty.
QString importo(const db::Field &f)
{
    return f.isNull() ? QString() : FormatNumero(f.asFloat(), DecTot);
}

} // namespace

TPagamentoPanel::TPagamentoPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PagamentoPanel"));
    auto *col = new QVBoxLayout(this);

    ppagamento = new QWidget(this);
    auto *riga = new QHBoxLayout(ppagamento);
    riga->setContentsMargins(0, 0, 0, 0);
    riga->addWidget(new QLabel(QStringLiteral("Pagamento"), ppagamento));
    DBPagamento = new plat::DBComboBox(QStringLiteral("DBPagamento"), ppagamento);
    DBPagamento->setEditable(true);
    DBPagamento->setMinimumWidth(280);
    riga->addWidget(DBPagamento);
    bpagamento = new QToolButton(ppagamento);
    bpagamento->setObjectName(QStringLiteral("bpagamento"));
    bpagamento->setText(QStringLiteral("..."));
    bpagamento->setToolTip(QStringLiteral("Nuovo Tipo di Pagamento"));
    riga->addWidget(bpagamento);
    riga->addStretch();
    col->addWidget(ppagamento);

    automatico = new plat::DBCheckBox(QStringLiteral("automatico"),
                                      QStringLiteral("Assegnazione automatica delle Date ed Importi"), this);
    isbanca = new plat::DBCheckBox(QStringLiteral("isbanca"),
                                   QStringLiteral("Pagamento con versamento in banca"), this);
    isacconti =
        new plat::DBCheckBox(QStringLiteral("isacconti"), QStringLiteral("Fattura pagata con acconti"), this);
    col->addWidget(automatico);
    col->addWidget(isbanca);
    col->addWidget(isacconti);

    prate = new QWidget(this);
    prate->setObjectName(QStringLiteral("prate"));
    auto *g = new QGridLayout(prate);
    g->addWidget(new QLabel(QStringLiteral("Data"), prate), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Importo"), prate), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Note"), prate), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Saldata"), prate), 0, 4);
    const QString titoli[5] = {{},
                               QStringLiteral("Prima/Unica rata"),
                               QStringLiteral("Seconda rata"),
                               QStringLiteral("Terza rata"),
                               QStringLiteral("Quarta rata")};
    // The arrays start at 1 so that k matches the field suffix. Row 1 has a label in place of a
    // check box, so r[1] stays null and a loop starting at 1 must test it.
    for (int k = 1; k <= 4; ++k) {
        if (k == 1) {
            g->addWidget(new QLabel(titoli[1], prate), 1, 0);
        } else {
            r[k] = new plat::DBCheckBox(QStringLiteral("r%1").arg(k), titoli[k], prate);
            g->addWidget(r[k], k, 0);
        }
        d[k] = new plat::DBEdit(QStringLiteral("d%1").arg(k), prate);
        plat::FormaData(d[k]);
        i[k] = new plat::DBEdit(QStringLiteral("i%1").arg(k), prate);
        n[k] = new plat::DBEdit(QStringLiteral("n%1").arg(k), prate);
        s[k] = new plat::DBCheckBox(QStringLiteral("s%1").arg(k), QString(), prate);
        i[k]->setAlignment(Qt::AlignRight);
        i[k]->setDisplayFormat(importo);
        g->addWidget(d[k], k, 1);
        g->addWidget(i[k], k, 2);
        g->addWidget(n[k], k, 3);
        g->addWidget(s[k], k, 4);
        // eventFilter casts whatever it watches to QWidget without a test, so install it on
        // widgets only.
        for (QWidget *w : {static_cast<QWidget *>(i[k]), static_cast<QWidget *>(n[k])})
            w->installEventFilter(this);
    }
    // The first amount is derived from the total and the other rows, so it is not typed.
    i[1]->setReadOnly(true);
    col->addWidget(prate);

    pacconto = new QWidget(this);
    pacconto->setObjectName(QStringLiteral("pacconto"));
    auto *ga = new QGridLayout(pacconto);
    ga->addWidget(new QLabel(QStringLiteral("Acconto"), pacconto), 0, 0);
    eacconto = new QLineEdit(pacconto);
    eacconto->setObjectName(QStringLiteral("eacconto"));
    ga->addWidget(eacconto, 0, 1);
    ga->addWidget(new QLabel(QStringLiteral("Note"), pacconto), 1, 0);
    enoteacconto = new QLineEdit(pacconto);
    enoteacconto->setObjectName(QStringLiteral("enoteacconto"));
    enoteacconto->setMaxLength(50);
    ga->addWidget(enoteacconto, 1, 1);
    cbancaacconto = new QCheckBox(QStringLiteral("Pagamento con versamento in banca"), pacconto);
    cbancaacconto->setObjectName(QStringLiteral("cbancaacconto"));
    ga->addWidget(cbancaacconto, 2, 1);
    pacconto->hide();
    col->addWidget(pacconto);
    col->addStretch();

    // These signals answer to the user: setChecked does not emit clicked, and setText does not
    // emit textEdited. Showing another row or writing PRATA1 therefore does not start the handlers
    // again.
    connect(DBPagamento, &QComboBox::activated, this, &TPagamentoPanel::DBPagamentoChange);
    connect(bpagamento, &QToolButton::clicked, this, &TPagamentoPanel::bpagamentoClick);
    connect(automatico, &QCheckBox::clicked, this, &TPagamentoPanel::automaticoClick);
    connect(isacconti, &QCheckBox::clicked, this, &TPagamentoPanel::isaccontiClick);
    for (int k = 2; k <= 4; ++k) {
        connect(r[k], &QCheckBox::clicked, this, [this, k] { rClick(k); });
        connect(i[k], &QLineEdit::textEdited, this, &TPagamentoPanel::i2Change);
    }
}

// Can be called again for another header: the unique connection keeps a typed term from running
// the handler twice. The combo must be editable, since lineEdit() is null otherwise.
void TPagamentoPanel::setTestata(db::Table *testata, db::Table *pagamenti)
{
    m_testata = testata;
    m_pagamenti = pagamenti;
    DBPagamento->setDataSource(testata, QStringLiteral("PAGAMENTO"));
    // After the combo's own handler, so the typed term is in the row when the plan follows it.
    connect(DBPagamento->lineEdit(), &QLineEdit::textEdited, this, &TPagamentoPanel::DBPagamentoChange,
            Qt::UniqueConnection);
    automatico->setDataSource(testata, QStringLiteral("AUTOMATICO"));
    isbanca->setDataSource(testata, QStringLiteral("ISBANCA"));
    isacconti->setDataSource(testata, QStringLiteral("ISACCONTI"));
    for (int k = 1; k <= 4; ++k) {
        if (r[k])
            r[k]->setDataSource(testata, QStringLiteral("LRATA%1").arg(k));
        d[k]->setDataSource(testata, QStringLiteral("DRATA%1").arg(k));
        i[k]->setDataSource(testata, QStringLiteral("PRATA%1").arg(k));
        n[k]->setDataSource(testata, QStringLiteral("NRATA%1").arg(k));
        s[k]->setDataSource(testata, QStringLiteral("SRATA%1").arg(k));
    }
    ricaricaPagamenti();
}

// Walks the whole term table and leaves its cursor at the end; with no table the list becomes
// empty.
void TPagamentoPanel::ricaricaPagamenti()
{
    QStringList voci;
    if (m_pagamenti) {
        if (!m_pagamenti->active())
            m_pagamenti->open();
        for (m_pagamenti->first(); !m_pagamenti->eof(); m_pagamenti->next())
            voci << m_pagamenti->fieldByName("DESCRIZION").asString();
    }
    DBPagamento->setItems(voci);
    DBPagamento->refresh();
}

// Balances the plan: with a total of 1000, 300 in row 2 and 200 in row 3, the first row gets 500.
// Nothing limits the result, so it turns negative when the other rows exceed the total. Callers
// make sure that a header is bound.
void TPagamentoPanel::primaRata()
{
    if (m_testata->state() == db::Table::State::Browse)
        m_testata->edit();
    m_testata->fieldByName("PRATA1").setFloat(totale() - AltreRate(*m_testata));
}

void TPagamentoPanel::RecalcRate()
{
    if (!m_testata)
        return;
    // The shared routine always writes TP, so the old mark is saved first and put back afterwards.
    // The leading :: selects that routine; without it the name would mean this method.
    if (m_recalcLasciaTP) {
        const QString tp = m_testata->fieldByName("TP").asString();
        ::RecalcRate(*m_testata, totale());
        if (m_testata->fieldByName("TP").asString() != tp)
            m_testata->fieldByName("TP").setString(tp);
    } else {
        ::RecalcRate(*m_testata, totale());
    }
    abilita();
}

// Rebuilds the automatic plan from the text in the combo, not from PAGAMENTO, so code that writes
// the field first depends on the combo following it. The count is needed before the plan is
// written, to set the boxes and controls of rows 2 to 4; ScriviPianoRate then computes the plan
// again and writes amounts and dates last, over anything rClick may have changed.
void TPagamentoPanel::AutoRate()
{
    if (caricando() || !m_testata)
        return;
    const QString testo = DBPagamento->currentText();
    const int quante = CalcPianoRate(testo, m_testata->fieldByName("DATAFAT").asString(), totale());
    if (m_testata->state() == db::Table::State::Browse)
        m_testata->edit();
    m_testata->fieldByName("TP").setString(MarcaRiba(testo));
    for (int k = 2; k <= 4; ++k) {
        // With two instalments, row 2 is ticked and rows 3 and 4 are unticked. The box is set
        // before rClick, which reads the box and not the field, and rClick is called by hand
        // because setChecked emits no click.
        r[k]->setChecked(quante >= k);
        m_testata->fieldByName(QStringLiteral("LRATA%1").arg(k)).setBoolean(quante >= k);
        rClick(k);
    }
    ScriviPianoRate(*m_testata, testo, totale(), true);
    abilita();
}

// Takes the state from the row's fields. The automatic plan owns dates and amounts, so those are
// locked, while note and paid mark stay open on each used row. i[1] is not touched, being
// read-only in both modes.
void TPagamentoPanel::abilita()
{
    if (!m_testata || !m_testata->active())
        return;
    const bool autom = m_testata->fieldByName("AUTOMATICO").asBoolean();
    d[1]->setEnabled(!autom);
    for (int k = 2; k <= 4; ++k) {
        const bool usata = m_testata->fieldByName(QStringLiteral("LRATA%1").arg(k)).asBoolean();
        r[k]->setEnabled(!autom);
        d[k]->setEnabled(!autom && usata);
        i[k]->setEnabled(!autom && usata);
        n[k]->setEnabled(usata);
        s[k]->setEnabled(usata);
    }
}

void TPagamentoPanel::automaticoClick()
{
    if (caricando() || !m_testata)
        return;
    if (m_testata->fieldByName("AUTOMATICO").asBoolean())
        AutoRate();
    else
        primaRata();
    abilita();
}

void TPagamentoPanel::rClick(int k)
{
    if (caricando() || !m_testata)
        return;
    const bool autom = m_testata->fieldByName("AUTOMATICO").asBoolean();
    const bool usata = r[k]->isChecked();
    d[k]->setEnabled(usata && !autom);
    i[k]->setEnabled(usata && !autom);
    s[k]->setEnabled(usata);
    n[k]->setEnabled(usata);
    // On an automatic plan only the controls change here; the fields belong to ScriviPianoRate,
    // and going on would clear notes and paid marks.
    if (autom)
        return;
    if (m_testata->state() == db::Table::State::Browse)
        m_testata->edit();
    const QPalette::ColorRole ruolo = usata ? QPalette::Base : QPalette::Button;
    for (QWidget *w :
         {static_cast<QWidget *>(d[k]), static_cast<QWidget *>(i[k]), static_cast<QWidget *>(n[k])})
        colore(w, palette().color(ruolo));
    if (usata) {
        // A newly used row starts with the document date as its due date; an unreadable date
        // leaves DRATA as it was.
        const QDate data = LeggiData(m_testata->fieldByName("DATAFAT").asString());
        if (data.isValid())
            m_testata->fieldByName(QStringLiteral("DRATA%1").arg(k)).setDate(data);
    } else {
        // The amount must be cleared before primaRata runs, so that it returns to the first row:
        // 600 and 400 become 1000 when row 2 is unticked.
        m_testata->fieldByName(QStringLiteral("NRATA%1").arg(k)).clear();
        m_testata->fieldByName(QStringLiteral("PRATA%1").arg(k)).clear();
        m_testata->fieldByName(QStringLiteral("DRATA%1").arg(k)).clear();
        m_testata->fieldByName(QStringLiteral("SRATA%1").arg(k)).setBoolean(false);
    }
    primaRata();
}

// primaRata adds up the row's fields, not the texts of the edits, so a typed amount counts only
// once it is in the row.
void TPagamentoPanel::i2Change()
{
    if (caricando() || !m_testata)
        return;
    primaRata();
}

void TPagamentoPanel::DBPagamentoChange()
{
    if (caricando() || !m_testata)
        return;
    if (m_testata->fieldByName("AUTOMATICO").asBoolean()) {
        AutoRate();
        return;
    }
    if (m_testata->state() == db::Table::State::Browse)
        m_testata->edit();
    m_testata->fieldByName("AUTOMATICO").setBoolean(true);
    abilita();
}

void TPagamentoPanel::bpagamentoClick()
{
    QString testo;
    if (!plat::dialogs().input(QStringLiteral("Nuovo Pagamento"), QStringLiteral("Inserisci la voce"), testo))
        return;
    // The trimmed text serves only for this test; the term is stored as it was typed.
    if (SoloVociPiene && testo.trimmed().isEmpty())
        return;
    try {
        if (m_pagamenti) {
            if (!m_pagamenti->active())
                m_pagamenti->open();
            ScriviTabella(*m_pagamenti, [&] {
                m_pagamenti->append();
                m_pagamenti->fieldByName("DESCRIZION").setString(testo);
                m_pagamenti->post();
            });
            m_pagamenti->refresh();
        }
        // The list is reloaded before the new term is put into the header, so the combo already
        // offers it by then.
        ricaricaPagamenti();
        if (m_testata->state() == db::Table::State::Browse)
            m_testata->edit();
        m_testata->fieldByName("PAGAMENTO").setString(testo);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return;
    }
    // Reached only when the writes succeeded; after a database error the plan is left alone.
    DBPagamentoChange();
}

// The boxes automatico, isbanca and isacconti lie outside these three containers and stay visible
// either way, so the user can switch back.
void TPagamentoPanel::mostraAcconto(bool acconto)
{
    pacconto->setVisible(acconto);
    prate->setVisible(!acconto);
    ppagamento->setVisible(!acconto);
}

void TPagamentoPanel::isaccontiClick()
{
    if (caricando() || !m_testata)
        return;
    const bool acconto = isacconti->isChecked();
    mostraAcconto(acconto);
    if (acconto) {
        if (m_testata->state() == db::Table::State::Browse)
            m_testata->edit();
        m_testata->fieldByName("PAGAMENTO").setString(QStringLiteral("Acconto"));
        for (int k = 1; k <= 4; ++k)
            m_testata->fieldByName(QStringLiteral("SRATA%1").arg(k)).setBoolean(false);
        DBPagamentoChange(); // the new term's plan: one instalment of the whole total
    } else {
        // The order matters: RecalcRate reads PAGAMENTO and AUTOMATICO from the row, and
        // DefaultPagamento has to set them first.
        DefaultPagamento();
        RecalcRate();
    }
}

// Resets the term and its marks but computes no amounts or dates; the caller follows with a
// recomputation. An owner without a callback, or a customer without a term, gives "Rimessa
// Diretta", which MarcaRiba leaves unmarked.
void TPagamentoPanel::DefaultPagamento()
{
    if (!m_testata)
        return;
    if (m_testata->state() == db::Table::State::Browse)
        m_testata->edit();
    QString p = PagamentoCliente ? PagamentoCliente() : QString();
    if (p.isEmpty())
        p = QStringLiteral("Rimessa Diretta");
    m_testata->fieldByName("PAGAMENTO").setString(p);
    m_testata->fieldByName("AUTOMATICO").setBoolean(true);
    m_testata->fieldByName("ISBANCA").setBoolean(false);
    m_testata->fieldByName("ISACCONTI").setBoolean(false);
    for (int k = 1; k <= 4; ++k)
        m_testata->fieldByName(QStringLiteral("SRATA%1").arg(k)).setBoolean(false);
}

// Tries the user's locale first, then the plain form with a decimal point: under an Italian locale
// "12,50" is read by the first attempt and "12.50" by the second, both as 12.5. Empty or
// unreadable text gives 0, with no sign of the failure to the caller.
double TPagamentoPanel::importoAcconto() const
{
    bool ok = false;
    const double v = QLocale().toDouble(eacconto->text().trimmed(), &ok);
    if (ok)
        return v;
    return eacconto->text().trimmed().toDouble();
}

void TPagamentoPanel::setAcconto(double importo, const QString &nota, bool banca)
{
    eacconto->setText(importo == 0 ? QStringLiteral("0") : FormatNumero(importo, DecTot, false));
    enoteacconto->setText(nota);
    cbancaacconto->setChecked(banca);
}

// Only the colour changes; the event goes on to the base class, so normal focus handling is kept.
bool TPagamentoPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        colore(static_cast<QWidget *>(watched), kGiallo);
    else if (event->type() == QEvent::FocusOut)
        colore(static_cast<QWidget *>(watched), palette().color(QPalette::Base));
    return QWidget::eventFilter(watched, event);
}
