/*
 * Writes rows with RowsetWriter, reads the result back with RowsetReader and compares the values.
 * Two tests go through roundTrip(), which keeps everything in memory and hands back a loaded
 * reader; the third goes through a real file with several columns and many rows. A reader has to
 * be placed on a record with moveFirst() or moveNext() before its values are compared. The types
 * may change on the way, so the expected value is what the reader delivers, not always what was
 * written.
 */
#include "formats/rowset/RowsetReader.h"
#include "formats/rowset/RowsetWriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rowset;
using Kind = RowsetColumn::Kind;

namespace {

// The buffer is gone once this returns, so the returned reader has to stand on what read() loaded.
// The checks are EXPECT because the ASSERT macros return without a value and cannot be used in a
// function that returns one.
RowsetReader roundTrip(const QVector<RowsetColumn> &columns, const QVector<QVector<QVariant>> &rows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(RowsetWriter::write(&buffer, columns, rows, &error)) << error.toStdString();
    RowsetReader reader;
    EXPECT_TRUE(reader.read(buffer.data())) << reader.errorString().toStdString() << "\n"
                                            << buffer.data().toStdString();
    return reader;
}

} // namespace

TEST(RowsetRoundTrip, EveryColumnKindComesBackWithItsValue)
{
    // Written and read values are kept apart because some types change: an int comes back as
    // qlonglong, and a plain QDate comes back as a QDateTime at midnight.
    struct Case {
        RowsetColumn column;
        QVariant written;
        QVariant read;
    };
    const QDate d(1960, 3, 1);
    // The smallest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit an
    // int. The sum 0.1 + 0.2 is 0.30000000000000004, so a writer that kept only 15 or 16 digits
    // would fail here.
    const Case cases[] = {
        {RowsetColumn::text("T", 10), QString("abc"), QString("abc")},
        {RowsetColumn::text("T", 10), QString("中文姓名"), QString("中文姓名")},
        {RowsetColumn::longText("M"), QString("第一行\r\n第二行\n\tTab 'q' \"dq\" <&>"),
         QString("第一行\r\n第二行\n\tTab 'q' \"dq\" <&>")},
        {RowsetColumn::longText("M"), QString("  leading and trailing  "), QString("  leading and trailing  ")},
        {RowsetColumn::of("I", Kind::Integer), 2147483647, qlonglong(2147483647)},
        {RowsetColumn::of("I", Kind::Integer), -2147483647 - 1, qlonglong(-2147483648LL)},
        {RowsetColumn::of("S", Kind::SmallInt), -7, qlonglong(-7)},
        {RowsetColumn::of("B", Kind::Byte), 200, qlonglong(200)},
        {RowsetColumn::of("F", Kind::Double), 0.1 + 0.2, 0.1 + 0.2},
        {RowsetColumn::of("F", Kind::Double), -1e300, -1e300},
        {RowsetColumn::of("D", Kind::DateTime), d, QDateTime(d, QTime(0, 0))},
        {RowsetColumn::of("D", Kind::DateTime), QDateTime(d, QTime(23, 59, 58)), QDateTime(d, QTime(23, 59, 58))},
        {RowsetColumn::of("Y", Kind::Boolean), true, true},
        {RowsetColumn::of("Y", Kind::Boolean), false, false},
    };
    for (const Case &c : cases) {
        RowsetReader r = roundTrip({c.column}, {{c.written}});
        ASSERT_EQ(r.recordCount(), 1) << c.column.name.toStdString();
        r.moveFirst();
        EXPECT_EQ(r.value(0), c.read) << c.column.name.toStdString() << ": " << r.value(0).toString().toStdString();
    }
}

TEST(RowsetRoundTrip, NullAndEmptyTextStayDistinct)
{
    const QVector<RowsetColumn> columns{RowsetColumn::text("a", 5), RowsetColumn::longText("b"),
                                        RowsetColumn::of("c", Kind::DateTime)};
    RowsetReader r = roundTrip(columns, {{QVariant(), QString(""), QVariant()},
                                         {QString(""), QVariant(), QDate(2000, 1, 2)},
                                         {QVariant(), QVariant(), QVariant()}});
    ASSERT_EQ(r.recordCount(), 3);
    EXPECT_EQ(r.columnNames(), QStringList({"a", "b", "c"}));
    // A Null also turns into an empty string through toString(), so only isValid() tells it from a
    // stored empty text.
    const auto isEmptyText = [](const QVariant &v) { return v.isValid() && v.toString().isEmpty(); };
    r.moveFirst();
    EXPECT_FALSE(r.value("a").isValid());
    EXPECT_TRUE(isEmptyText(r.value("b")));
    EXPECT_FALSE(r.value("c").isValid());
    r.moveNext();
    EXPECT_TRUE(isEmptyText(r.value("a")));
    EXPECT_FALSE(r.value("b").isValid());
    r.moveNext();
    // A row of nothing but Nulls must still count as a record, which is why the count above is 3
    // and not 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(r.value(i).isValid());
}

TEST(RowsetRoundTrip, ManyRowsThroughAFileKeepTheirOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("A02.xml");
    QVector<QVector<QVariant>> rows;
    // The row number goes into all three values, so a swapped, lost or repeated row shows up in
    // the comparison below. The last column also carries a line break through the file.
    for (int i = 0; i < 500; ++i)
        rows.append({QString("p%1").arg(i), i, QString("备注 %1\r\n").arg(i)});
    {
        // The inner block ends the life of this QFile, which closes it and flushes its data before
        // the same path is opened for reading.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QString error;
        ASSERT_TRUE(RowsetWriter::write(
            &file,
            {RowsetColumn::text("A00", 32), RowsetColumn::of("A0299", Kind::Integer), RowsetColumn::longText("A0201")},
            rows, &error))
            << error.toStdString();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RowsetReader r;
    ASSERT_TRUE(r.read(&file)) << r.errorString().toStdString();
    ASSERT_EQ(r.recordCount(), 500);
    int i = 0;
    // The index and the reader advance together, and the names are asked for in lower case
    // although they were written in upper case, so the lookup must ignore case.
    for (r.moveFirst(); !r.eof(); r.moveNext(), ++i) {
        EXPECT_EQ(r.value("a00").toString(), QString("p%1").arg(i));
        EXPECT_EQ(r.value("a0299").toInt(), i);
        EXPECT_EQ(r.value("a0201").toString(), QString("备注 %1\r\n").arg(i));
    }
}
