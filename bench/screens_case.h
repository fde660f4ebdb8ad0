#pragma once

// One case of bench_screens: what the owner does (steps by component name, the last one timed),
// the screen that must be painted, what it shows (read in the child) and the same figures
// computed by SQLite over the copy of the tables (in the parent, timed).

#include "screens_driver.h"

#include "platform/DBGrid.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Tasti.h"

#include <QButtonGroup>
#include <QDate>
#include <QKeyEvent>
#include <QString>

#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace bench::screens {

// Figures by name. A name starting with '#' holds a number: the child gives the screen's text
// (Italian digits), the yardstick a plain number; other names are compared as texts.
using Figures = std::vector<std::pair<QString, QString>>;

struct Case {
    QString id;     // its name on the command line
    QString screen; // what the owner sees, printed
    double target = 0.1;
    QString targetText = QStringLiteral("< 100 ms");
    // The second opening in the same session (the steps `back` taken first, then the action again):
    // its wall-clock time, its processor time the same. None when 0.
    double warmTarget = 0.05;
    // The way back to where the action started, for the warm opening: each step waited for until
    // the program is idle. Esc to the screen when empty.
    std::vector<std::function<void(int rep)>> back;
    // The main thread's processor time may take no more than this: the program's own work, which
    // a busy machine lengthens little, so a line that misses only its wall-clock target says the
    // machine was slow, not the program. The wall-clock target when not set.
    double cpuTarget = -1;
    QDate clock = QDate(2024, 12, 20); // the archive's last month; null: the machine's
    // Untimed steps, each waited for until the program is idle; then the timed one.
    std::vector<std::function<void(int rep)>> before;
    std::function<void(int rep)> action;
    QString painted;                                      // the screen that must be painted
    std::function<void(plat::ScriptedDialogs &)> dialogs; // answers for the dialogs it shows
    std::function<Figures()> read;                        // child: what the screen shows
    std::function<Figures(sqlite3 *)> yardstick;          // parent: the same by SQLite
    double fasterThan = 0;    // when set, the screen must be this many times faster than the yardstick
    bool startup = false;     // the timed step is the start of the program itself
    // The start of the real program on an X server of the benchmark's own, timed by the server to
    // the moment the main window has been drawn whole.
    bool onX = false;
    bool changesData = false; // run after the cases that only read
    // The parent's choice handed to the child (a customer, an order), from the copy of the tables.
    std::function<QString(sqlite3 *)> argument;
    // The time is measured to the first paint of `painted` instead of to the idle program.
    bool firstPaint = false;
    // The time must not exceed the reference the child measured itself (the print of the same
    // pages) times this factor; the processor time the reference's processor time likewise.
    double withinReference = 0;
};

// The argument of the case the child runs.
inline QString g_argument;

// --- child side: the owner's actions by component name -------------------------------------

inline QWidget *need(const QString &path)
{
    QWidget *w = findWidget(path);
    if (!w)
        throw std::runtime_error(("no component " + path).toStdString());
    return w;
}

inline void click(const QString &path)
{
    auto *b = qobject_cast<QAbstractButton *>(need(path));
    if (!b)
        throw std::runtime_error(("not a button: " + path).toStdString());
    b->click();
}

inline void chooseIndex(const QString &path, int index)
{
    auto *c = qobject_cast<QComboBox *>(need(path));
    if (!c)
        throw std::runtime_error(("not a combo: " + path).toStdString());
    c->setCurrentIndex(index);
}

inline void chooseText(const QString &path, const QString &text)
{
    auto *c = qobject_cast<QComboBox *>(need(path));
    const int i = c ? c->findText(text) : -1;
    if (i < 0)
        throw std::runtime_error(("no item " + text + " in " + path).toStdString());
    c->setCurrentIndex(i);
}

// The grid's current row moved to the first row whose cell in `column` reads `text`.
inline void chooseRow(const QString &path, int column, const QString &text)
{
    auto *g = qobject_cast<plat::DBGrid *>(need(path));
    if (!g)
        throw std::runtime_error(("not a grid: " + path).toStdString());
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (g->cellText(r, column).trimmed() == text) {
            g->setCurrentIndex(g->model()->index(r, column));
            return;
        }
    throw std::runtime_error(("no row " + text + " in " + path).toStdString());
}

inline std::function<void(int)> clickStep(const QString &path)
{
    return [path](int) { click(path); };
}

// Esc on the screen, as the owner leaves it: what the screen's keys do with it (plat::EscSchermo),
// on the screen or the nearest window around it that has keys.
inline void pressEscape(const QString &path)
{
    // Esc closes the innermost open thing first (a cell being typed, a list): pressed again until
    // the screen is gone, as the owner does.
    for (int volta = 0; volta < 4; ++volta) {
        QWidget *schermo = findWidget(path);
        if (!schermo || !schermo->isVisible())
            return;
        bool preso = false;
        for (QWidget *w = schermo; w && !preso; w = w->parentWidget())
            preso = plat::EscSchermo(w);
        if (!preso)
            throw std::runtime_error(("no keys to leave " + path).toStdString());
        QCoreApplication::processEvents();
    }
    QWidget *schermo = findWidget(path);
    if (schermo && schermo->isVisible())
        throw std::runtime_error(("Esc does not leave " + path).toStdString());
}

// The button `id` of the radio group `group` inside the form at `path`.
inline void chooseRadio(const QString &path, const QString &group, int id)
{
    auto *g = need(path)->findChild<QButtonGroup *>(group);
    if (!g || !g->button(id))
        throw std::runtime_error(("no radio group " + group).toStdString());
    g->button(id)->click();
}

inline QString labelText(const QString &path)
{
    auto *l = qobject_cast<QLabel *>(need(path));
    return l ? l->text() : QString();
}

inline int gridRows(const QString &path)
{
    auto *g = qobject_cast<QAbstractItemView *>(need(path));
    return g && g->model() ? g->model()->rowCount() : -1;
}

// --- comparison ---------------------------------------------------------------------------

// An Italian number as the screen writes it ("1.234,56", "-3", "20.000").
inline double screenNumber(QString t, bool *ok)
{
    t = t.trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QChar(0x20AC)).remove(QLatin1Char(' '));
    return t.toDouble(ok);
}

// The figures that differ, as "name: screen / yardstick"; empty when they all agree.
inline QStringList differences(const Figures &screen, const Figures &yard)
{
    QStringList out;
    for (const auto &[name, want] : yard) {
        const auto it =
            std::find_if(screen.begin(), screen.end(), [&](const auto &f) { return f.first == name; });
        if (it == screen.end()) {
            out << name + QStringLiteral(": not shown");
            continue;
        }
        bool same = it->second == want;
        if (name.startsWith(QLatin1Char('#'))) {
            bool a = false, b = false;
            const double x = screenNumber(it->second, &a), y = want.toDouble(&b);
            same = a && b && std::fabs(x - y) <= 0.005 + 1e-9 * std::fabs(y);
        }
        if (!same)
            out << QStringLiteral("%1: %2 / %3").arg(name, it->second, want);
    }
    return out;
}

// --- parent side: the yardstick's queries ---------------------------------------------------

// The rows of `sql`, each as texts.
inline std::vector<QStringList> rows(sqlite3 *s, const QString &sql)
{
    std::vector<QStringList> out;
    const QByteArray q = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(s, q.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(s) + " in " + q.toStdString());
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList r;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            r << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
        out.push_back(r);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(s));
    return out;
}

// One row of `sql`, its columns named by `names` in the figures.
inline Figures one(sqlite3 *s, const QString &sql, const QStringList &names)
{
    const auto r = rows(s, sql);
    Figures f;
    for (int i = 0; i < names.size(); ++i)
        f.emplace_back(names[i], r.empty() ? QString() : r[0].value(i));
    return f;
}

} // namespace bench::screens
