#include "sales/editor/TotaliTestata.h"

#include "db/DbError.h"
#include "db/Table.h"
#include "platform/Dialogs.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

void TotaliTestata::scrivi(db::Table &testata, const char *colonna, double valore, int decimali)
{
    db::Field f = testata.fieldByName(colonna);
    const db::FieldDef &d = f.def();
    if (d.isNumber()) {
        // The engine keeps a wide value by dropping decimals; a total keeps the cents it shows.
        const int dec = std::clamp(std::min(decimali, d.decimals), 0, 15);
        const QString testo = std::isfinite(valore) ? QString::number(valore, 'f', dec) : QString();
        if (testo.isEmpty() || testo.size() > int(d.width))
            throw db::DbError(
                QStringLiteral("Tabella %1: il totale %2 non entra nella colonna %3 (%4,%5) "
                               "con %6 decimali")
                    .arg(testata.tableName(), testo.isEmpty() ? QStringLiteral("?") : testo, f.name())
                    .arg(d.width)
                    .arg(d.decimals)
                    .arg(dec));
    }
    f.setFloat(valore);
}

void TotaliTestata::nonScritti(const db::DbError &e)
{
    m_errore = e.message();
}

bool TotaliTestata::controlla() const
{
    if (m_errore.isEmpty())
        return true;
    plat::dialogs().error(QStringLiteral("Il documento non è stato salvato: i totali calcolati dalle righe "
                                         "non entrano nell'archivio. Correggere le quantità.\r") +
                          m_errore);
    return false;
}

void CaselleTotali(std::initializer_list<QLineEdit *> caselle)
{
    for (QLineEdit *e : caselle) {
        const int minima = e->minimumWidth();
        QObject::connect(e, &QLineEdit::textChanged, e, [e, minima](const QString &testo) {
            // What the box needs around its text: frame and margins as the style draws them.
            QStyleOptionFrame o;
            o.initFrom(e);
            o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
            const QMargins m = e->textMargins();
            const int testoLargo = e->fontMetrics().horizontalAdvance(testo) + m.left() + m.right() + 8;
            const int serve =
                e->style()
                    ->sizeFromContents(QStyle::CT_LineEdit, &o, QSize(testoLargo, e->height()), e)
                    .width();
            const int larga = std::max(minima, serve);
            if (larga > e->maximumWidth())
                e->setMaximumWidth(larga);
            if (larga != e->minimumWidth())
                e->setMinimumWidth(larga);
        });
    }
}
