/*
 * Turns a sheet's password into either of two stored forms: a 16-bit hash in hex folded from
 * single-byte characters, or a base64 SHA-512 digest over salt and UTF-16 text. The two functions
 * are independent and share no state.
 */
#include "formats/xlsx/SheetProtection.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace xlsx {

QString legacyPasswordHash(const QString &password)
{
    // Each character is rotated left within 15 bits by its position, then all are xored.
    quint16 hash = 0;
    const QByteArray bytes = password.toLatin1();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        quint32 value = quint32(quint8(bytes[i])) << (i + 1);
        const quint32 rotated = value >> 15;
        value &= 0x7FFF;
        hash ^= quint16(value | rotated);
    }
    // A lone "a" (0x61) was shifted to 0xC2; the length 1 makes it 0xC3 and the constant 0xCE88,
    // so "CE88" is returned.
    hash ^= quint16(bytes.size());
    hash ^= 0xCE4B;
    return QString::number(hash, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QByteArray sha512PasswordHash(const QString &password, const QByteArray &salt, int spinCount)
{
    QByteArray utf16(reinterpret_cast<const char *>(password.utf16()), password.size() * 2);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (qsizetype i = 0; i + 1 < utf16.size(); i += 2)
            std::swap(utf16[i], utf16[i + 1]);
    }
    QByteArray hash = QCryptographicHash::hash(salt + utf16, QCryptographicHash::Sha512);
    for (int i = 0; i < spinCount; ++i) {
        char counter[4];
        // The round number follows the previous digest as four little-endian bytes on every
        // platform; the salt enters only the first hash.
        qToLittleEndian<quint32>(quint32(i), counter);
        hash = QCryptographicHash::hash(hash + QByteArray(counter, 4), QCryptographicHash::Sha512);
    }
    return hash.toBase64();
}

} // namespace xlsx
