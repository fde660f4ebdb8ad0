/*
 * Watches one widget through an event filter for as long as the object lives, running one callback
 * on a hide by the program and the other on destruction.
 */
#include "sales/editor/IstanzaEditor.h"

#include <QEvent>
#include <QWidget>

IstanzaEditor::IstanzaEditor(QWidget *editor, std::function<void()> lascia, std::function<void()> nascosto)
    : m_editor(editor), m_lascia(std::move(lascia)), m_nascosto(std::move(nascosto))
{
    m_editor->installEventFilter(this);
}

IstanzaEditor::~IstanzaEditor()
{
    m_editor->removeEventFilter(this);
    m_lascia();
}

bool IstanzaEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::Hide && !event->spontaneous() && m_nascosto)
        m_nascosto();
    // False lets the editor still receive its own hide event.
    return false;
}
