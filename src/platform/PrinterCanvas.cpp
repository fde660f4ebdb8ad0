#include "PrinterCanvas.h"

#include <QPrinter>

namespace plat {

PrinterCanvas::PrinterCanvas(QPrinter &printer) : m_printer(printer)
{
    // Without full-page mode the origin is the top-left corner of the printable area.
    begin(&m_printer, m_printer.pageLayout().paintRectPixels(m_printer.resolution()).size());
}

PrinterCanvas::~PrinterCanvas()
{
    end();
}

void PrinterCanvas::newPage()
{
    if (active()) {
        m_printer.newPage();
        ++m_page;
    }
}

void PrinterCanvas::finish()
{
    end();
}

void PrinterCanvas::abort()
{
    if (active())
        m_printer.abort();
    end();
}

} // namespace plat
