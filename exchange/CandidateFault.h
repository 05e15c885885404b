#pragma once
// A candidate's value that a data package cannot carry or this installation cannot
// take, in the clerk's words: which candidate (name and id), which set and which
// field (their captions), and what is wrong. The package file and row behind it go
// into the box's details.

#include "exchange/InfoCaptions.h"
#include "formats/rowset/RowsetValue.h"

#include <QString>
#include <QVariant>

namespace quendal {

struct CandidateFault {
    QString id;
    QString name; // the candidate's name as the package or the database has it
    QString table;
    QString column;
    QString problem; // worded to follow the field's caption: "超过 20 个字符（现有 32 个）"

    // "人员“张三”（编号 …）的“基本信息”中“姓名”超过 20 个字符（现有 32 个）"; the caller
    // adds how it ends ("，不能导入！").
    QString text(const InfoCaptions &captions) const;

    // What is wrong with a value the shared rule refused, in the clerk's words.
    static QString problemOf(rowset::RowsetValue::Fault fault, const rowset::RowsetColumn &column,
                             const QVariant &value);
};

} // namespace quendal
