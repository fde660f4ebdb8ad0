#pragma once

// The program's style: the platform's own, but a text with an underlined letter is drawn as it
// was measured. Drawn the usual way, the underlined letter is a run of its own and loses the
// kerning with its neighbour, so the caption comes out a pixel or two wider than the room its
// widget was given and its last letter is clipped ("Telefonc").

#include <QProxyStyle>

namespace plat {

class ProgramStyle : public QProxyStyle {
  public:
    ProgramStyle();
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

// Sets the program's style on the application.
void InstallaStile();

} // namespace plat
