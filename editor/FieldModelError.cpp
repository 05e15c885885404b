#include "editor/FieldModelError.h"

namespace dossora {

FieldModelError::FieldModelError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{}

} // namespace dossora
