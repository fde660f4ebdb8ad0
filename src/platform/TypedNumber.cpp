#include "TypedNumber.h"

#include "db/NumberText.h"
#include "db/Values.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace plat {

double readTypedNumber(const QString &text, bool *ok)
{
    *ok = false;
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // Dots between groups of three digits are thousands separators: "1.234", "1.234.567,8".
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?$"));
    if (grouped.match(t).hasMatch())
        t.remove(QLatin1Char('.'));
    bool good = false;
    const double v = db::values::toNumber(t, &good);
    if (!good || !std::isfinite(v))
        return 0;
    *ok = true;
    return v;
}

QString notANumberMessage(const QString &text)
{
    return QStringLiteral("Il valore \"%1\" non è un numero: è stato rimesso il valore precedente.")
        .arg(text.trimmed());
}

bool numberFits(double value, int width, int decimals)
{
    char buf[db::numtext::kBufferSize];
    return std::isfinite(value) && db::numtext::formatFixed(value, width, decimals, buf) >= 0;
}

QString tooLargeMessage(const QString &text, const QString &column, int width)
{
    // A column gives up decimals before whole digits: it holds as many nines as it is wide.
    return QStringLiteral("Il valore \"%1\" è troppo grande per \"%2\" (al massimo %3): è stato rimesso il "
                          "valore precedente.")
        .arg(text.trimmed(), column, QString(std::max(1, width), QLatin1Char('9')));
}

} // namespace plat
