#pragma once

// Fonts as a device of some resolution measures them, with the widths of the texts measured in
// each. A list page measures and writes thousands of texts in a handful of fonts, many of them
// again and again (units, rates, prices): each font is made and measured once per drawing.

#include "Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;

namespace plat {

class FontMeasures {
  public:
    struct Measure {
        CanvasFont font;
        const QPaintDevice *device = nullptr;
        int dpiX = 0, dpiY = 0;
        QFont qfont;
        std::optional<QFontMetrics> metrics;
        int ascent = 0, height = 0;
        QHash<QString, int> widths;
    };

    // The font `f` as `device` measures it.
    Measure &of(const CanvasFont &f, const QPaintDevice *device);
    int width(Measure &m, const QString &text);

    // The QFont a canvas font stands for.
    static QFont qfont(const CanvasFont &f);

  private:
    std::vector<std::unique_ptr<Measure>> m_measures; // the fonts last used, newest last
};

} // namespace plat
