#pragma once

// Entry fields are painted in a light colour while they have the focus and in the window colour
// when it leaves them.

#include <QColor>
#include <QObject>

class QWidget;

namespace plat {

class FocusHighlight : public QObject {
    Q_OBJECT
  public:
    static const QColor EditColor;   // 255,255,128: most forms
    static const QColor CardColor;   // 217,236,255: the cards and the pickers
    static const QColor ConfigColor; // 255,255,225: the configuration

    // Gives `field` the focus colour `color` (replacing an earlier one).
    static void install(QWidget *field, const QColor &color);
    // The same for every data-aware entry control inside `form` (a per-form setting).
    static void installOnChildren(QWidget *form, const QColor &color);
    // The colour a field takes on focus; invalid when none was installed.
    static QColor colorOf(const QWidget *field);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    explicit FocusHighlight(QWidget *field, const QColor &color);
    QColor m_color;
};

} // namespace plat
