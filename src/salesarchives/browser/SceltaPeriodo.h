#pragma once

// The "Data" filter of the archive lists: the period combo and, shown for "Dal... Al...", the panel
// of its two dates; and what they select, read into a selection.

#include "foundation/shared/Routines.h"
#include "salesarchives/browser/Filtro.h"

#include <QComboBox>
#include <QLineEdit>

#include <functional>

class QLabel;
class QWidget;

// The navy caption of a filter control.
QLabel *didascalia(const QString &text, QWidget *parent);

// Makes the combo `cdata` and the hidden panel `PData` holding "DAL" `dal` and "AL" `al` (their
// text `data` when given); a date typed calls `cambiata`. `stretch`: the dates keep to the left.
void CreaSceltaPeriodo(QWidget *parent, QComboBox *&cdata, QWidget *&PData, QLineEdit *&dal, QLineEdit *&al,
                       const std::function<void()> &cambiata, const QString &data = {}, bool stretch = false);

// The period chosen into `s` (a Selezione or a SelezioneRate): the clock's year and month, the
// bounds when "Dal... Al..." is chosen.
template <class S>
void LeggiPeriodo(S &s, const QComboBox *cdata, const QLineEdit *dal, const QLineEdit *al, const QString &anno,
                  const QString &mese)
{
    s.periodo = Periodo(qMax(0, cdata->currentIndex()));
    s.anno = anno;
    s.mese = mese;
    if (s.periodo == Periodo::DalAl) {
        s.dal = MakeMyData(dal->text());
        s.al = MakeMyData(al->text());
    }
}
