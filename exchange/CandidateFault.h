#pragma once
// A candidate's value that a data package cannot carry or this installation cannot
// take, in the clerk's words: which candidate (name and id), which set and which
// field (their captions), and what is wrong. The package file and row behind it go
// into the box's details.

#include "exchange/InfoCaptions.h"
#include "exchange/PackageFolder.h"
#include "formats/rowset/RowsetStreamReader.h"
#include "formats/rowset/RowsetValue.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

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
    // What is wrong with a value written in a package that does not read as its
    // column's declared kind.
    static QString problemOf(rowset::RowsetStreamReader::ValueKind kind, const QString &text);
};

// The refusal of a candidate's value that a reader of one of the package's
// candidate files (`table`'s file, or the candidate list, whose columns are
// A01's) stopped at: it names the candidate of the row (by the row's A0101, else
// by `names`, id -> name), the set and the field; the entry and the reader's own
// words (record, line and column) go into the details. Nothing when the reader
// stopped for another reason or the row holds no candidate's id.
std::optional<PackageRefusal> candidateValueRefusal(const rowset::RowsetStreamReader &reader, const QString &table,
                                                    const QString &entry, const InfoCaptions &captions,
                                                    const QHash<QString, QString> &names = {});

} // namespace quendal
