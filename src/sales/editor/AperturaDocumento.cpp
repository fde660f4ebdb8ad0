#include "sales/editor/AperturaDocumento.h"

#include <QCoreApplication>
#include <QWidget>

AperturaDocumento::AperturaDocumento(int &inApertura, db::Table *const &testata, QWidget *editor,
                                     bool eventiPrima)
{
    if (inApertura)
        return;
    m_segno.emplace(inApertura, 1);
    // The hourglass already while the queued events run: the editor is not ready yet.
    m_clessidra.emplace(editor);
    if (eventiPrima) {
        // The editor is painted once, loaded: not first empty while the queued events run.
        const bool dipinge = editor->updatesEnabled();
        editor->setUpdatesEnabled(false);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        editor->setUpdatesEnabled(dipinge);
    }
    if (!testata) {
        m_clessidra.reset();
        return;
    }
    m_attiva = true;
}
