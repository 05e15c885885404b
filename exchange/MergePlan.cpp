/*
 * Checks a data package against this database and turns it into rows ready to be stored, leaving
 * the storing to the caller. load must come first: it resets the plan, validates folder, target
 * and ids, reads the unit file whole and settles each set's columns. readSets then streams the
 * sets' rows, converts them and hands them to the caller's sink. Steps build on each other: the
 * target and unit levels re-base a candidate's unit, and names gathered from A01 word later
 * refusals. A failed check returns false and leaves its text, title and details in the plan.
 */
#include "exchange/MergePlan.h"

#include "core/common/PublicFunction.h"
#include "core/common/UnitCodes.h"
#include "exchange/CandidateFault.h"
#include "exchange/InfoTableList.h"
#include "exchange/PackageColumns.h"
#include "exchange/PackageFolder.h"
#include "exchange/RowPipe.h"
#include "formats/rowset/RowsetReader.h"
#include "formats/rowset/RowsetStreamReader.h"
#include "formats/rowset/RowsetValue.h"
#include "platform/CandidateId.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace quendal {

namespace {

const QString kPersonsTitle = QStringLiteral("人员信息导入");
const QString kUnitsTitle = QStringLiteral("单位信息导入");
const QString kPhotosTitle = QStringLiteral("人员照片导入");
const QString kUnitFile = QStringLiteral("KDTB76.xml");
const QString kA01 = QStringLiteral("A01");

using ReceivingColumn = MergeSet::Column;
using Affinity = MergeSet::Column::Affinity;
using rowset::RowsetStreamReader;

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Codes compare without regard to case here; they are stored upper-case.
bool isCodeColumn(const QString &name)
{
    return sameName(name, QStringLiteral("DmLevCod")) || sameName(name, QStringLiteral("DmCod")) ||
           sameName(name, QStringLiteral("A0115A"));
}

// The columns of a table of this database, by lower-case name.
QHash<QString, ReceivingColumn> receivingColumns(const QSqlDatabase &db, const QString &table)
{
    // The name is spliced into the statement as a quoted identifier, so quotes inside it are
    // doubled. SQLite answers an unknown table with no rows rather than an error, and planSet
    // reads the resulting empty hash as a missing table.
    QString quoted = table;
    quoted.replace(u'"', QStringLiteral("\"\""));
    auto rs = platform::db::query(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
    QHash<QString, ReceivingColumn> columns;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ReceivingColumn c;
        c.name = rs.text(QStringLiteral("name"));
        const QString type = rs.text(QStringLiteral("type")).toUpper();
        // Matches parts of the declared type, INT first as SQLite does: BIGINT becomes Integer,
        // DOUBLE becomes Real, and VARCHAR(20) matches nothing and keeps the field's default.
        if (type.contains(QLatin1String("INT")))
            c.affinity = Affinity::Integer;
        else if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) ||
                 type.contains(QLatin1String("DOUB")))
            c.affinity = Affinity::Real;
        c.notNull = rs.value(QStringLiteral("notnull")).toInt() != 0;
        c.code = isCodeColumn(c.name);
        columns.insert(c.name.toLower(), c);
    }
    return columns;
}

// A number column's value from the package's text: blank text is no value, text that does not read as a number
// has none.
template <typename Parse>
bool numberFromText(const QVariant &in, QVariant &out, Parse parse)
{
    // Blank text leaves out untouched, so the caller has to reset it beforehand, as convertValue
    // does.
    const QString text = in.toString().trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const auto v = parse(text, &ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

// The package value in the receiving column's kind; false when it has none.
bool convertValue(const QVariant &in, const ReceivingColumn &column, QVariant &out)
{
    // Starting from an invalid variant makes a null or blank number a success without a value.
    // Whether the column may go without one is not decided here; checkSetRows tests notNull after
    // the conversion.
    out = QVariant();
    if (!in.isValid() || in.isNull())
        return true;
    const int type = in.typeId();
    if (type == QMetaType::QByteArray)
        return false;
    switch (column.affinity) {
    case Affinity::Integer: {
        if (type == QMetaType::Bool) {
            out = qlonglong(in.toBool() ? 1 : 0);
            return true;
        }
        if (type == QMetaType::Double) {
            // A double fits an integer column only when the round trip through qlonglong changes
            // nothing: 3.0 is stored as 3, 3.5 is refused.
            const double d = in.toDouble();
            if (d != double(qlonglong(d)))
                return false;
            out = qlonglong(d);
            return true;
        }
        if (type == QMetaType::QDateTime)
            return false;
        // Other types, integers included, go through their text: "007" gives 7, while "3.5" or
        // "12a" does not parse and is refused.
        return numberFromText(in, out, [](const QString &text, bool *ok) { return text.toLongLong(ok); });
    }
    case Affinity::Real: {
        if (type == QMetaType::Bool) {
            out = in.toBool() ? 1.0 : 0.0;
            return true;
        }
        if (type == QMetaType::QDateTime)
            return false;
        return numberFromText(in, out, [](const QString &text, bool *ok) { return text.toDouble(ok); });
    }
    case Affinity::Text: break;
    }
    // A text column keeps the date and drops the time of day. A bool becomes "1" or "0" instead of
    // Qt's "true" or "false".
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = in.toDateTime();
        if (!dt.isValid())
            return false;
        out = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    } else if (type == QMetaType::Bool) {
        out = QStringLiteral("%1").arg(in.toBool() ? 1 : 0);
    } else if (type == QMetaType::Double) {
        // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 is written
        // as 0.3, not 0.30000000000000004.
        out = QString::number(in.toDouble(), 'g', 15);
    } else {
        out = in.toString();
    }
    if (column.code)
        out = trimSpaces(out.toString()).toUpper();
    return true;
}

// The streamed value in the receiving column's kind; false when it has none. The
// common kinds go straight from the text as written, the others through the typed value.
bool convertStreamed(const RowsetStreamReader &reader, int at, const ReceivingColumn &column, QVariant &out)
{
    using Kind = RowsetStreamReader::ValueKind;
    if (reader.isNull(at)) {
        out = QVariant();
        return true;
    }
    const Kind kind = reader.valueKind(at);
    if (kind == Kind::Text) {
        const QString &text = reader.text(at);
        bool ok = true;
        switch (column.affinity) {
        case Affinity::Integer: {
            const QStringView number = QStringView(text).trimmed();
            out = number.isEmpty() ? QVariant() : QVariant(number.toLongLong(&ok));
            return ok;
        }
        case Affinity::Real: {
            const QStringView number = QStringView(text).trimmed();
            out = number.isEmpty() ? QVariant() : QVariant(number.toDouble(&ok));
            return ok;
        }
        case Affinity::Text: out = column.code ? trimSpaces(text).toUpper() : text; return true;
        }
    }
    if (kind == Kind::Integer && column.affinity == Affinity::Integer) {
        out = reader.integer(at);
        return true;
    }
    // This path needs no code normalisation, since a decimal number carries neither blanks nor
    // letters.
    if (kind == Kind::Integer && column.affinity == Affinity::Text) {
        out = QString::number(reader.integer(at));
        return true;
    }
    if (kind == Kind::DateTime && column.affinity == Affinity::Text) {
        // The reader has checked the form: the date is the first ten characters.
        out = QStringView(reader.text(at)).trimmed().left(10).toString();
        return true;
    }
    // Whatever has no shortcut above, for instance an integer for a Real column, is converted from
    // the typed value. A change to the rules in convertValue has to be repeated in the shortcuts,
    // or the unit file and the sets would accept different values.
    return convertValue(reader.value(at), column, out);
}

// A value as text, for ids and keys.
QString textOf(const RowsetStreamReader &reader, int at)
{
    return reader.valueKind(at) == RowsetStreamReader::ValueKind::Text ? reader.text(at) : reader.value(at).toString();
}

QString shown(const QVariant &value)
{
    // Package values can be of any length, so messages quote at most 40 characters: a text of 41
    // shows its first 40 and an ellipsis.
    const QString text = value.toString();
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

// A refusal as one text, for the details under another sentence.
QString joined(const PackageRefusal &why) { return why.details.isEmpty() ? why.text : why.text + u'\n' + why.details; }

QString openFailText(const QString &file, bool unitOperation)
{
    if (unitOperation)
        return QStringLiteral("上报文件 KDTB76.xml 无法打开，请确认是否为合法的数据文件或该文件已被破坏");
    return QStringLiteral("上报文件”%1“无法打开，请确认是否为合法的数据文件或该文件已被破坏").arg(file);
}

QString missingFileText(const QString &file, bool unitOperation)
{
    if (unitOperation)
        return QStringLiteral("系统需要的人员信息文件 KDTB76.xml.xml 不存在,无法导入!");
    return QStringLiteral("系统需要的人员信息文件“%1”不存在,无法导入!").arg(file);
}

// The candidates' own rows carry every other set's rows: A01 comes first, listed or not.
void listA01First(InfoTableList &list)
{
    for (const InfoTableEntry &entry : list) {
        if (sameName(entry.TblName, kA01))
            return;
    }
    // The added entry has no caption and counts as one row per candidate. Being in the list, it
    // makes checkFilesPresent demand A01.xml even when S_InfoTable does not name the set.
    list.prepend({kA01, QString(), 0});
}

// Why a package file's columns cannot fill the receiving table: the first column the table lacks or the file
// names twice; empty when every column has its place.
QString columnRefusal(const QStringList &names, const QHash<QString, ReceivingColumn> &receiving, const QString &file,
                      const QString &table)
{
    // Names are compared in lower case, so A00 and a00 in one file count as a repeat. Repeats must
    // be caught here because mapUnitColumns and planSet give every name a slot of its own and
    // would list the same receiving column twice.
    QSet<QString> seen;
    for (const QString &name : names) {
        const QString key = name.toLower();
        if (!receiving.contains(key))
            return QStringLiteral("上报文件“%1”中的列“%2”在本系统的表 %3 中不存在，不能导入！").arg(file, name, table);
        if (seen.contains(key))
            return QStringLiteral("上报文件“%1”中的列“%2”出现了两次，不能导入！").arg(file, name);
        seen.insert(key);
    }
    return {};
}

} // namespace

bool isLevelCode(const QString &code)
{
    // The anchored pattern must cover the whole string: one to five groups of three, so 3 to 15
    // characters. 001002 passes, 0010 fails for its length, and 00a fails because lower case is
    // not accepted; callers upper-case first.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("(?:[0-9A-Z]{3}){1,5}")));
    return form.match(code).hasMatch();
}

bool MergePlan::refuse(const QString &text, const QString &title, const QString &details)
{
    // Stores the message and returns false, so that a check can end in a single return statement.
    // An empty text, as load and checkFolder sometimes pass, still stops the merge but leaves no
    // sentence to show.
    m_refusal = text;
    m_refusalTitle = title;
    m_refusalDetails = details;
    return false;
}

// How the unit file's columns fill the unit table.
struct MergePlan::UnitColumns {
    QHash<QString, ReceivingColumn> receiving;
    // Runs parallel to m_units.columns: one index gives both the receiving column and its source
    // in the file. codeAt and levelAt index that pair, whereas packageCode and packageLevel index
    // the file's own row.
    QVector<int> from; // package column per receiving column, -1 for one we fill
    int codeAt = -1;   // receiving column of DmCod
    int levelAt = -1;  // receiving column of DmLevCod
    int packageCode = -1;
    int packageLevel = -1;
};

bool MergePlan::load(const QSqlDatabase &db, const QString &folder, const QStringList &ids, const QString &target,
                     int parts, const QString &packageName)
{
    *this = MergePlan();
    // Set after the reset, which would wipe it; whatever an earlier load left in this object is
    // gone by now.
    m_packageName = packageName;
    const bool persons = parts & Persons;
    const QString title = persons ? kPersonsTitle : (parts & Units) ? kUnitsTitle : kPhotosTitle;

    InfoTableList list;
    if (persons) {
        // GetInfoTableList has already told the user why it failed, hence a refusal without text.
        if (!GetInfoTableList(db, list))
            return refuse({}, {});
        listA01First(list);
    }

    const PackageFolder package(folder, packageName);
    if (!checkFolder(package, title) || !takeTargetAndIds(target, ids, parts, title))
        return false;
    try {
        if (!checkFilesPresent(package, list, parts))
            return false;
        // Candidates need the unit file even when units are not merged, since A0115A is re-based
        // through the levels collected from it.
        if ((parts & (Persons | Units)) && !planUnits(db, package, parts))
            return false;
        // Captions have to be there before planSets, because refuseRead words its refusals with
        // them.
        if (persons)
            m_captions = InfoCaptions::load(db);
        if (persons && !planSets(db, package, list))
            return false;
    } catch (const platform::db::DbError &e) {
        // Checking reads the database only: the sentence says why, the driver's words go to the details.
        const platform::FailureMessage message = platform::failureMessage(e);
        return refuse(message.text, title, message.details);
    }
    return !(parts & Photos) || planPhotos(package);
}

bool MergePlan::checkFolder(const PackageFolder &package, const QString &title)
{
    if (!package.hasFiles())
        return refuse({}, {});
    if (!package.ambiguousNames().isEmpty())
        return refuse(QStringLiteral("数据包中的文件 %1 的名称只有大小写不同，无法确定使用哪一个，不能导入！")
                          .arg(package.ambiguousNames().join(QStringLiteral("、"))),
                      title);
    return true;
}

bool MergePlan::takeTargetAndIds(const QString &target, const QStringList &ids, int parts, const QString &title)
{
    // For photos alone the target is stored but not checked, as nothing is re-based then.
    m_target = trimSpaces(target).toUpper();
    if ((parts & (Persons | Units)) && !isLevelCode(m_target))
        return refuse(QStringLiteral("接收单位的编码“%1”不合法，不能导入！").arg(target), title);

    QSet<QString> seenIds;
    for (const QString &given : ids) {
        const QString id = trimSpaces(given).toUpper();
        if (!platform::isCandidateId(id))
            return refuse(QStringLiteral("选中的人员编号“%1”不合法，不能导入！").arg(shown(given)), title);
        // Ids that are equal after trimming and upper-casing count once, in the order of their
        // first occurrence, so a doubled selection cannot plan the same photo twice.
        if (!seenIds.contains(id)) {
            seenIds.insert(id);
            m_ids << id;
        }
    }
    return true;
}

bool MergePlan::checkFilesPresent(const PackageFolder &package, const InfoTableList &list, int parts)
{
    // Every file the merge needs is there before any is read.
    if (parts & Persons) {
        // The list ends with the unit table, so this loop covers KDTB76.xml too; the branch below
        // serves a merge of units without candidates.
        for (const InfoTableEntry &entry : list) {
            const QString file = entry.TblName + QStringLiteral(".xml");
            if (!package.hasEntry(file))
                return refuse(missingFileText(file, false), kPersonsTitle);
        }
    } else if ((parts & Units) && !package.hasEntry(kUnitFile)) {
        return refuse(missingFileText(kUnitFile, true), kUnitsTitle);
    }
    return true;
}

bool MergePlan::planUnits(const QSqlDatabase &db, const PackageFolder &package, int parts)
{
    // The units: read once, for the candidates' units and the unit merge alike.
    const bool persons = parts & Persons;
    const QString unitTitle = persons ? kPersonsTitle : kUnitsTitle;
    rowset::RowsetReader reader;
    PackageRefusal why;
    if (!package.readRowset(kUnitFile, reader, &why))
        return refuse(openFailText(kUnitFile, !persons), unitTitle, joined(why));
    m_units.table = InfoTableEntry::UnitTableName;
    UnitColumns columns;
    columns.receiving = receivingColumns(db, m_units.table);
    if (!mapUnitColumns(reader, columns, unitTitle))
        return false;

    QSet<QString> levels;
    const auto &rows = reader.rows();
    m_noUnits = rows.isEmpty();
    for (int r = 0; r < rows.size(); ++r) {
        if (!planUnitRow(rows[r], r, columns, levels, parts, unitTitle))
            return false;
    }
    // An empty unit file is accepted when the target is 001 or when units are not being merged.
    if ((parts & Units) && m_noUnits && m_target != QLatin1String("001"))
        return refuse(
            QStringLiteral("上报文件 KDTB76.xml 中没有任何单位，不能把数据导入到单位 %1 之下！").arg(m_target),
            kUnitsTitle);
    return true;
}

bool MergePlan::mapUnitColumns(const rowset::RowsetReader &reader, UnitColumns &columns, const QString &title)
{
    const QStringList names = reader.columnNames();
    const QString refusal = columnRefusal(names, columns.receiving, kUnitFile, m_units.table);
    if (!refusal.isEmpty())
        return refuse(refusal, title);
    for (int i = 0; i < names.size(); ++i) {
        m_units.columns << columns.receiving.value(names[i].toLower()).name;
        columns.from << i;
    }
    // A file without the code columns still gets them: the merge fills them from the re-based level code.
    for (const QString &needed : {QStringLiteral("DmCod"), QStringLiteral("DmLevCod")}) {
        if (!names.contains(needed, Qt::CaseInsensitive)) {
            ReceivingColumn fallback;
            fallback.name = needed;
            // If the receiving table lacks the column as well, the bare name stands in. Either way
            // codeAt and levelAt are found below, and planUnitRow indexes with them unchecked.
            m_units.columns << columns.receiving.value(needed.toLower(), fallback).name;
            columns.from << -1;
        }
    }
    for (int c = 0; c < m_units.columns.size(); ++c) {
        if (sameName(m_units.columns[c], QStringLiteral("DmCod")))
            columns.codeAt = c;
        else if (sameName(m_units.columns[c], QStringLiteral("DmLevCod")))
            columns.levelAt = c;
    }
    // A negative index for an absent column is tolerated, because QVector::value then yields an
    // invalid variant. A missing DmLevCod reads as an empty level, which refuses the first row; a
    // missing DmCod only keeps the units out of m_unitLevels.
    columns.packageLevel = reader.indexOf(QStringLiteral("DmLevCod"));
    columns.packageCode = reader.indexOf(QStringLiteral("DmCod"));
    return true;
}

bool MergePlan::planUnitRow(const QVector<QVariant> &row, int r, const UnitColumns &columns, QSet<QString> &levels,
                            int parts, const QString &title)
{
    const QString level = trimSpaces(row.value(columns.packageLevel).toString()).toUpper();
    if (!isLevelCode(level))
        return refuse(QStringLiteral("上报文件“%1”第 %2 行的单位级码“%3”不合法（应为不超过15位、"
                                     "每3位一级的数字或大写字母），不能导入！")
                          .arg(kUnitFile)
                          .arg(r + 1)
                          .arg(shown(level)),
                      title);
    if (levels.contains(level))
        return refuse(
            QStringLiteral("上报文件“%1”第 %2 行的单位级码 %3 重复，不能导入！").arg(kUnitFile).arg(r + 1).arg(level),
            title);
    levels.insert(level);
    const QString code = trimSpaces(row.value(columns.packageCode).toString()).toUpper();
    // A repeated DmCod keeps the level of its first row. The entry is made before the length
    // check, because candidates are re-based from it even when the unit row itself is dropped.
    if (!code.isEmpty() && !m_unitLevels.contains(code))
        m_unitLevels.insert(code, level);

    const QString rebased = rebasedLevelCode(m_target, level);
    if (rebased.size() > kUnitCodeLength) {
        if (!(parts & Units))
            return true; // only the candidates' own units matter then, checked with them
        return refuse(QStringLiteral("上报文件“%1”第 %2 行的单位（级码 %3）放到接收单位 %4 之下后编码"
                                     "超过15位，不能导入！")
                          .arg(kUnitFile)
                          .arg(r + 1)
                          .arg(level, m_target),
                      kUnitsTitle);
    }
    QVector<QVariant> values(m_units.columns.size());
    for (int c = 0; c < m_units.columns.size(); ++c) {
        // Both code columns stay unset here and are filled after the loop from the re-based level,
        // so the package's own codes are not carried over. The loop runs before the test for 001,
        // which means that an unstorable value in the sender's root row still refuses the package.
        if (c == columns.codeAt || c == columns.levelAt || columns.from[c] < 0)
            continue;
        const ReceivingColumn column = columns.receiving.value(m_units.columns[c].toLower());
        if (!convertValue(row.value(columns.from[c]), column, values[c]))
            return refuse(QStringLiteral("上报文件“%1”第 %2 行列“%3”的值“%4”不能存入本系统的表 %5，"
                                         "不能导入！")
                              .arg(kUnitFile)
                              .arg(r + 1)
                              .arg(column.name, shown(row.value(columns.from[c])), m_units.table),
                          title);
    }
    // This installation's own unit stays as it is: the sender's root never lands on it.
    if (rebased == QLatin1String("001"))
        return true;
    values[columns.levelAt] = rebased;
    values[columns.codeAt] = unitCodeOf(rebased);
    // Rows and m_unitCodes grow together, so one index describes the same unit in both.
    m_units.rows << values;
    m_unitCodes << unitCodeOf(rebased);
    return true;
}

bool MergePlan::planSets(const QSqlDatabase &db, const PackageFolder &package, const InfoTableList &list)
{
    for (const InfoTableEntry &entry : list) {
        // planUnits has handled this table already; its rows are held in m_units and not in
        // m_sets.
        if (entry.isUnitTable())
            continue;
        const QString file = entry.TblName + QStringLiteral(".xml");
        MergeSet set;
        set.entry = package.entryText(file);
        if (!planSet(db, entry.TblName, file, package.entryPath(file), entry.MultiRow, set))
            return false;
        // A01 goes to the front whatever the order of table names: readSets follows this order,
        // and checkSetRows collects in m_names from A01 what the refusals of later sets quote.
        if (set.isA01)
            m_sets.prepend(set);
        else
            m_sets << set;
    }
    return true;
}

bool MergePlan::planPhotos(const PackageFolder &package)
{
    for (const QString &id : std::as_const(m_ids)) {
        const QString path = package.entryPath(id + QStringLiteral(".jpg"));
        // An empty path skips the candidate without a refusal, so m_photos can be shorter than
        // m_ids.
        if (path.isEmpty())
            continue;
        const qint64 size = QFileInfo(path).size();
        if (size > MaxPhotoBytes)
            return refuse(QStringLiteral("上报文件中的照片 %1.jpg 有 %2 字节，超过了允许的 %3 字节，不能导入！")
                              .arg(id)
                              .arg(size)
                              .arg(MaxPhotoBytes),
                          kPhotosTitle);
        m_photos.append({id, path});
    }
    return true;
}

bool MergePlan::refuseRead(const MergeSet &set, const rowset::RowsetStreamReader &reader)
{
    // A refusal naming the candidate and the field is preferred. When the error cannot be tied to
    // one, the whole file is reported as unopenable and the reader's own words go into the
    // details. During planning m_names is still empty, since only checkSetRows fills it.
    if (const auto candidate = candidateValueRefusal(reader, set.table, set.entry, m_captions, m_names))
        return refuse(candidate->text, kPersonsTitle, candidate->details);
    return refuse(openFailText(set.file, false), kPersonsTitle,
                  PackageFolder::damagedEntry(set.entry, reader.errorString()).details);
}

bool MergePlan::planSet(const QSqlDatabase &db, const QString &table, const QString &file, const QString &path,
                        bool multiRow, MergeSet &set)
{
    set.table = table;
    set.file = file;
    set.path = path;
    set.isA01 = sameName(table, kA01);

    // The schema names the columns; a schema that declares none leaves them to the rows.
    QFile device(path);
    RowsetStreamReader reader;
    PackageRefusal why;
    if (!PackageFolder::openRowset(path, set.entry, device, reader, &why))
        return refuse(openFailText(file, false), kPersonsTitle, joined(why));
    if (reader.columnCount() == 0) {
        // The rows are read to the end because a later one may bring a column the earlier ones
        // lacked. checkSetRows relies on this list being complete and refuses a file that shows
        // more columns.
        while (reader.next()) {}
        if (reader.hasError())
            return refuseRead(set, reader);
    }
    set.packageColumns = reader.columnNames();

    const auto receiving = receivingColumns(db, table);
    if (receiving.isEmpty())
        return refuse(QStringLiteral("本系统没有信息集 %1 的表，不能导入！").arg(table), kPersonsTitle);
    const PackageColumns declared = PackageColumns::forSet(db, table);

    const QStringList &names = set.packageColumns;
    if (const QString refusal = columnRefusal(names, receiving, file, table); !refusal.isEmpty())
        return refuse(refusal, kPersonsTitle);
    // Slots start out in file order, so slot i is filled from package column i; only the A0199
    // slot appended further down has no source and carries -1.
    for (int i = 0; i < names.size(); ++i) {
        ReceivingColumn column = receiving.value(names[i].toLower());
        column.from = i;
        column.declared = declared.column(column.name);
        set.fill << column;
    }
    set.idAt = reader.indexOf(QStringLiteral("A00"));
    if (set.isA01)
        set.nameAt = reader.indexOf(QStringLiteral("A0101"));
    if (set.idAt < 0)
        return refuse(QStringLiteral("上报文件“%1”中没有人员编号列 A00，不能导入！").arg(file), kPersonsTitle);
    const QString numberName = table + QStringLiteral("99");
    const int numberAt = multiRow ? reader.indexOf(numberName) : -1;
    if (multiRow && numberAt < 0)
        return refuse(QStringLiteral("上报文件“%1”中没有记录序号列 %2，不能导入！").arg(file, numberName),
                      kPersonsTitle);
    // Every candidate gets a new order number, whether the sender gave one or not.
    if (set.isA01 && !names.contains(QStringLiteral("A0199"), Qt::CaseInsensitive) &&
        receiving.contains(QStringLiteral("a0199"))) {
        ReceivingColumn column = receiving.value(QStringLiteral("a0199"));
        column.from = -1;
        set.fill << column;
    }
    for (int c = 0; c < set.fill.size(); ++c) {
        set.columns << set.fill[c].name;
        if (sameName(set.fill[c].name, QStringLiteral("A0199")))
            set.orderColumn = c;
        if (sameName(set.fill[c].name, QStringLiteral("A0115A")))
            set.unitAt = c;
        // The test on numberAt keeps a single-row set, where it is -1, from matching the appended
        // A0199 slot, whose source is -1 as well.
        if (numberAt >= 0 && set.fill[c].from == numberAt)
            set.numberColumn = c;
    }
    return true;
}

bool MergePlan::readSets(const SetStart &beginSet, const RowSink &row)
{
    // Stops at the first refused set. Sets before it have already gone to the sink, and undoing
    // them is up to the caller.
    for (const MergeSet &set : std::as_const(m_sets)) {
        if (!readSet(set, beginSet, row))
            return false;
    }
    return true;
}

bool MergePlan::readSet(const MergeSet &set, const SetStart &beginSet, const RowSink &sink)
{
    if (beginSet)
        beginSet(set);
    // Reading and checking run beside the writing; the refusal, if any, is known
    // once the reader is done, before the caller can commit.
    return pipeRows([&](RowPipe &pipe) { return checkSetRows(set, pipe); },
                    [&](QVector<QVariant> &values) { sink(set, values); });
}

bool MergePlan::checkSetRows(const MergeSet &set, RowPipe &pipe)
{
    const QString &file = set.file;
    QFile device(set.path);
    RowsetStreamReader reader;
    PackageRefusal why;
    if (!PackageFolder::openRowset(set.path, set.entry, device, reader, &why))
        return refuse(openFailText(file, false), kPersonsTitle, joined(why));

    QSet<QString> selected(m_ids.cbegin(), m_ids.cend());
    QHash<QString, int> keys; // A00 (+ record number) -> row
    QVector<QVariant> values(set.fill.size());
    while (reader.next()) {
        // The file was checked when the plan was made; it has no business growing since.
        if (reader.columnCount() > set.packageColumns.size())
            return refuse(openFailText(file, false), kPersonsTitle,
                          PackageFolder::damagedEntry(set.entry, QStringLiteral("列与先前读到的不同")).details);
        const int r = reader.rowNumber();
        const QString id = trimSpaces(textOf(reader, set.idAt)).toUpper();
        // Every candidate's name, selected or not: a later set's damaged row may be anyone's.
        if (set.nameAt >= 0)
            m_names.insert(id, textOf(reader, set.nameAt));
        // Rows of candidates who were not selected are passed over before their values are
        // checked, so a repeat or an unstorable value there does not block the import. An error of
        // the reader itself still does, whoever's row it is in.
        if (!selected.contains(id))
            continue;
        // A value's refusal names the candidate, the set and the field; the file and row go into the details.
        const auto refuseValue = [&](const ReceivingColumn &column, const QString &problem, const QString &where) {
            const CandidateFault fault{id, m_names.value(id), set.table, column.name, problem};
            return refuse(fault.text(m_captions) + QStringLiteral("，不能导入！"), kPersonsTitle,
                          set.entry + QStringLiteral("第 %1 条记录“%2”列").arg(r).arg(column.name) + where);
        };
        values.fill(QVariant());
        for (int c = 0; c < set.fill.size(); ++c) {
            const ReceivingColumn &column = set.fill[c];
            // The order number stays empty for the caller to fill, even when the file carries one;
            // the jump also spares the column the not-null test below.
            if (column.from < 0 || c == set.orderColumn)
                continue;
            // Stored in normalised form, so that it equals the entry in m_ids and not the
            // package's spelling.
            if (column.from == set.idAt) {
                values[c] = id;
            } else if (c == set.unitAt) {
                const QString unit =
                    trimSpaces(GetFieldStr(reader.value(column.from), FieldStrMode::Trimmed)).toUpper();
                // The sender's unit code is looked up for its level code, which is moved under the
                // target and turned into a code of this installation. A unit the package does not
                // list goes in as an empty level.
                const QString rebased = rebasedLevelCode(m_target, m_unitLevels.value(unit));
                if (rebased.size() > kUnitCodeLength)
                    return refuseValue(
                        column, QStringLiteral("（单位 %1）放到接收单位 %2 之下后编码超过15位").arg(unit, m_target),
                        QStringLiteral("的单位放到接收单位之下后编码超过15位"));
                values[c] = unitCodeOf(rebased);
            } else if (!convertStreamed(reader, column.from, column, values[c])) {
                const QVariant value = reader.value(column.from);
                return refuseValue(column, QStringLiteral("的值“%1”不能存入本系统").arg(shown(value)),
                                   QStringLiteral("的值“%1”不能存入本系统的表 %2").arg(shown(value), set.table));
            } else if (const auto fault = rowset::RowsetValue::check(column.declared, values[c]);
                       fault != rowset::RowsetValue::Fault::None) {
                // The export would refuse it: taken in, the candidate could never be sent on.
                return refuseValue(column, CandidateFault::problemOf(fault, column.declared, values[c]),
                                   rowset::RowsetValue::faultText(fault, column.declared, values[c]));
            }
            // Tested after the conversion, so blank text in a number column counts as missing just
            // like a null. An empty string in a text column is a value and passes this test.
            if (!values[c].isValid() && column.notNull)
                return refuseValue(column, QStringLiteral("没有值"), QStringLiteral("没有值"));
        }
        // Sets without a number column are keyed by the id alone, numbered ones by id and record
        // number, so records 1 and 2 of one candidate differ. The converted value is used: in an
        // integer column "1" and "01" are the same record.
        QString key = id;
        if (set.numberColumn >= 0)
            key += u'|' + values[set.numberColumn].toString();
        const auto known = keys.constFind(key);
        if (known != keys.cend()) {
            if (set.isA01)
                return refuse(QStringLiteral("人员编号 %1 在上报文件“%2”中有不止一条记录（第 %3 行和"
                                             "第 %4 行），不能导入！")
                                  .arg(id, file)
                                  .arg(*known)
                                  .arg(r),
                              kPersonsTitle);
            return refuse(QStringLiteral("上报文件“%1”第 %2 行与第 %3 行是人员 %4 的同一条记录，"
                                         "不能导入！")
                              .arg(file)
                              .arg(r)
                              .arg(*known)
                              .arg(id),
                          kPersonsTitle);
        }
        keys.insert(key, r);
        // Rows leave one at a time, so earlier ones may already have reached the sink when a later
        // one is refused. A false result therefore obliges the caller to drop what was written.
        if (!pipe.put(std::move(values)))
            return true; // the writer has failed and says so itself
        // The old vector was moved away, so a new one of full size is needed before the next row
        // writes into its slots.
        values = QVector<QVariant>(set.fill.size());
    }
    // The loop ends alike at the end of the file and at a read error; without this test a file cut
    // short would pass as complete.
    if (reader.hasError())
        return refuseRead(set, reader);
    if (set.isA01) {
        // This has to wait until all of A01 is read, since a selected candidate may stand in the
        // last row. In the other sets a candidate without rows is accepted.
        for (const QString &id : m_ids) {
            if (!keys.contains(id))
                return refuse(QStringLiteral("选中的人员（编号 %1）在上报文件“%2”中没有记录，不能导入！").arg(id, file),
                              kPersonsTitle);
        }
    }
    return true;
}

} // namespace quendal
