// The totals under an archive's grid: the sums of the rows in view, the columns sized to hold
// them, and each panel laid under its column.
#include "salesarchives/browser/Browser.h"

#include "foundation/printing/Stampa.h"
#include "foundation/shared/Esporta.h"
#include "foundation/shared/FormParts.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/startup/Finestra.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/Dialogs.h"
#include "platform/FocusHighlight.h"
#include "platform/Tasti.h"
#include "platform/WholeFigureDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>

void TFArchivioBrowser::RecalcTable()
{
    if (Caricamento || !TTable.active())
        return;
    TotaliArchivio t;
    try {
        t = SommaInVista(TTable, pi != nullptr);
        if (m_membro.tornaAlPrimo)
            TTable.first();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
    }
    pt->setText(FormatImporto(false, t.totale));
    if (pi) {
        pi->setText(FormatImporto(false, t.imponibile()));
        pv->setText(FormatImporto(false, t.imposta));
    }
    if (m_membro.totali != PannelliTotali::ImponibileIvaTotale)
        pu->setText(FormatImporto(false, t.utile));
    ResizeColumns(); // a column widens for a total longer than it
}

QLabel *TFArchivioBrowser::pannelloDi(const ColonnaArchivio &c) const
{
    if (c.campo == QLatin1String("IMPONIBILE"))
        return pi;
    if (c.campo == QLatin1String("IMPOSTA"))
        return pv;
    if (c.campo == QLatin1String("TOTALE"))
        return pt;
    if (c.campo == QLatin1String("UTILE"))
        return pu;
    return nullptr;
}

void TFArchivioBrowser::ResizeColumns()
{
    // The grid shares its width by the one rule of the lists: names take the room the figures do
    // not need (DBGrid). A total under its column is one more text the column needs; a total or
    // a figure wider than its column is drawn in a smaller type.
    const MembroArchivio &m = m_membro;
    const bool utile = visUtile();
    const QFont fontePannello = fontePannelli();
    if (fontePannello != m_fontPannelli) {
        m_fontPannelli = fontePannello;
        m_larghezzeTotali.clear();
        const QFontMetrics fm(fontePannello);
        m_cifra = 0;
        for (const QChar c : QStringLiteral("0123456789.,- \u20AC"))
            m_cifra = qMax(m_cifra, fm.horizontalAdvance(c));
    }
    m_posando = true;
    for (size_t i = 0; i < m.colonne.size(); ++i) {
        const ColonnaArchivio &c = m.colonne[i];
        g1->setColumnHidden(int(i), c.utile && !utile);
        // The total in the panels' type and, as the least, in the smallest a figure takes.
        int totale = 0, minimo = 0;
        if (const QLabel *p = pannelloDi(c); p && pannelloInUso(p) && !p->text().isEmpty()) {
            const int contorno = 2 * p->margin() + 2 * p->frameWidth() + 2;
            const LarghezzaTotale &misura = larghezzaTotale(p->text());
            totale = misura.pieno + contorno;
            minimo = misura.piccolo + contorno;
        }
        g1->setColumnNeed(int(i), totale, minimo);
    }
    g1->fitColumns();
    m_posando = false;
    std::vector<int> larghezze(m.colonne.size());
    for (size_t i = 0; i < larghezze.size(); ++i)
        larghezze[i] = g1->isColumnHidden(int(i)) ? 0 : g1->columnWidth(int(i));
    // The same widths in the same grid: the panels and the filters stay as they are; only a total
    // that changed may need another type size.
    if (larghezze == m_ultime && g1->width() == m_ultimaLarghezza) {
        for (QLabel *p : {pi, pv, pt, pu})
            if (p && !p->isHidden())
                adattaPannello(p, fontePannello);
        return;
    }
    m_ultime = larghezze;
    m_ultimaLarghezza = g1->width();
    const QFontMetrics fm(g1->font());
    if (CCliente) { // the combo takes half the name's room, within reason
        int nome = 0;
        for (size_t i = 0; i < m.colonne.size(); ++i)
            if (m.colonne[i].resto)
                nome = qMax(nome, larghezze[i]);
        CCliente->setMinimumWidth(qBound(200, nome, 260));
    }
    if (ENumFat)
        ENumFat->setFixedWidth(fm.horizontalAdvance(QStringLiteral("000000")) + 16);
    posaPannelli();
}

const TFArchivioBrowser::LarghezzaTotale &TFArchivioBrowser::larghezzaTotale(const QString &testo)
{
    if (const auto nota = m_larghezzeTotali.constFind(testo); nota != m_larghezzeTotali.cend())
        return *nota;
    if (m_larghezzeTotali.size() >= 1024)
        m_larghezzeTotali.clear();
    QFont piccolo = m_fontPannelli;
    piccolo.setPointSizeF(plat::WholeFigureDelegate::SmallestPoints);
    LarghezzaTotale l;
    l.pieno = QFontMetrics(m_fontPannelli).horizontalAdvance(testo);
    l.piccolo = int(std::ceil(QFontMetricsF(piccolo).horizontalAdvance(testo)));
    l.esatta = QFontMetricsF(m_fontPannelli).horizontalAdvance(testo);
    return *m_larghezzeTotali.insert(testo, l);
}

bool TFArchivioBrowser::pannelloInUso(const QLabel *p) const
{
    // The profit only where the archive has it and the settings show it.
    return p != pu || (m_membro.totali != PannelliTotali::ImponibileIvaTotale && visUtile());
}

void TFArchivioBrowser::posaPannelli()
{
    if (m_posando)
        return;
    // Each panel has the place and the width of its column, wherever the grid is scrolled; one
    // under no column shown is hidden.
    std::vector<QLabel *> posati;
    const QFont fonte = fontePannelli();
    for (size_t i = 0; i < m_membro.colonne.size(); ++i) {
        QLabel *p = pannelloDi(m_membro.colonne[i]);
        if (!p || !pannelloInUso(p) || g1->isColumnHidden(int(i)))
            continue;
        const QPoint da = g1->viewport()->mapTo(this, QPoint(g1->columnViewportPosition(int(i)), 0));
        // Fixed at its column's size: a new total then asks no layout of the bar for room.
        p->setFixedSize(g1->columnWidth(int(i)), PTotali->height() - 4);
        p->move(da.x() - PTotali->x(), 2);
        adattaPannello(p, fonte);
        posati.push_back(p);
    }
    for (QLabel *p : {pi, pv, pt, pu})
        if (p)
            p->setVisible(std::find(posati.begin(), posati.end(), p) != posati.end());
}

void TFArchivioBrowser::adattaPannello(QLabel *p, const QFont &fonte)
{
    // A total wider than its column, which gave way to names and dates, in a smaller type. One no
    // wider than its characters at their widest is known to fit without measuring.
    const int spazio = p->contentsRect().width() - 2 * p->margin();
    const bool entra = (m_cifra > 0 && int(p->text().size()) * m_cifra <= spazio) ||
                       (fonte == m_fontPannelli && fonte.pointSizeF() > 0 &&
                        larghezzaTotale(p->text()).esatta <= spazio);
    const QFont f = entra ? fonte : plat::WholeFigureDelegate::fitted(fonte, p->text(), spazio);
    if (p->font() != f)
        p->setFont(f);
}

QFont TFArchivioBrowser::fontePannelli() const
{
    QFont f = PTotali->font();
    f.setBold(true);
    return f;
}
