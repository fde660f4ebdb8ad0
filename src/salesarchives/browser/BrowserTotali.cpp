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
    const MembroArchivio &m = m_membro;
    const bool utile = visUtile();
    const MisureColonne &mi = utile && m.totali == PannelliTotali::ConUtile ? m.misureUtile : m.misure;
    const int W = g1->width();
    const int u = qMax(1, (W - mi.margine) / qMax(1, mi.divisore));
    // Each column gets its share of the width, but never less than its caption, its widest usual
    // value and the total under it need in the font in use. Where that is more than the screen
    // has, the shares give way first; then the amounts, down to their caption and usual value (a
    // wider figure or total is shown in a smaller type); the names and the dates keep their room.
    const QFontMetrics fm(g1->font());
    const QFontMetrics fmTitolo(g1->horizontalHeader()->font());
    const QFont fontePannello = fontePannelli();
    const QFontMetrics fmPannello(fontePannello);
    const size_t n = m.colonne.size();
    // Captions and usual values are measured again only in other fonts.
    if (g1->font() != m_fontGriglia || g1->horizontalHeader()->font() != m_fontTitoli ||
        fontePannello != m_fontPannelli || m_minimiFissi.size() != n) {
        m_fontGriglia = g1->font();
        m_fontTitoli = g1->horizontalHeader()->font();
        m_fontPannelli = fontePannello;
        m_cifra = 0;
        for (const QChar c : QStringLiteral("0123456789.,- \u20AC"))
            m_cifra = qMax(m_cifra, fmPannello.horizontalAdvance(c));
        m_minimiFissi.assign(n, 0);
        m_titoli.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const ColonnaArchivio &c = m.colonne[i];
            const QString campione = !c.campione.isEmpty() ? c.campione
                                     : c.importo           ? QStringLiteral("000.000,00")
                                                           : QString();
            m_titoli[i] = fmTitolo.horizontalAdvance(c.titolo) + 14;
            m_minimiFissi[i] = qMax(m_titoli[i], campione.isEmpty() ? 0 : fm.horizontalAdvance(campione) + 12);
        }
    }
    std::vector<int> larghezze(n, 0), minimi(n, 0), ridotti(n, 0);
    int occupato = 0, restanti = 0, minimoResto = 0;
    for (size_t i = 0; i < n; ++i) {
        const ColonnaArchivio &c = m.colonne[i];
        if (c.utile && !utile)
            continue;
        minimi[i] = m_minimiFissi[i];
        ridotti[i] = minimi[i];
        if (const QLabel *p = pannelloDi(c); p && pannelloInUso(p)) {
            // An amount no wider than its characters at their widest needs no measuring to be
            // known to fit.
            const int contorno = 2 * p->margin() + 2 * p->frameWidth() + 2;
            if (int(p->text().size()) * m_cifra + contorno > minimi[i])
                minimi[i] = qMax(minimi[i], fmPannello.horizontalAdvance(p->text()) + contorno);
        }
        if (!c.importo)
            ridotti[i] = minimi[i];
        if (c.resto) {
            ++restanti;
            larghezze[i] = minimi[i];
            minimoResto += ridotti[i];
            continue;
        }
        larghezze[i] = qMax(c.unita * u + c.pixel, minimi[i]);
        occupato += larghezze[i];
    }
    const int bordo = g1->verticalHeader()->width() + g1->verticalScrollBar()->sizeHint().width() +
                      2 * g1->frameWidth() + 8;
    int eccesso = occupato + minimoResto - (W - bordo);
    for (const bool importi : {false, true})
        for (size_t i = 0; i < n && eccesso > 0; ++i) {
            const int limite = importi ? ridotti[i] : minimi[i];
            if (m.colonne[i].resto || larghezze[i] <= limite)
                continue;
            const int via = qMin(eccesso, larghezze[i] - limite);
            larghezze[i] -= via;
            occupato -= via;
            eccesso -= via;
        }
    const int resto = W - bordo - occupato;
    for (size_t i = 0; i < n; ++i) {
        const ColonnaArchivio &c = m.colonne[i];
        if (c.resto && larghezze[i] > 0)
            larghezze[i] = qMax(ridotti[i], resto / qMax(1, restanti));
    }
    // The same widths in the same grid: the columns, the panels and the filters stay as they are;
    // only a total that changed may need another type size.
    if (larghezze == m_ultime && W == m_ultimaLarghezza) {
        for (QLabel *p : {pi, pv, pt, pu})
            if (p && !p->isHidden())
                adattaPannello(p, fontePannello);
        return;
    }
    m_ultime = larghezze;
    m_ultimaLarghezza = W;
    m_posando = true;
    for (size_t i = 0; i < n; ++i) {
        g1->setColumnHidden(int(i), larghezze[i] <= 0);
        if (larghezze[i] > 0)
            g1->setColumnWidth(int(i), larghezze[i]);
    }
    m_posando = false;
    if (CCliente) // the combo takes what the other filters leave
        CCliente->setMinimumWidth(qMin(qMax(200, resto / 2), 260));
    if (ENumFat)
        ENumFat->setFixedWidth(qMax(fm.horizontalAdvance(QStringLiteral("00000")) + 16, 2 * u + 12));
    posaPannelli();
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
    const QFont f = m_cifra > 0 && int(p->text().size()) * m_cifra <= spazio
                        ? fonte
                        : plat::WholeFigureDelegate::fitted(fonte, p->text(), spazio);
    if (p->font() != f)
        p->setFont(f);
}

QFont TFArchivioBrowser::fontePannelli() const
{
    QFont f = PTotali->font();
    f.setBold(true);
    return f;
}
