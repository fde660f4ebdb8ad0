/*
 * Runs FormShow at each show event and Chiamante, if set, at each hide event; eventFilter offers
 * events to the m_filtri combos until one takes them, otherwise to QWidget.
 */
#include "ListaArticoli.h"

#include "RicercaArticoli.h"

TListaArticoli::TListaArticoli(db::Database *db, QWidget *parent) : QWidget(parent), m_db(db) {}

void TListaArticoli::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TListaArticoli::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (Chiamante)
        Chiamante();
}

bool TListaArticoli::eventFilter(QObject *watched, QEvent *event)
{
    for (QComboBox *combo : m_filtri)
        if (SvuotaComboConBackspace(watched, event, {combo}))
            return true;
    return QWidget::eventFilter(watched, event);
}
