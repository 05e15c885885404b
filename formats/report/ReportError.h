#pragma once
// The error every report operation throws: a name the layout lacks, a property a control
// does not have, a picture that cannot be read, a layout table that contradicts itself.

#include <QString>

#include <stdexcept>

namespace report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message);

    // The text for the user.
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace report
