#include "sales/editor/AperturaDocumento.h"

#include <QCoreApplication>

AperturaDocumento::AperturaDocumento(int &inApertura, db::Table *const &testata, QWidget *editor,
                                     bool eventiPrima)
{
    if (inApertura)
        return;
    m_segno.emplace(inApertura, 1);
    for (int i = 0; eventiPrima && i < 3; ++i)
        QCoreApplication::processEvents();
    if (!testata)
        return;
    m_clessidra.emplace(editor);
    m_attiva = true;
}
