/*
 * Stores the message as UTF-8 for what() and unchanged for message().
 */
#include "spreadsheet/TabulorError.h"

namespace tabulor {

TabulorError::TabulorError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

} // namespace tabulor
