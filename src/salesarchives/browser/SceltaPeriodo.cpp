/*
 * Builds the period filter's controls: a combo and a panel of two dates that starts hidden. The
 * combo's items must stay in the order of Periodo, because LeggiPeriodo casts the current index
 * straight to that enum.
 */
#include "salesarchives/browser/SceltaPeriodo.h"

#include "platform/CampoData.h"

#include <QHBoxLayout>
#include <QLabel>

QLabel *didascalia(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    return l;
}

void CreaSceltaPeriodo(QWidget *parent, QComboBox *&cdata, QWidget *&PData, QLineEdit *&dal, QLineEdit *&al,
                       const std::function<void()> &cambiata, const QString &data, bool stretch)
{
    cdata = new QComboBox(parent);
    cdata->setObjectName(QStringLiteral("cdata"));
    cdata->addItems({QStringLiteral("< Qualsiasi >"), QStringLiteral("Anno Corrente"),
                     QStringLiteral("Mese Corrente"), QStringLiteral("Dal... Al...")});
    PData = new QWidget(parent);
    PData->setObjectName(QStringLiteral("PData"));
    auto *date = new QHBoxLayout(PData);
    date->setContentsMargins(0, 0, 0, 0);
    // Has to run before the layout is filled: it sets `dal` and `al`, which the addWidget calls
    // below then place.
    plat::CreaDalAl(PData, dal, al, cambiata, data);
    date->addWidget(didascalia(QStringLiteral("DAL"), PData));
    date->addWidget(dal);
    date->addWidget(didascalia(QStringLiteral("AL"), PData));
    date->addWidget(al);
    if (stretch)
        date->addStretch();
    PData->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    PData->hide();
}
