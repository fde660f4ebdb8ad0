/*
 * Shows report pages in a dialog, one at a time, with buttons to move between them. Pages are kept
 * as functions that return an image, so finished images and pages still to be drawn take the same
 * path. showPage() calls the function of the chosen page, and updateControls() then brings the
 * counter and the buttons into line with the page list. A caller that feeds pages one by one ends
 * with complete(), which takes the ellipsis off the counter.
 */
#include "ListPreview.h"
#include "BusyCursor.h"
#include "Tasti.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace plat {

ListPreview::ListPreview(QWidget *parent) : ListPreview(std::vector<QImage>{}, parent)
{
    // The constructor this one delegates to has already written the counter as for a finished
    // list, so it is written again once the flag changes.
    m_complete = false;
    updateControls();
}

ListPreview::ListPreview(std::vector<QImage> pages, QWidget *parent) : QDialog(parent)
{
    // QImage shares its pixels, so returning a copy on each call does not duplicate the page.
    for (QImage &p : pages)
        m_pages.push_back([p = std::move(p)] { return p; });
    setObjectName(QStringLiteral("ListPreview"));
    // The page and its scroll bar fit a small screen too.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() - QSize(20, 40) : QSize(840, 700);
    resize(QSize(840, 700).boundedTo(room));
    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // them.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    m_first = button(QStringLiteral("bfirst"), QStringLiteral("|<"), QStringLiteral("Prima pagina"));
    m_prior = button(QStringLiteral("bprior"), QStringLiteral("<"), QStringLiteral("Pagina precedente"));
    m_next = button(QStringLiteral("bnext"), QStringLiteral(">"), QStringLiteral("Pagina successiva"));
    m_last = button(QStringLiteral("blast"), QStringLiteral(">|"), QStringLiteral("Ultima pagina"));
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("lpagina"));
    bar->addSpacing(12);
    bar->addWidget(m_counter);
    bar->addStretch();
    QPushButton *print = button(QStringLiteral("bprint"), QStringLiteral("Stampa"), QStringLiteral("Stampa"));
    QPushButton *close = button(QStringLiteral("bclose"), QStringLiteral("Chiudi"), QStringLiteral("Chiudi"));

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setWidget(m_image);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll, 1);

    connect(m_first, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(m_prior, &QPushButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(m_last, &QPushButton::clicked, this, [this] { showPage(pageCount()); });
    connect(print, &QPushButton::clicked, this, &ListPreview::printRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    InstallaTasti(this, {close, nullptr, nullptr, {}});
    showPage(1);
}

void ListPreview::showPage(int page)
{
    const int n = pageCount();
    // std::clamp needs a range that is not reversed, so an empty list is handled apart. With 3
    // pages, page 4 gives index 2 and page 0 gives index 0.
    m_current = n == 0 ? 0 : std::clamp(page, 1, n) - 1;
    if (n > 0) {
        // A page is drawn when it is shown: the hourglass until it is on the display.
        const BusyCursor attesa(m_image);
        // Going back to a page calls its function again, so whatever the function refers to must
        // live as long as pages can be shown.
        m_image->setPixmap(QPixmap::fromImage(m_pages[size_t(m_current)]()));
    }
    m_scroll->verticalScrollBar()->setValue(0); // each page is read from its top
    updateControls();
}

void ListPreview::addPage(const QImage &page)
{
    addPage([page] { return page; });
}

void ListPreview::addPage(std::function<QImage()> draw)
{
    m_pages.push_back(std::move(draw));
    // The first page is drawn inside this call, so its function must be ready to run when it is
    // added.
    if (m_pages.size() == 1)
        showPage(1);
    else
        updateControls(); // the page being read stays where it is
}

void ListPreview::complete()
{
    m_complete = true;
    updateControls();
}

void ListPreview::updateControls()
{
    const int n = pageCount();
    // While pages are still coming the count ends with an ellipsis.
    m_counter->setText(QStringLiteral("Pagina %1 di %2%3")
                           .arg(n == 0 ? 0 : m_current + 1)
                           .arg(n)
                           .arg(m_complete ? QString() : QStringLiteral("…")));
    m_first->setEnabled(m_current > 0);
    m_prior->setEnabled(m_current > 0);
    m_next->setEnabled(m_current + 1 < n);
    m_last->setEnabled(m_current + 1 < n);
}

} // namespace plat
