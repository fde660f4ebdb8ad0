#include "RicercaArticoli.h"
#include "db/DbError.h"
#include "db/Filter.h"
#include "db/Table.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

void CampiRicercaArticoli(QWidget *parent, int lunghezzaCerca, QLineEdit *&barcode, QLineEdit *&codice,
                          QLineEdit *&cerca)
{
    barcode = new QLineEdit(parent);
    barcode->setObjectName(QStringLiteral("EBarcode"));
    barcode->setMaxLength(15);
    codice = new QLineEdit(parent);
    codice->setObjectName(QStringLiteral("ECodice"));
    codice->setMaxLength(15);
    cerca = new QLineEdit(parent);
    cerca->setObjectName(QStringLiteral("ECerca"));
    cerca->setMaxLength(lunghezzaCerca);
    for (QLineEdit *e : {barcode, codice, cerca})
        plat::FocusHighlight::install(e, plat::FocusHighlight::EditColor);
}

QGroupBox *GruppoOrdinaPer(QWidget *parent, QRadioButton *&codice, QRadioButton *&barcode,
                           QRadioButton *&descrizione)
{
    auto *box = new QGroupBox(QStringLiteral("Ordina per"), parent);
    codice = new QRadioButton(QStringLiteral("Codice"), box);
    codice->setObjectName(QStringLiteral("rCodice"));
    barcode = new QRadioButton(QStringLiteral("Barcode"), box);
    barcode->setObjectName(QStringLiteral("rBarcode"));
    descrizione = new QRadioButton(QStringLiteral("Descrizione"), box);
    descrizione->setObjectName(QStringLiteral("rDescrizione"));
    descrizione->setChecked(true);
    auto *l = new QHBoxLayout(box);
    for (QRadioButton *r : {codice, barcode, descrizione})
        l->addWidget(r);
    return box;
}

QGroupBox *GruppoFiltroCombo(QWidget *parent, QObject *tasti, const QString &titolo, const char *nome,
                             const char *nomeBottone, const QString &suggerimento, QComboBox *&combo,
                             QToolButton *&pulisci)
{
    auto *box = new QGroupBox(titolo, parent);
    combo = new QComboBox(box);
    combo->setObjectName(QLatin1String(nome));
    combo->installEventFilter(tasti);
    pulisci = new QToolButton(box);
    pulisci->setObjectName(QLatin1String(nomeBottone));
    pulisci->setText(QStringLiteral("X"));
    pulisci->setToolTip(suggerimento);
    pulisci->setEnabled(false);
    auto *l = new QHBoxLayout(box);
    l->addWidget(combo, 1);
    l->addWidget(pulisci);
    return box;
}

bool SvuotaComboConBackspace(QObject *watched, QEvent *event, std::initializer_list<QComboBox *> combos)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Backspace)
        return false;
    for (QComboBox *c : combos) {
        if (watched == c) {
            c->setCurrentIndex(-1);
            return true;
        }
    }
    return false;
}

void ApplicaFiltroArticoli(db::Table &t, const db::Filter &f)
{
    try {
        if (f.isEmpty())
            t.clearFilter();
        else
            t.setFilter(f);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}

void OrdinaArticoli(db::Table &t, const QRadioButton *codice, const QRadioButton *barcode)
{
    QString tag = QStringLiteral("DESCRIZION");
    if (codice->isChecked())
        tag = QStringLiteral("CODEDUE");
    else if (barcode->isChecked())
        tag = QStringLiteral("BARCODE");
    try {
        t.setIndexName(tag);
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
}
