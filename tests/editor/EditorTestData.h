/*
 * Builds the data the editor's tests start from. The add functions for candidates and studies
 * write rows straight into the given database, addItem puts a field's description into a
 * collection, and the box functions return FieldControl values that need no widget. The masks and
 * their empty texts belong together in pairs.
 */
#pragma once
// Candidates, rows, field items and panel controls the editor's tests build.

#include "editor/FieldControl.h"
#include "editor/cFieldItems.h"
#include "platform/Db.h"

#include <QSqlDatabase>
#include <QString>

#include <ostream>

// Failed comparisons show texts, not bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace editortest {

inline const QString kPerson = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000AA01");
inline const QString kOther = QStringLiteral("0A1B2C3D-0000-4000-8000-00000000BB02");

inline void addCandidate(const QSqlDatabase &db, const QString &id, const QString &name, int order = 1)
{
    // The order goes into A0199; candidates added without one share the value 1.
    platform::db::exec(db, QStringLiteral("insert into A01 (A00, A0101, A0199) values (?, ?, ?)"), {id, name, order});
}

inline void addStudy(const QSqlDatabase &db, const QString &id, int number, const QString &start, const QString &school)
{
    platform::db::exec(db, QStringLiteral("insert into A02 (A00, A0299, A0201, A0202) values (?, ?, ?, ?)"),
                       {id, number, start, school});
}

// A field item keyed "<table>_<column>", as the loaders key them.
inline dossora::cFieldItem &addItem(dossora::cFieldItems &items, const QString &table, const QString &column,
                                    const QString &caption, const QString &type, bool mayBeEmpty = true)
{
    // The collection takes ownership, so the returned reference is for adjusting the item in
    // place. Table "A02" and column "A0201" give the key "A02_A0201".
    auto item = std::make_unique<dossora::cFieldItem>();
    item->setTblName(table);
    item->setItemName(column);
    item->setItemDesc(caption);
    item->setFieldType(type);
    item->setIsNUll(mayBeEmpty);
    return items.Add(std::move(item), table + QLatin1Char('_') + column);
}

inline dossora::FieldControl textBox(const QString &name, const QString &text)
{
    dossora::FieldControl c;
    c.name = name;
    c.kind = dossora::FieldControl::Kind::SingleLineText;
    c.text = text;
    return c;
}

inline dossora::FieldControl memoBox(const QString &name, const QString &text)
{
    dossora::FieldControl c = textBox(name, text);
    // A memo differs from a text box in its kind alone.
    c.kind = dossora::FieldControl::Kind::MultiLineText;
    return c;
}

inline dossora::FieldControl maskedBox(const QString &name, const QString &mask, const QString &shown)
{
    dossora::FieldControl c;
    c.name = name;
    c.kind = dossora::FieldControl::Kind::Masked;
    c.mask = mask;
    c.text = shown;
    return c;
}

inline dossora::FieldControl checkBox(const QString &name, Qt::CheckState state)
{
    dossora::FieldControl c;
    c.name = name;
    c.kind = dossora::FieldControl::Kind::CheckBox;
    c.checkState = state;
    return c;
}

inline const QString kDayMask = QStringLiteral("####年##月##日");
inline const QString kMonthMask = QStringLiteral("####年##月");
// The empty texts have one "_" for each "#" of the mask above and keep its literals, so a changed
// mask needs its empty text changed too.
inline const QString kEmptyDay = QStringLiteral("____年__月__日");
inline const QString kEmptyMonth = QStringLiteral("____年__月");

} // namespace editortest
