#include "sales/editor/AperturaDocumento.h"

#include <QCoreApplication>

AperturaDocumento::AperturaDocumento(int &inApertura, db::Table *const &testata, QWidget *editor,
                                     bool eventiPrima)
{
    if (inApertura)
        return;
    m_segno.emplace(inApertura, 1);
    // The hourglass already while the queued events paint the editor: it is not ready yet.
    m_clessidra.emplace(editor);
    for (int i = 0; eventiPrima && i < 3; ++i)
        QCoreApplication::processEvents();
    if (!testata) {
        m_clessidra.reset();
        return;
    }
    m_attiva = true;
}
