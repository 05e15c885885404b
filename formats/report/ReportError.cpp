/*
 * Stores the message twice: as UTF-8 for what(), unchanged for message().
 */
#include "formats/report/ReportError.h"

namespace report {

ReportError::ReportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

} // namespace report
