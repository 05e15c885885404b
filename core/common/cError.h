#pragma once
// Numbered run-time errors and the program's one error report. The text a user
// is shown for a failure is platform::failureText.

#include <QString>

#include <stdexcept>

namespace quendal {

// Numbers of the failures the program raises itself. Database failures all
// carry ErrDatabase with the database's own text.
enum ErrNo : int {
    ErrInvalidCall = 5,
    ErrSubscript = 9,
    ErrTypeMismatch = 13,
    ErrObjectNotSet = 91,
    ErrInvalidNull = 94,
    ErrKeyNotUnique = 457,
    ErrItemNotFound = 3265,
    ErrDatabase = -2147467259,
};

// The standard description of an error number.
QString ErrorDescription(int number);

// A failure with a number; its text is the standard description unless given.
class RunError : public std::runtime_error {
public:
    explicit RunError(int number, const QString &description = QString());
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// The failure's number: a RunError's own, ErrDatabase for database errors.
int errorNumber(const std::exception &e);

// Beeps, then shows prefix + " " + description + ". " + number in an OK box
// without icon under the application title. Never ends the program.
void ReportError(const QString &prefix, int number);
// The same for a caught failure, with its own text and number.
void ReportError(const QString &prefix, const std::exception &e);

} // namespace quendal
