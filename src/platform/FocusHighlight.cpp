/*
 * Colours an entry field's Base while it has the focus, through an event filter made as a child of
 * that field. install creates the filter or recolours the one already there, so calling it again
 * does not stack filters. The filter's parent is the field it paints, and the field deletes it.
 * colorOf finds the same child by its object name.
 */
#include "FocusHighlight.h"

#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBLookupCombo.h"
#include "DBMemo.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

namespace plat {

const QColor FocusHighlight::EditColor(255, 255, 128);
const QColor FocusHighlight::CardColor(217, 236, 255);
const QColor FocusHighlight::ConfigColor(255, 255, 225);

namespace {

// The widget whose Base colour shows: a combo's line edit, a memo's viewport, or the field itself.
void paintBase(QWidget *field, const QColor &color)
{
    QPalette p = field->palette();
    // An invalid colour stands for lost focus: Base is then taken from the application's palette
    // for this widget, not from a saved value.
    p.setColor(QPalette::Base, color.isValid() ? color : QApplication::palette(field).color(QPalette::Base));
    field->setPalette(p);
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        combo->lineEdit()->setPalette(p);
}

} // namespace

FocusHighlight::FocusHighlight(QWidget *field, const QColor &color) : QObject(field), m_color(color)
{
    setObjectName(QStringLiteral("FocusHighlight"));
}

void FocusHighlight::install(QWidget *field, const QColor &color)
{
    if (!field)
        return;
    if (auto *old = field->findChild<FocusHighlight *>(QStringLiteral("FocusHighlight"),
                                                       Qt::FindDirectChildrenOnly)) {
        old->m_color = color;
        // A field that already has the focus may get no further FocusIn for now, so the new colour
        // is painted at once.
        if (field->hasFocus())
            paintBase(field, color);
        return;
    }
    auto *h = new FocusHighlight(field, color);
    field->installEventFilter(h);
    // Focus events of an editable combo can arrive at its inner line edit, so that is watched too;
    // parent() is the combo in both cases.
    if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(h);
}

void FocusHighlight::installOnChildren(QWidget *form, const QColor &color)
{
    if (!form)
        return;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (qobject_cast<DBEdit *>(w) || qobject_cast<DBMemo *>(w) || qobject_cast<DBComboBox *>(w) ||
            qobject_cast<DBLookupCombo *>(w))
            install(w, color);
    }
}

QColor FocusHighlight::colorOf(const QWidget *field)
{
    if (!field)
        return {};
    auto *h =
        field->findChild<FocusHighlight *>(QStringLiteral("FocusHighlight"), Qt::FindDirectChildrenOnly);
    return h ? h->m_color : QColor();
}

bool FocusHighlight::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto *field = qobject_cast<QWidget *>(parent());
        Q_UNUSED(watched);
        if (field) {
            const bool focused = event->type() == QEvent::FocusIn;
            paintBase(field, focused ? m_color : QColor());
        }
    }
    // Returning false lets the field handle the focus event itself.
    return false;
}

} // namespace plat
