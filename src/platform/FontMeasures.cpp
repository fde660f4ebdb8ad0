/*
 * Keeps the QFont and metrics of the fonts last used, with the text widths measured in each, so
 * that a repeated request costs only a lookup. of finds or builds the entry for a font, device and
 * resolution; width then answers from that entry's own table and measures only what it lacks.
 */
#include "FontMeasures.h"

#include <QPaintDevice>

#include <algorithm>

namespace plat {

namespace {

constexpr size_t KeptFonts = 8;
constexpr qsizetype KeptWidths = 4096;

} // namespace

QFont FontMeasures::qfont(const CanvasFont &f)
{
    QFont q(f.name);
    q.setPointSize(f.size > 0 ? f.size : 1);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    // Layouts are measured in whole device pixels; hinting would make widths depend on the device.
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

FontMeasures::Measure &FontMeasures::of(const CanvasFont &f, const QPaintDevice *device)
{
    const int dx = device ? device->logicalDpiX() : 96, dy = device ? device->logicalDpiY() : 96;
    auto same = [&](const std::unique_ptr<Measure> &m) {
        return m->device == device && m->dpiX == dx && m->dpiY == dy && m->font == f;
    };
    if (!m_measures.empty() && same(m_measures.back()))
        return *m_measures.back();
    auto found = std::find_if(m_measures.begin(), m_measures.end(), same);
    std::unique_ptr<Measure> m;
    if (found != m_measures.end()) {
        m = std::move(*found);
        m_measures.erase(found);
    } else {
        m = std::make_unique<Measure>();
        m->font = f;
        m->device = device;
        m->dpiX = dx;
        m->dpiY = dy;
        m->qfont = qfont(f);
        m->metrics.emplace(m->qfont, device);
        m->ascent = m->metrics->ascent();
        m->height = m->ascent + m->metrics->descent();
        if (m_measures.size() >= KeptFonts)
            m_measures.erase(m_measures.begin());
    }
    // The newest goes last, so the front is the one dropped when eight are held. Entries are held
    // by pointer: a reference from of survives the vector's shifts, until eight other entries have
    // been asked for since.
    m_measures.push_back(std::move(m));
    return *m_measures.back();
}

int FontMeasures::width(Measure &m, const QString &text)
{
    const auto known = m.widths.constFind(text);
    if (known != m.widths.cend())
        return *known;
    const int w = m.metrics->horizontalAdvance(text);
    // A full table is emptied whole; the width just measured starts the new one.
    if (m.widths.size() >= KeptWidths)
        m.widths.clear();
    m.widths.insert(text, w);
    return w;
}

} // namespace plat
