#include "LettereComuni.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace plat {

namespace {

// Distinct letters, so that any of these captions can stand together on one screen (of two
// buttons of one caption seen together, the first holds the letter). None is a
// letter of the main window's own buttons ("&Info", "Usci&ta"), which stay usable beside every
// screen: "Uscita" of a screen is U, the program's exit T.
constexpr std::array<std::pair<const char16_t *, char16_t>, 14> kComuni = {{
    {u"Salva", u'S'},
    {u"Annulla", u'A'},
    {u"Stampa", u'P'},
    {u"Uscita", u'U'},
    {u"Nuovo", u'N'},
    {u"Nuova", u'N'}, // the same button where the thing is feminine
    {u"Modifica", u'M'},
    {u"Elimina", u'E'},
    {u"Cliente", u'C'},
    {u"Fornitore", u'F'},
    {u"Data", u'D'},
    {u"Numero", u'R'},
    {u"Sconto", u'O'},
    {u"Sconto %", u'O'},
}};

} // namespace

QChar LetteraComune(const QString &didascalia)
{
    static const QRegularExpression aggiunta(QStringLiteral(" \\(&[A-Za-z0-9]\\)\\s*$"));
    QString t = didascalia;
    t.remove(aggiunta);
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t = t.simplified();
    if (t.endsWith(QLatin1Char(':')))
        t = t.chopped(1).trimmed();
    for (const auto &[testo, lettera] : kComuni)
        if (t.compare(QString::fromUtf16(testo), Qt::CaseInsensitive) == 0)
            return QChar(lettera);
    return {};
}

} // namespace plat
