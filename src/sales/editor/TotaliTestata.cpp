#include "sales/editor/TotaliTestata.h"

#include "db/DbError.h"
#include "db/NumberText.h"
#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "platform/DBEdit.h"
#include "platform/Dialogs.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>
#include <utility>

void TotaliTestata::scrivi(db::Table &testata, const char *colonna, double valore, int decimali)
{
    ScriviTotaleTestata(testata, colonna, valore, decimali);
}

void TotaliTestata::scritti()
{
    m_errore.clear();
    for (const QPointer<plat::DBEdit> &e : std::exchange(m_mostrate, {}))
        if (e)
            e->showInstead(QString());
}

void TotaliTestata::mostra(db::Table *testata, const char *colonna, const QString &figura)
{
    if (!m_schermo || !testata)
        return;
    for (plat::DBEdit *e : m_schermo->findChildren<plat::DBEdit *>()) {
        if (e->table() != testata || e->fieldName().compare(QLatin1String(colonna), Qt::CaseInsensitive) != 0)
            continue;
        e->showInstead(figura);
        if (!figura.isEmpty() && !m_mostrate.contains(e))
            m_mostrate << e;
    }
}

void TotaliTestata::nonScritti(const db::DbError &e, db::Table *testata,
                               std::initializer_list<const char *> colonne)
{
    m_errore = e.message();
    if (testata)
        for (const char *c : colonne) {
            mostra(testata, c, QString());
            try {
                testata->fieldByName(c).clear();
            } catch (const db::DbError &) {
                // A header not in edit keeps what it shows; the save still stops.
            }
        }
}

void TotaliTestata::nonScritti(const db::DbError &e, db::Table &testata, const std::vector<Figura> &figure)
{
    m_errore = e.message();
    for (const auto &[colonna, figura] : figure) {
        mostra(&testata, colonna, figura);
        try {
            testata.fieldByName(colonna).clear();
        } catch (const db::DbError &) {
            // A header not in edit keeps what it holds; the save still stops.
        }
    }
}

QString TotaliTestata::figuraTotale(double valore, int decimali)
{
    return FormatNumero(valore, decimali);
}

QString TotaliTestata::figuraSemplice(double valore)
{
    return db::numtext::shortest(valore, QLocale().decimalPoint().at(0));
}

bool TotaliTestata::controlla() const
{
    if (const QString motivo = m_verifica ? m_verifica() : QString(); !motivo.isEmpty()) {
        plat::dialogs().error(DocumentoNonSalvato(motivo));
        return false;
    }
    if (m_errore.isEmpty())
        return true;
    plat::dialogs().error(TotaliNonEntrano(m_errore));
    return false;
}

namespace {

// The layout that holds `w` directly, searched from `radice` down.
QLayout *layoutDi(QLayout *radice, QWidget *w)
{
    if (!radice)
        return nullptr;
    if (radice->indexOf(w) >= 0)
        return radice;
    for (int i = 0; i < radice->count(); ++i)
        if (QLayout *l = layoutDi(radice->itemAt(i)->layout(), w))
            return l;
    return nullptr;
}

// Keeps a totals figure whole, in a box or a label of the totals row. It widens into what its
// row has free beyond the minimum widths of what it holds (and gives that back when the form
// narrows); where the row has no room, it may narrow as the others do, and the figure is drawn in
// a smaller type that fits.
class CasellaTotale : public QObject {
  public:
    explicit CasellaTotale(QWidget *w) : QObject(w), m_w(w), m_base(w->font()), m_massima(w->maximumWidth())
    {
        setObjectName(QStringLiteral("CasellaTotale"));
        m_minima = serve(m_base, QStringLiteral("0,00"));
        w->setMinimumWidth(m_minima);
        w->installEventFilter(this);
        // The form too, when the figure stands in a panel of its row.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            p->installEventFilter(this);
            if (!qobject_cast<QHBoxLayout *>(p->layout()))
                break;
        }
        if (auto *e = qobject_cast<QLineEdit *>(w))
            QObject::connect(e, &QLineEdit::textChanged, this, [this] { adattaRiga(); });
    }

    // The keeper of `w`'s figure, if it has one.
    static const CasellaTotale *di(const QWidget *w)
    {
        return w->findChild<CasellaTotale *>(QStringLiteral("CasellaTotale"), Qt::FindDirectChildrenOnly);
    }

    void adatta()
    {
        const int larga = larghezza();
        m_w->setMaximumWidth(std::max(m_massima, larga));
        if (larga != m_w->minimumWidth())
            m_w->setMinimumWidth(larga);
        carattere();
    }

    // A new figure changes every share of its row: each figure of the row fits itself again.
    void adattaRiga()
    {
        QLayout *r = riga();
        if (!r) {
            adatta();
            return;
        }
        std::vector<CasellaTotale *> caselle;
        raccogli(r, caselle);
        if (std::find(caselle.begin(), caselle.end(), this) == caselle.end())
            caselle.push_back(this);
        for (CasellaTotale *c : caselle)
            c->adatta();
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The form or the figure laid out anew: its row may have more or less to spare.
        if (event->type() == QEvent::Resize)
            adatta();
        return QObject::eventFilter(watched, event);
    }

  private:
    QString testo() const
    {
        if (auto *e = qobject_cast<QLineEdit *>(m_w))
            return e->text();
        if (auto *l = qobject_cast<QLabel *>(m_w))
            return l->text();
        return {};
    }

    // The width needed to show `figura` whole in `font`.
    int serve(const QFont &font, const QString &figura) const
    {
        const int largo = QFontMetrics(font).horizontalAdvance(figura);
        if (auto *e = qobject_cast<QLineEdit *>(m_w)) {
            QStyleOptionFrame o;
            o.initFrom(e);
            o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
            const QMargins m = e->textMargins();
            return e->style()
                ->sizeFromContents(QStyle::CT_LineEdit, &o,
                                   QSize(largo + m.left() + m.right() + 8, e->height()), e)
                .width();
        }
        const auto *l = qobject_cast<QLabel *>(m_w);
        const QMargins m = m_w->contentsMargins();
        return largo + m.left() + m.right() + (l ? 2 * l->margin() + std::max(0, l->indent()) : 0) + 2;
    }

    // The row the figure shares: the one that holds it or, when that row fills a panel laid in a
    // row of its own (the margin beside the totals), that outer row.
    QLayout *riga() const
    {
        QWidget *p = m_w->parentWidget();
        QLayout *r = p ? layoutDi(p->layout(), m_w) : nullptr;
        while (r && r == p->layout() && qobject_cast<QHBoxLayout *>(r) && p->parentWidget()) {
            QLayout *fuori = layoutDi(p->parentWidget()->layout(), p);
            if (!qobject_cast<QHBoxLayout *>(fuori))
                break;
            r = fuori;
            p = p->parentWidget();
        }
        return r;
    }

    // The figures of `riga`, those of a panel in it included.
    static void raccogli(QLayout *riga, std::vector<CasellaTotale *> &caselle)
    {
        for (int i = 0; i < riga->count(); ++i) {
            QWidget *w = riga->itemAt(i)->widget();
            if (!w)
                continue;
            if (auto *c = w->findChild<CasellaTotale *>(QStringLiteral("CasellaTotale"),
                                                        Qt::FindDirectChildrenOnly))
                caselle.push_back(c);
            else if (qobject_cast<QHBoxLayout *>(w->layout()))
                raccogli(w->layout(), caselle);
        }
    }

    // Adds up what the pieces of `riga` need with every figure at its smallest (`minimo`) and what
    // the figures ask beyond it (`chieste`); a panel holding figures counts by its own pieces.
    static void misura(QLayout *riga, int &minimo, int &chieste)
    {
        const QMargins margini = riga->contentsMargins();
        minimo += margini.left() + margini.right();
        int pieni = 0;
        for (int i = 0; i < riga->count(); ++i) {
            QLayoutItem *it = riga->itemAt(i);
            if (it->isEmpty())
                continue;
            ++pieni;
            const QWidget *w = it->widget();
            const CasellaTotale *c = w ? di(w) : nullptr;
            if (c) {
                minimo += c->m_minima;
                chieste += std::max(0, c->serve(c->m_base, c->testo()) - c->m_minima);
            } else if (w && qobject_cast<QHBoxLayout *>(w->layout()) &&
                       w->findChild<CasellaTotale *>(QStringLiteral("CasellaTotale"))) {
                misura(w->layout(), minimo, chieste);
            } else {
                minimo += w && w->minimumWidth() > 0 ? w->minimumWidth()
                          : w                        ? w->minimumSizeHint().width()
                                                     : it->minimumSize().width();
            }
        }
        minimo += std::max(0, riga->spacing()) * std::max(0, pieni - 1);
    }

    // The width the figure is given: what it needs, out of what its row has to spare beyond the
    // minimum widths of what it holds when every figure of the row is at its smallest. When the
    // row cannot give every figure what it needs, each gets its share of what there is.
    int larghezza() const
    {
        const int mia = serve(m_base, testo());
        QLayout *r = riga();
        if (!r || !r->geometry().isValid())
            return std::max(m_minima, std::min(mia, m_w->minimumWidth()));
        int minimo = 0;
        int chieste = 0;
        misura(r, minimo, chieste);
        const int libero = std::max(0, r->geometry().width() - minimo);
        const int chiesta = std::max(0, mia - m_minima);
        if (chieste <= libero)
            return m_minima + chiesta;
        return m_minima + int(qint64(libero) * chiesta / chieste);
    }

    // The type the figure fits in at the width it has: its own, or smaller down to 5 points.
    void carattere()
    {
        QFont f = m_base;
        const int largo = m_w->width();
        const QString figura = testo();
        if (largo > 0 && m_base.pointSizeF() > 0)
            for (double punti = m_base.pointSizeF(); punti > 5 && serve(f, figura) > largo;) {
                punti -= 0.5;
                f.setPointSizeF(punti);
            }
        if (f != m_w->font())
            m_w->setFont(f);
    }

    QWidget *m_w;
    QFont m_base;
    int m_minima = 0;
    int m_massima = QWIDGETSIZE_MAX;
};

} // namespace

void CaselleTotali(std::initializer_list<QLineEdit *> caselle)
{
    for (QLineEdit *e : caselle)
        new CasellaTotale(e);
}

void MostraTotale(QLabel *etichetta, const QString &figura)
{
    auto *c =
        etichetta->findChild<CasellaTotale *>(QStringLiteral("CasellaTotale"), Qt::FindDirectChildrenOnly);
    if (!c)
        c = new CasellaTotale(etichetta);
    etichetta->setText(figura);
    c->adatta();
}
