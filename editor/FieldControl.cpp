#include "editor/FieldControl.h"

namespace dossora {

QString FieldControl::emptyPicture() const
{
    QString picture = mask;
    picture.replace(QLatin1Char('#'), promptChar);
    return picture;
}

QString FieldControl::qtInputMask(const QString &vbMask, QChar promptChar)
{
    static const QString special = QStringLiteral("AaNnXx9D0dH#hBb><!\\[]{};");
    QString out;
    for (const QChar c : vbMask) {
        if (c == QLatin1Char('#')) {
            out += QLatin1Char('0');
        } else {
            if (special.contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QLatin1Char(';') + promptChar;
}

} // namespace dossora
