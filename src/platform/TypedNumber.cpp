#include "TypedNumber.h"

#include "db/Values.h"

#include <QRegularExpression>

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

} // namespace plat
