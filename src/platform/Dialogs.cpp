/*
 * Decides which Dialogs object answers the program and converts texts to the form Qt expects.
 * dialogs() looks at g_installed at each call, so setDialogs() takes effect from the next call;
 * with none installed it falls back on a single QtDialogs made when first needed. qtFilter() and
 * displayText() keep no state and can be called at any time.
 */
#include "Dialogs.h"

#include "QtDialogs.h"

namespace plat {

namespace {
Dialogs *g_installed = nullptr;

Dialogs &qtDialogs()
{
    // Never destroyed: it may hold a printer, which must not outlive the application object.
    static QtDialogs *instance = new QtDialogs;
    return *instance;
}
} // namespace

QString kindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Error: return QStringLiteral("error");
    case DialogKind::Information: return QStringLiteral("information");
    case DialogKind::Warning: return QStringLiteral("warning");
    case DialogKind::Confirm: return QStringLiteral("confirm");
    case DialogKind::ConfirmCancel: return QStringLiteral("confirm-cancel");
    case DialogKind::Message: return QStringLiteral("message");
    case DialogKind::SystemYesNo: return QStringLiteral("system-yes-no");
    case DialogKind::Input: return QStringLiteral("input");
    case DialogKind::Password: return QStringLiteral("password");
    case DialogKind::OpenFile: return QStringLiteral("open-file");
    case DialogKind::SaveFile: return QStringLiteral("save-file");
    case DialogKind::Print: return QStringLiteral("print");
    case DialogKind::PrinterSetup: return QStringLiteral("printer-setup");
    }
    return QStringLiteral("?");
}

Dialogs::~Dialogs() = default;

void Dialogs::setPrinterChoice(const QString &printerName, const QString &outputFileName)
{
    // Both names are replaced together: a call without a file name clears the one an earlier
    // choice left.
    m_printerName = printerName;
    m_outputFileName = outputFileName;
}

Dialogs &dialogs()
{
    return g_installed ? *g_installed : qtDialogs();
}

Dialogs *setDialogs(Dialogs *d)
{
    // Handed back so that a caller can install its own dialogs for a while and then restore these.
    Dialogs *previous = g_installed;
    g_installed = d;
    return previous;
}

QString qtFilter(const QString &oldFilter)
{
    const QStringList parts = oldFilter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts go in pairs, description then patterns; a last part without its partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            // "*.Bmp" gives "*.Bmp *.bmp *.BMP", while "*.*" is the same in all three forms and is
            // listed once.
            for (const QString &variant : {t, t.toLower(), t.toUpper()})
                if (!variant.isEmpty() && !patterns.contains(variant))
                    patterns << variant;
        }
        entries << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

QString displayText(const QString &text)
{
    QString t = text;
    // The pairs go first: otherwise the "\r" of each would become a break of its own and "\r\n"
    // would show as two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

} // namespace plat
