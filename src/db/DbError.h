#pragma once

#include <QString>
#include <stdexcept>

namespace db {

// Every failure of the engine: bad file, unknown column or tag, value that does not fit.
// The text names the file and what is wrong; the forms show it in the standard error box.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace db
