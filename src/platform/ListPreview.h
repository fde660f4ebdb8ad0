#pragma once

// The previewer of the list reports: one page image at a time, with first, previous, next and
// last page buttons, the page counter and a print button. Pages may arrive one by one while the
// report is still being drawn: the page on screen stays and the counter grows. A page may come as
// its image or as the way to draw it, drawn when it is shown.

#include <QDialog>
#include <QImage>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace plat {

class ListPreview : public QDialog {
    Q_OBJECT
  public:
    explicit ListPreview(std::vector<QImage> pages, QWidget *parent = nullptr);
    // A preview whose pages follow with addPage(); complete() when the last one is there.
    explicit ListPreview(QWidget *parent = nullptr);

    void addPage(const QImage &page);
    void addPage(std::function<QImage()> draw);
    void complete();
    bool isComplete() const { return m_complete; }

    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_current + 1; } // 1-based
    void showPage(int page);                          // 1-based, clamped

  signals:
    void printRequested();

  private:
    void updateControls();
    std::vector<std::function<QImage()>> m_pages;
    bool m_complete = true;
    int m_current = 0;
    QLabel *m_image;
    QScrollArea *m_scroll;
    QLabel *m_counter;
    QPushButton *m_first;
    QPushButton *m_prior;
    QPushButton *m_next;
    QPushButton *m_last;
};

} // namespace plat
