#pragma once

// The canvas of a print job: a QPrinter working at a fixed 600 dpi, whatever the device could do,
// because the layouts give their margins and steps in pixels of such a printer.

#include "PainterCanvas.h"

class QPrinter;

namespace plat {

class PrinterCanvas : public PainterCanvas {
  public:
    static constexpr int Dpi = 600;

    // Starts painting on `printer` (already set up by PrintJob). active() is false when the
    // device could not be opened.
    explicit PrinterCanvas(QPrinter &printer);
    ~PrinterCanvas() override;

    bool active() const { return painting(); }
    void newPage() override;
    void finish(); // ends the job
    void abort();  // drops the job

  private:
    QPrinter &m_printer;
};

} // namespace plat
