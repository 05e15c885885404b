#pragma once
// The error of the field model: a field item that is not in its collection, a
// duplicate key, or a name from the metadata that the database does not have.
// The editor's entry points catch it and show its text.

#include "editor/DossoraExport.h"

#include <QString>

#include <stdexcept>

namespace dossora {

class DOSSORA_EXPORT FieldModelError : public std::runtime_error {
public:
    explicit FieldModelError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace dossora
