#pragma once

// A row of widgets that wraps onto a further row when the width runs out, so a long tool bar
// stays whole on a narrow screen instead of squeezing its buttons' captions.

#include <QLayout>

#include <vector>

namespace plat {

class FlowLayout : public QLayout {
  public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 4);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

  private:
    int arrange(const QRect &rect, bool apply) const;
    std::vector<QLayoutItem *> m_items;
    int m_spacing;
};

} // namespace plat
