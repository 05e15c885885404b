/*
 * Builds the package folder file by file. Rowsets go through writeRowset, which truncates, so a
 * later write under the same name replaces the earlier one. A test therefore calls writePackage
 * first and then changes single files with writeA02, writeBytes or remove. A failed ASSERT ends
 * only the helper it stands in; the calling test is marked as failed but runs on.
 */
#include "tests/exchange/PackageFixture.h"

#include "TestFiles.h"
#include "formats/rowset/RowsetWriter.h"

#include <QDate>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

using rowset::RowsetColumn;
using Kind = rowset::RowsetColumn::Kind;

const QStringList PackageFixture::SetNames = {"A01", "A02", "A03", "A04", "A05", "A06", "A08", "A09",
                                              "A10", "A11", "A12", "A13", "A14", "A15", "A21", "B01"};

namespace {
// Sets whose empty rowset has the A00 column alone, without a row number.
const QStringList kOneRowSets = {"A01", "A12", "A13", "A14", "B01"};
}

// EXPECT, because the ASSERT macros return from the function and cannot be used in a constructor.
PackageFixture::PackageFixture() { EXPECT_TRUE(m_dir.isValid()); }

void PackageFixture::writeRowset(const QString &name, const QVector<RowsetColumn> &columns,
                                 const QVector<QVector<QVariant>> &rows)
{
    QFile out(file(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    QString error;
    ASSERT_TRUE(rowset::RowsetWriter::write(&out, columns, rows, &error)) << error.toStdString();
}

void PackageFixture::writePackage(const QVector<FixtureCandidate> &candidates, const QVector<FixtureUnit> &units)
{
    QVector<QVector<QVariant>> rows;
    // The values stand in the order of the columns passed below.
    for (const auto &c : candidates)
        rows.append({c.id, c.order, c.name, QDate(1960, 3, 1), c.unit});
    writeRowset("A01.xml",
                {RowsetColumn::text("A00", 36, false), RowsetColumn::of("A0199", Kind::Integer),
                 RowsetColumn::text("A0101", 50), RowsetColumn::of("A0104", Kind::DateTime),
                 RowsetColumn::text("A0115A", 15)},
                rows);
    // The vector is reused, so candidate rows left in it would end up in KDTB76.xml. Address is
    // made from the level: level "01" gives "地址01".
    rows.clear();
    for (const auto &u : units)
        rows.append({u.code, u.name, u.level, QString("地址") + u.level});
    writeRowset("KDTB76.xml",
                {RowsetColumn::text("DmCod", 15, false), RowsetColumn::text("DmCpt", 100),
                 RowsetColumn::text("DmLevCod", 30), RowsetColumn::text("Address", 100)},
                rows);
    for (const QString &set : SetNames) {
        // A01.xml is already written with its candidates; writing it again here would empty it.
        if (set == "A01")
            continue;
        QVector<RowsetColumn> columns{RowsetColumn::text("A00", 36, false)};
        // A02 gets A00 and A0299, while A12 gets only A00.
        if (!kOneRowSets.contains(set))
            columns << RowsetColumn::of(set + "99", Kind::Integer, false);
        writeRowset(set + ".xml", columns, {});
    }
}

// Replaces the empty A02.xml that writePackage leaves, adding the A0202 column. A later
// writePackage would empty it again.
void PackageFixture::writeA02(const QVector<std::tuple<QString, int, QString>> &rows)
{
    QVector<QVector<QVariant>> values;
    for (const auto &[id, number, text] : rows)
        values.append({id, number, text});
    writeRowset("A02.xml",
                {RowsetColumn::text("A00", 36, false), RowsetColumn::of("A0299", Kind::Integer, false),
                 RowsetColumn::text("A0202", 100)},
                values);
}

// Bypasses the rowset writer, so the content need not be a valid rowset.
void PackageFixture::writeBytes(const QString &name, const QByteArray &bytes) { writeFile(file(name), bytes); }

void PackageFixture::remove(const QString &name) { ASSERT_TRUE(QFile::remove(file(name))) << name.toStdString(); }

// Without braces the id has 36 characters, exactly the width of the A00 column; braces would make
// it 38.
QString newCandidateId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }
