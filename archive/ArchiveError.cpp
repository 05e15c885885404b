#include "archive/ArchiveError.h"

namespace bundra {

ArchiveError::ArchiveError(int number, const QString &text)
    : std::runtime_error(text.toStdString()), m_number(number), m_text(text)
{}

} // namespace bundra
