#pragma once
#include "archive/BundraExport.h"

#include <QString>
#include <stdexcept>

namespace bundra {

// Raised by the archive classes: an index outside a list (number 9, as the
// component's clients know it) or an archive operation that did not complete.
class BUNDRA_EXPORT ArchiveError : public std::runtime_error {
public:
    enum Number { OperationFailed = 1, SubscriptOutOfRange = 9 };

    ArchiveError(int number, const QString &text);

    int number() const { return m_number; }
    QString text() const { return m_text; }

private:
    int m_number;
    QString m_text;
};

} // namespace bundra
