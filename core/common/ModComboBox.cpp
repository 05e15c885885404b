/*
 * Fills drop-downs from query records and finds entries again by their text. The unit variant only
 * supplies its own query and fields to the general fill, which holds back signals until the
 * entries are complete.
 */
#include "core/common/ModComboBox.h"

#include "core/common/PublicFunction.h"
#include "core/common/cError.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace quendal {

void FillCombo(const QSqlDatabase &conn, const QString &sql, QComboBox *combo, const QStringList &fields)
{
    {
        // Clearing and adding must not look like a choice: the only signal is
        // the selection of the first entry once all are in.
        const QSignalBlocker blocker(combo);
        combo->clear();
        try {
            platform::db::RowSet rs = platform::db::query(conn, sql);
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                QString entry;
                for (const QString &field : fields)
                    entry += u'|' + GetFieldStr(rs.value(field), FieldStrMode::Trimmed);
                // Each field brings a bar in front, so the first character is dropped: "|01|North"
                // becomes "01|North".
                combo->addItem(entry.mid(1));
            }
        } catch (const std::exception &e) {
            combo->setCurrentIndex(-1);
            ReportError(QStringLiteral("FillControl:"), e);
            return;
        }
        // Qt selects entry 0 by itself when an empty combo box gets its first item. Resetting to
        // -1 while signals are blocked makes the later selection a real change, which is
        // signalled.
        combo->setCurrentIndex(-1);
    }
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

void FillUnitCombo(const QSqlDatabase &conn, QComboBox *combo)
{
    FillCombo(conn, kUnitComboSql, combo, {QStringLiteral("DmLevCod"), QStringLiteral("DmCpt")});
}

int GetComboIndex(const QComboBox *combo, const QVariant &value, bool exact)
{
    if (!value.isValid() || value.isNull())
        return -1;
    const QString wanted = trimSpaces(value.toString());
    // Every text contains the empty text, so a blank value would otherwise match the first entry
    // in the inexact search.
    if (combo->count() == 0 || wanted.isEmpty())
        return -1;
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = trimSpaces(combo->itemText(i));
        if (exact ? text == wanted : text.contains(wanted, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

} // namespace quendal
