#pragma once
// What a protected sheet locks, and how its password is stored. A sheet protection
// password only asks the office program to refuse edits: the stored hash is easily
// broken and is no security.

#include <QByteArray>
#include <QString>

namespace xlsx {

struct SheetProtection {
    enum class Hash { Legacy, Sha512 };

    QString password; // empty: protected without a password
    bool objects = true;   // drawing objects
    bool scenarios = true;
    Hash hash = Hash::Legacy;
    QByteArray salt; // for Sha512; 16 random bytes when empty
    int spinCount = 100000;
};

// The 16-bit password hash older readers know, as four upper-case hex digits ("83AF").
// It is defined on single-byte characters; others count as "?".
QString legacyPasswordHash(const QString &password);
// The salted, iterated SHA-512 hash of the password, base64 encoded.
QByteArray sha512PasswordHash(const QString &password, const QByteArray &salt, int spinCount);

} // namespace xlsx
