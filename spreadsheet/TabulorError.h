#pragma once
#include "spreadsheet/TabulorExport.h"

#include <QString>
#include <stdexcept>

namespace tabulor {

// Raised by every mClass operation that cannot be done; message() is the text for the user.
class TABULOR_EXPORT TabulorError : public std::runtime_error {
public:
    explicit TabulorError(const QString &message);

    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace tabulor
