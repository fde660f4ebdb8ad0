#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the engine: bad file, unknown column or tag, value that does not fit.
// The text names the file and what is wrong; the forms show it in the standard error box.
class DbError : public std::runtime_error {
public:
    // Why a write failed, where the screens say it in their own words. Changed: another program
    // changed the table (DbfFile::changedError); a screen shows its rows again as they are now.
    enum class Cause { Other, DiskFull, ReadOnly, Changed };

    explicit DbError(const QString &message, Cause cause = Cause::Other)
        : std::runtime_error(message.toStdString()), m_message(message), m_cause(cause) {}
    const QString &message() const { return m_message; }
    Cause cause() const { return m_cause; }

private:
    QString m_message;
    Cause m_cause;
};

} // namespace db
