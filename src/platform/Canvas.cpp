/*
 * Keeps a pen position so that successive lineTo() calls draw connected segments.
 */
#include "Canvas.h"

namespace plat {

Canvas::~Canvas() = default;

void Canvas::moveTo(int x, int y)
{
    m_penX = x;
    m_penY = y;
}

void Canvas::lineTo(int x, int y)
{
    line(m_penX, m_penY, x, y);
    m_penX = x;
    m_penY = y;
}

} // namespace plat
