#pragma once

// The yardstick of the print cases: the texts a print recorded drawn straight onto a PDF writer
// at the printer's resolution, page by page; and the pages of a PDF file as pdfinfo counts them.

#include "platform/PainterCanvas.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"

#include <QByteArray>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QString>

#include <vector>

namespace bench {

// Returns the pages drawn.
inline int textsToPdf(const std::vector<plat::RecordedPage> &printed, const QString &file)
{
    QPdfWriter writer(file);
    writer.setResolution(plat::PrintJob::Dpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    int pages = 0;
    for (const plat::RecordedPage &page : printed) {
        if (pages++ > 0)
            writer.newPage();
        for (const plat::RecordedText &t : page.texts) {
            p.setFont(plat::PainterCanvas::qfont(t.font));
            p.drawText(t.x, t.y + t.height, t.text);
        }
    }
    p.end();
    return pages;
}

// -1 when pdfinfo cannot say.
inline int pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(-1);
    for (const QByteArray &l : p.readAllStandardOutput().split('\n'))
        if (l.startsWith("Pages:"))
            return l.mid(6).trimmed().toInt();
    return -1;
}

} // namespace bench
