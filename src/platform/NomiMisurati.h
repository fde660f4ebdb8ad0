#pragma once

// A combo as wide as its widest name, as a combo fitted to its names at its first showing is,
// found without laying out every one of thousands of names: their letters' advances summed find
// the widest few, and only those are measured.

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtMath>

#include <algorithm>

namespace plat {

// The width of the widest of `testi` as a combo fitted to them finds it (the ink of each text).
int LarghezzaPiuLarga(const QFontMetrics &fm, const QStringList &testi);

template <class Base>
class NomiMisurati : public Base {
  public:
    using Base::Base;
    QSize sizeHint() const override { return misuraPropria() ? misura() : Base::sizeHint(); }
    QSize minimumSizeHint() const override { return misuraPropria() ? misura() : Base::minimumSizeHint(); }

  protected:
    // False where the combo sizes itself some other way (icons, a least length...).
    virtual bool misuraPropria() const { return true; }
    // The widest name's width; called only with names in the list.
    virtual int larghezzaNomi(const QFontMetrics &fm) const
    {
        QStringList testi;
        testi.reserve(this->count());
        for (int i = 0; i < this->count(); ++i)
            testi << this->itemText(i);
        return LarghezzaPiuLarga(fm, testi);
    }
    void showEvent(QShowEvent *e) override
    {
        if (!m_mostrata) {
            // Fitted to the names it has when first shown, as a combo is.
            m_mostrata = true;
            m_misura = QSize();
            this->updateGeometry();
        }
        Base::showEvent(e);
    }
    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_misura = QSize();
        Base::changeEvent(e);
    }

  private:
    QSize misura() const
    {
        if (m_misura.isValid())
            return m_misura;
        const QFontMetrics fm = this->fontMetrics();
        QSize sh(this->count() == 0 ? 7 * fm.horizontalAdvance(u'x') : larghezzaNomi(fm), 0);
        sh.setHeight(std::max(qCeil(QFontMetricsF(fm).height()), 14) + 2);
        QStyleOptionComboBox opt;
        this->initStyleOption(&opt);
        m_misura = this->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, sh, this);
        return m_misura;
    }
    mutable QSize m_misura;
    bool m_mostrata = false;
};

} // namespace plat
