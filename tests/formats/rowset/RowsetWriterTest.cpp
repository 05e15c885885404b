/*
 * Checks the exact text RowsetWriter produces and the input it must refuse. Most tests write into
 * memory through writeAll(), decode the bytes and search them for expected fragments. The device
 * tests call the writer directly, because there the result of each call matters: begin(), then
 * writeRow() for each row, then finish(). An error has to come with a message and, once raised,
 * has to stay.
 */
#include "FailingDevice.h"
#include "formats/rowset/RowsetWriter.h"

#include <QBuffer>
#include <QDate>
#include <ctime>
#include <gtest/gtest.h>

using namespace rowset;
using Kind = RowsetColumn::Kind;

namespace {

// Without an error pointer the write is expected to succeed and a failure is reported here. With
// one, the caller judges the outcome. After a failure the result is empty even if some bytes had
// already reached the buffer, so callers can test for refusal with isEmpty().
QByteArray writeAll(const QVector<RowsetColumn> &columns, const QVector<QVector<QVariant>> &rows,
                    QString *error = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString why;
    const bool ok = RowsetWriter::write(&buffer, columns, rows, &why);
    if (error)
        *error = why;
    else
        EXPECT_TRUE(ok) << why.toStdString();
    return ok ? buffer.data() : QByteArray();
}

QString text(const QByteArray &bytes) { return QString::fromUtf8(bytes); }

} // namespace

TEST(RowsetWriter, WritesRootSchemaAndRowsInTheDocumentedShape)
{
    // The third argument makes A00 not nullable, so its declaration must lack the rs:nullable mark
    // that A0104 carries.
    const QByteArray out = writeAll({RowsetColumn::text("A00", 32, false), RowsetColumn::of("A0104", Kind::DateTime)},
                                    {{"p1", QDate(1960, 3, 1)}});
    const QString s = text(out);
    EXPECT_TRUE(s.startsWith("<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'")) << s.toStdString();
    EXPECT_TRUE(s.contains("xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"));
    EXPECT_TRUE(s.contains("xmlns:rs='urn:schemas-microsoft-com:rowset'"));
    EXPECT_TRUE(s.contains("xmlns:z='#RowsetSchema'"));
    EXPECT_TRUE(s.contains("<s:Schema id='RowsetSchema'>"));
    EXPECT_TRUE(s.contains("<s:ElementType name='row' content='eltOnly'>"));
    // Columns in the given order, numbered from 1; nullable only where allowed.
    const qsizetype first = s.indexOf("<s:AttributeType name='A00' rs:number='1'>");
    const qsizetype second = s.indexOf("<s:AttributeType name='A0104' rs:number='2' rs:nullable='true'>");
    // indexOf() gives -1 for a missing text, so this has to be checked before the order of the two
    // means anything.
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    EXPECT_LT(s.indexOf("<s:extends type='rs:rowbase'/>"), s.indexOf("</s:ElementType>"));
    // Also covers a missing s:extends: its position would be -1, which passes the comparison above
    // but not this one.
    EXPECT_GT(s.indexOf("<s:extends type='rs:rowbase'/>"), second);
    EXPECT_TRUE(s.contains("<rs:data>\n<z:row A00='p1' A0104='1960-03-01T00:00:00'/>\n</rs:data>\n</xml>"));
    EXPECT_FALSE(s.contains("DOCTYPE"));
}

TEST(RowsetWriter, DeclaresEachColumnKindWithItsDatatype)
{
    struct Case {
        RowsetColumn column;
        const char *datatype;
    };
    // The two text entries end in '/>', so nothing may follow the listed attributes. The others
    // leave the end open and would accept more.
    const Case cases[] = {
        {RowsetColumn::text("T", 20), "dt:type='string' dt:maxLength='20'/>"},
        {RowsetColumn::longText("M"), "dt:type='string' dt:maxLength='536870910' rs:long='true'/>"},
        {RowsetColumn::of("I", Kind::Integer), "dt:type='int' dt:maxLength='4' rs:precision='10'"},
        {RowsetColumn::of("S", Kind::SmallInt), "dt:type='i2' dt:maxLength='2'"},
        {RowsetColumn::of("B", Kind::Byte), "dt:type='ui1' dt:maxLength='1'"},
        {RowsetColumn::of("F", Kind::Double), "dt:type='float' dt:maxLength='8'"},
        {RowsetColumn::of("D", Kind::DateTime), "dt:type='dateTime' rs:dbtype='variantdate'"},
        {RowsetColumn::of("Y", Kind::Boolean), "dt:type='boolean'"},
    };
    for (const Case &c : cases) {
        // No rows are given: the schema must be written in full even for an empty table.
        const QString s = text(writeAll({c.column}, {}));
        const qsizetype at = s.indexOf(QStringLiteral("<s:AttributeType name='%1'").arg(c.column.name));
        ASSERT_GE(at, 0) << c.column.name.toStdString();
        // Cut down to this column's own declaration, so a match cannot come from elsewhere in the
        // document.
        const QString declaration = s.mid(at, s.indexOf("</s:AttributeType>", at) - at);
        EXPECT_TRUE(declaration.contains(QString("<s:datatype ") + c.datatype)) << declaration.toStdString();
    }
}

TEST(RowsetWriter, NullIsLeftOutAndEmptyTextIsAnEmptyAttribute)
{
    const QString s =
        text(writeAll({RowsetColumn::text("a", 10), RowsetColumn::text("b", 10), RowsetColumn::of("n", Kind::Integer)},
                      {{QVariant(), QString(""), QVariant()}, {"x", QVariant(), 7}}));
    // The whole element is matched, which shows that a and n were left out and not written as
    // empty attributes.
    EXPECT_TRUE(s.contains("<z:row b=''/>")) << s.toStdString();
    EXPECT_TRUE(s.contains("<z:row a='x' n='7'/>")) << s.toStdString();
}

TEST(RowsetWriter, EscapesMarkupQuotesAndLineBreaks)
{
    const QString s = text(writeAll({RowsetColumn::longText("m")}, {{QString("a&b<c>d'e\"f\r\ng\th")}}));
    // An XML parser turns a literal line break or tab inside an attribute into a space. Written as
    // character references they survive reading.
    EXPECT_TRUE(s.contains("m='a&amp;b&lt;c&gt;d&apos;e&quot;f&#xD;&#xA;g&#x9;h'")) << s.toStdString();
}

TEST(RowsetWriter, FormatsValuesPerKind)
{
    struct Case {
        RowsetColumn column;
        QVariant value;
        const char *written;
    };
    // Milliseconds are cut, not rounded: 6.700 seconds becomes 06. Text is converted where it fits
    // the column, so ' -42 ' loses its blanks and '0' becomes False, and 3.0 passes as an integer
    // because it has no fraction.
    const Case cases[] = {
        {RowsetColumn::of("d", Kind::DateTime), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 700)),
         "d='2001-02-03T04:05:06'"},
        {RowsetColumn::of("d", Kind::DateTime), QString("1960-03-01"), "d='1960-03-01T00:00:00'"},
        {RowsetColumn::of("i", Kind::Integer), QString(" -42 "), "i='-42'"},
        {RowsetColumn::of("i", Kind::Integer), 3.0, "i='3'"},
        {RowsetColumn::of("s", Kind::SmallInt), -32768, "s='-32768'"},
        {RowsetColumn::of("f", Kind::Double), 0.1, "f='0.1'"},
        {RowsetColumn::of("y", Kind::Boolean), true, "y='True'"},
        {RowsetColumn::of("y", Kind::Boolean), QString("0"), "y='False'"},
        {RowsetColumn::text("t", 2), QString("中文"), "t='中文'"},
    };
    for (const Case &c : cases) {
        const QString s = text(writeAll({c.column}, {{c.value}}));
        EXPECT_TRUE(s.contains(QString::fromUtf8(c.written))) << c.written << "\n" << s.toStdString();
    }
}

// Date values keep the text they always had, whatever the local zone: the zones below have a
// gap at 02:00 (Berlin, 28 March 2021) and at midnight (São Paulo, 16 October 2016).
TEST(RowsetWriter, WritesDatesTheSameInEveryTimeZone)
{
    struct Case {
        QVariant value;
        const char *written; // nullptr: refused
    };
    // An offset is dropped without converting the time: 10:11:12+08:00 stays 10:11:12. T24:00:00
    // rolls over to the next day, while T25:00:00 is no time at all and leaves only its date at
    // midnight. The times 2021-03-28T02:30 and 2016-10-16T00:30 fall into the gaps named above and
    // must not be shifted by them.
    const Case cases[] = {
        {QDate(1960, 3, 1), "1960-03-01T00:00:00"},
        {QDate(2016, 10, 16), "2016-10-16T00:00:00"},
        {QDate(99, 1, 1), "0099-01-01T00:00:00"},
        {QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 700)), "2001-02-03T04:05:06"},
        {QString("1960-03-01"), "1960-03-01T00:00:00"},
        {QString("1962-03-01"), "1962-03-01T00:00:00"}, // a year-month, stored with day 01
        {QString(" 2016-10-16 "), "2016-10-16T00:00:00"},
        {QString("2020-01-01T10:11:12"), "2020-01-01T10:11:12"},
        {QString("2020-01-01 10:11:12"), "2020-01-01T10:11:12"},
        {QString("2020-01-01T10:11"), "2020-01-01T10:11:00"},
        {QString("2020-01-01T10:11:12.345"), "2020-01-01T10:11:12"},
        {QString("2020-01-01T10:11:12Z"), "2020-01-01T10:11:12"},
        {QString("2020-01-01T10:11:12+08:00"), "2020-01-01T10:11:12"},
        {QString("2020-01-01T10:11:12-05:30"), "2020-01-01T10:11:12"},
        {QString("2020-12-31T24:00:00"), "2021-01-01T00:00:00"},
        {QString("2020-01-01T25:00:00"), "2020-01-01T00:00:00"}, // only its date can be read
        {QString("2021-03-28T02:30:00"), "2021-03-28T02:30:00"},
        {QString("2016-10-16T00:30:00"), "2016-10-16T00:30:00"},
        {QString("2020-02-30"), nullptr},
        {QString("2020-1-1"), nullptr},
        {QString("yesterday"), nullptr},
    };
    const QByteArray savedTz = qgetenv("TZ");
    // An unset TZ and an empty one both give an empty array, so this flag is needed to put back
    // the right state.
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    for (const char *zone : {"UTC", "Europe/Berlin", "America/Sao_Paulo", "Asia/Shanghai"}) {
        qputenv("TZ", zone);
        // Makes the C library take up the changed TZ. The setting belongs to the whole process, so
        // the checks in this loop are EXPECT: an ASSERT would leave the test before the old zone
        // is restored and carry this one into later tests.
        tzset();
        for (const Case &c : cases) {
            QString error;
            // The error pointer is passed for good values too, so that writeAll() does not report
            // a failure by itself and the check below can name the zone and value.
            const QString s = text(writeAll({RowsetColumn::of("d", Kind::DateTime)}, {{c.value}}, &error));
            const std::string label = std::string(zone) + " " + c.value.toString().toStdString();
            if (c.written) {
                EXPECT_TRUE(s.contains(QStringLiteral("d='%1'").arg(QLatin1String(c.written))))
                    << label << "\n"
                    << s.toStdString() << error.toStdString();
            } else {
                // A refusal needs both signs: no output and a message.
                EXPECT_TRUE(s.isEmpty() && !error.isEmpty()) << label;
            }
        }
    }
    if (hadTz)
        qputenv("TZ", savedTz);
    else
        qunsetenv("TZ");
    tzset();
}

TEST(RowsetWriter, RefusesWhatThePeerCouldNotStore)
{
    struct Case {
        QVector<RowsetColumn> columns;
        QVector<QVector<QVariant>> rows;
        const char *why;
    };
    // The cases without rows must fail on their column definitions alone. The control character
    // literal is split in two because a hex escape takes in every hex digit that follows, and the
    // b would become part of it.
    const Case cases[] = {
        {{RowsetColumn::text("t", 3)}, {{QString("abcd")}}, "text over its length"},
        {{RowsetColumn::of("i", Kind::Integer)}, {{QString("12a")}}, "not a number"},
        {{RowsetColumn::of("i", Kind::Integer)}, {{2.5}}, "fraction in an integer"},
        {{RowsetColumn::of("s", Kind::SmallInt)}, {{40000}}, "out of the small range"},
        {{RowsetColumn::of("b", Kind::Byte)}, {{-1}}, "negative byte"},
        {{RowsetColumn::of("d", Kind::DateTime)}, {{QString("yesterday")}}, "not a date"},
        {{RowsetColumn::of("y", Kind::Boolean)}, {{QString("maybe")}}, "not a boolean"},
        {{RowsetColumn::longText("m")},
         {{QString("a\x01"
                   "b")}},
         "control character"},
        {{RowsetColumn::text("a", 5)}, {{QString("x"), QString("y")}}, "too many values"},
        {{RowsetColumn::text("1a", 5)}, {}, "illegal name"},
        {{RowsetColumn::text("a:b", 5)}, {}, "prefixed name"},
        {{RowsetColumn::text("", 5)}, {}, "empty name"},
        {{RowsetColumn::text("Ab", 5), RowsetColumn::text("aB", 5)}, {}, "names differing in case only"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_TRUE(writeAll(c.columns, c.rows, &error).isEmpty()) << c.why;
        EXPECT_FALSE(error.isEmpty()) << c.why;
    }
}

TEST(RowsetWriter, FailingDeviceFailsTheWriteAtEveryPoint)
{
    const QVector<RowsetColumn> columns{RowsetColumn::text("a", 10)};
    const QVector<QVector<QVariant>> rows{{QString("1")}, {QString("2")}, {QString("3")}};
    // Run once without a failure point, just to learn how many writes this table takes. The loop
    // below then fails each of them in turn, which works only while the single call and the
    // separate steps make the same number of writes.
    FailingDevice counter;
    ASSERT_TRUE(RowsetWriter::write(&counter, columns, rows));
    // Keeps the loop from passing with hardly anything tested.
    ASSERT_GE(counter.writes(), 3);
    for (int n = 1; n <= counter.writes(); ++n) {
        FailingDevice device(n);
        RowsetWriter writer(&device);
        bool ok = writer.begin(columns);
        for (const auto &row : rows)
            ok = writer.writeRow(row) && ok;
        ok = writer.finish() && ok;
        // Which call reports the failure depends on n, so only the combined result is judged.
        EXPECT_FALSE(ok) << "write " << n;
        EXPECT_TRUE(writer.errorString().contains(QStringLiteral("磁盘已满"))) << writer.errorString().toStdString();
        // Once failed, it stays failed.
        EXPECT_FALSE(writer.writeRow({QString("4")}));
        EXPECT_FALSE(writer.finish());
    }
}

TEST(RowsetWriter, ReadOnlyDeviceIsAFailure)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadOnly);
    QString error;
    // There are no rows, so the failure has to come from writing the frame of the document itself.
    EXPECT_FALSE(RowsetWriter::write(&buffer, {RowsetColumn::text("a", 1)}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}
