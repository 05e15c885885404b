/*
 * Feeds hand-made rowset XML to RowsetStreamReader and checks what it delivers row by row. The
 * helpers build the bytes, Stream holds them together with a reader, and each test calls open()
 * once and then next() until it returns false. A false next() means either the end or an error,
 * and hasError() tells which. Values are asked for by column index and belong to the current row.
 */
#include "formats/rowset/RowsetStreamReader.h"

#include <QBuffer>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace rowset;
using Kind = RowsetStreamReader::ValueKind;

namespace {

// The attributes use single quotes and the root element stays open, so whatever is appended must
// close it with </xml>.
const QByteArray kHead = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
                         "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
                         "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n";

QByteArray column(const char *name, const char *type)
{
    return QByteArray("<s:AttributeType name='") + name + "'><s:datatype dt:type='" + type +
           "'/></s:AttributeType>\n";
}

// Wraps column declarations and rows into a whole document. The truncation case cuts at the
// literal </rs:data> written here, so the two must stay in step.
QByteArray file(const QByteArray &columns, const QByteArray &rows)
{
    return kHead + "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>\n" + columns +
           "<s:extends type='rs:rowbase'/></s:ElementType></s:Schema>\n<rs:data>\n" + rows + "</rs:data>\n</xml>\n";
}

// A reader over its own copy of the bytes.
struct Stream {
    explicit Stream(const QByteArray &bytes)
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
    }
    // Declared before the reader, so it is destroyed after it. The reader goes on pulling bytes
    // from this buffer with each next(), so the buffer has to live as long as the reading does.
    QBuffer buffer;
    RowsetStreamReader reader;
};

} // namespace

TEST(RowsetStreamReader, HandsOutOneRowAtATimeWithoutReadingTheWholeFile)
{
    QByteArray rows = "<z:row id='1' name='甲' born='1960-03-01T00:00:00'/>\n"
                      "<z:row id=' 2 ' name=''/>\n";
    // Rows 3 to 5000 give the file enough bulk that a reader taking it in blocks is still in the
    // first half after one row.
    for (int i = 3; i <= 5000; ++i)
        rows += "<z:row id='" + QByteArray::number(i) + "' name='n'/>\n";
    Stream s(file(column("id", "int") + column("name", "string") + column("born", "dateTime"), rows));
    RowsetStreamReader &r = s.reader;

    ASSERT_TRUE(r.open(&s.buffer)) << r.errorString().toStdString();
    EXPECT_EQ(r.columnNames(), QStringList({"id", "name", "born"}));
    EXPECT_EQ(r.indexOf("BORN"), 2);
    EXPECT_EQ(r.valueKind(0), Kind::Integer);
    EXPECT_EQ(r.valueKind(2), Kind::DateTime);

    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.rowNumber(), 1);
    EXPECT_EQ(r.integer(0), 1);
    EXPECT_EQ(r.text(1), QString::fromUtf8("甲"));
    EXPECT_EQ(r.text(2), "1960-03-01T00:00:00"); // as written
    EXPECT_EQ(r.value(2).toDateTime(), QDateTime(QDate(1960, 3, 1), QTime(0, 0)));
    // The rest of the file is still unread.
    EXPECT_LT(s.buffer.pos(), s.buffer.size() / 2);

    ASSERT_TRUE(r.next());
    // The id was written as ' 2 ', so blanks around a number must be ignored.
    EXPECT_EQ(r.value(0), QVariant(qlonglong(2)));
    EXPECT_FALSE(r.isNull(1)); // '' is a value
    EXPECT_EQ(r.value(1), QVariant(QString()));
    EXPECT_TRUE(r.isNull(2)); // left out: Null, not the previous row's value
    EXPECT_FALSE(r.value(2).isValid());

    // Two rows have been taken already, so the loop has to find the other 4998.
    int count = 2;
    while (r.next())
        ++count;
    EXPECT_EQ(count, 5000);
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_FALSE(r.next()); // stays at the end
}

TEST(RowsetStreamReader, AnErrorAfterSomeRowsIsToldApartFromTheEnd)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *reason;
    };
    const QByteArray ok = "<z:row a='1'/>\n<z:row a='2'/>\n";
    const QByteArray whole = file(column("a", "int"), ok);
    // Each case has two good rows before its fault. The truncated one is cut right after the
    // second row, so both rows are complete and only the missing end tags are wrong. Two rows must
    // therefore come out before the error.
    const Case cases[] = {
        {"a value not of its type", file(column("a", "int"), ok + "<z:row a='x'/>\n"), "第 3 条记录"},
        {"a truncated file", whole.left(whole.indexOf("</rs:data>")), "XML"},
        {"an undeclared entity in a row", file(column("a", "int"), ok + "<z:row a='&e;'/>\n"), ""},
    };
    for (const Case &c : cases) {
        Stream s(c.bytes);
        ASSERT_TRUE(s.reader.open(&s.buffer)) << c.what;
        int rows = 0;
        while (s.reader.next())
            ++rows;
        EXPECT_EQ(rows, 2) << c.what;
        EXPECT_TRUE(s.reader.hasError()) << c.what;
        EXPECT_TRUE(s.reader.errorString().contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << s.reader.errorString().toStdString();
    }

    // Refused before any row: no rowset at all.
    for (const QByteArray &bad : {QByteArray(), QByteArray("<other/>"), kHead + "</xml>",
                                  "<!DOCTYPE xml [<!ENTITY e 'x'>]>" + whole}) {
        // The four inputs are no bytes at all, a different root element, a right root with nothing
        // in it, and a complete rowset that would be readable but for the DOCTYPE in front.
        Stream s(bad);
        EXPECT_FALSE(s.reader.open(&s.buffer)) << bad.constData();
        EXPECT_TRUE(s.reader.hasError());
        EXPECT_FALSE(s.reader.next());
    }
}

TEST(RowsetStreamReader, AValueNotOfItsTypeIsToldWithTheRowItIsIn)
{
    // The faulty value comes before and after the row's other values, and a second fault follows the first.
    const QByteArray columns = column("id", "string") + column("born", "dateTime") + column("n", "int");
    struct Case {
        const char *what;
        QByteArray row;
        // The index in the schema, not the place of the attribute in the row: n is written first
        // in the second case but is still column 2.
        int column;
        const char *text;
    };
    const Case cases[] = {
        {"after the id", "<z:row id='A' born='notadate' n='1'/>", 1, "notadate"},
        {"before the id", "<z:row n='x' born='1960-03-01' id='A'/>", 2, "x"},
        {"two faults: the first", "<z:row born='1960-13-01' n='y' id='A'/>", 1, "1960-13-01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Stream s(file(columns, "<z:row id='0' n='0'/>\n" + c.row + "\n"));
        RowsetStreamReader &r = s.reader;
        ASSERT_TRUE(r.open(&s.buffer));
        // Column -1 stands for no value fault, both before any row is read and after an error of
        // another sort.
        EXPECT_EQ(r.valueFault().column, -1);
        ASSERT_TRUE(r.next());
        EXPECT_FALSE(r.next());
        ASSERT_TRUE(r.hasError());
        EXPECT_EQ(r.valueFault().row, 2);
        EXPECT_EQ(r.valueFault().column, c.column);
        // The text is reported as written. In the third case month 13 in born comes before the bad
        // n, and the later fault must not replace the first.
        EXPECT_EQ(r.valueFault().text, c.text);
        // In two of the cases the id is written after the faulty value, so the reader cannot stop
        // at the fault: it has to take in the rest of the row's attributes first.
        EXPECT_EQ(r.text(0), "A") << "the row's id stays readable";
        EXPECT_TRUE(r.errorString().contains("第 2 条记录")) << r.errorString().toStdString();
    }

    // A fault that is not a value's leaves no value fault behind.
    Stream s(file(columns, "<z:row id='0'/>\n<z:row id='1' n='&#1;'/>\n"));
    // XML 1.0 does not allow the character reference &#1;, so the parser fails before n could be
    // checked as a number.
    ASSERT_TRUE(s.reader.open(&s.buffer));
    while (s.reader.next()) {}
    EXPECT_TRUE(s.reader.hasError());
    EXPECT_EQ(s.reader.valueFault().column, -1);
}

TEST(RowsetStreamReader, AnUntypedSchemaGrowsItsColumnsFromTheRows)
{
    // There is no schema, so columns appear in the order in which their names are first met. The
    // second row writes B before a, yet a keeps index 0 and B gets index 1.
    Stream s(kHead + "<rs:data><z:row a='1'/><z:row B='x' a='2'/><z:row c=''/></rs:data></xml>");
    RowsetStreamReader &r = s.reader;
    ASSERT_TRUE(r.open(&s.buffer));
    EXPECT_EQ(r.columnCount(), 0);
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.columnNames(), QStringList({"a"}));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.columnNames(), QStringList({"a", "B"}));
    EXPECT_EQ(r.text(r.indexOf("b")), "x");
    EXPECT_EQ(r.value(0), QVariant(QString("2"))); // untyped: text
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.columnCount(), 3);
    // The third row has only c: the known column a is Null there, while the new column c holds an
    // empty text, which is a value.
    EXPECT_TRUE(r.isNull(0));
    EXPECT_FALSE(r.isNull(2));
    EXPECT_FALSE(r.next());
    EXPECT_FALSE(r.hasError());
}

TEST(RowsetStreamReader, DatesAreCheckedWithoutLosingAnyForm)
{
    const QDate d(1960, 3, 1);
    // Fractions are rounded to milliseconds: .0005 is half a millisecond and becomes 1, but .9999
    // stays at 999 instead of carrying into the next second. Offsets are kept as seconds, so
    // -05:30 is -(18000 + 1800) = -19800.
    const struct {
        const char *text;
        QDateTime expected; // invalid: the value must be refused
    } cases[] = {
        {"1960-03-01", QDateTime(d, QTime(0, 0))},
        {" 1960-03-01 ", QDateTime(d, QTime(0, 0))},
        {"1960-03-01 08:09", QDateTime(d, QTime(8, 9))},
        {"1960-03-01T08:09:10.0005", QDateTime(d, QTime(8, 9, 10, 1))},
        {"1960-03-01T23:59:59.9999", QDateTime(d, QTime(23, 59, 59, 999))},
        {"1960-03-01Z", QDateTime(d, QTime(0, 0), Qt::UTC)},
        {"1960-03-01T08:09:10+0800", QDateTime(d, QTime(8, 9, 10), Qt::OffsetFromUTC, 8 * 3600)},
        {"1960-03-01T08:09:10-05:30", QDateTime(d, QTime(8, 9, 10), Qt::OffsetFromUTC, -(5 * 3600 + 1800))},
        {"1960-02-30", {}},
        {"1960-3-1", {}},
        {"1960-03-01T24:00:00", {}},
        {"1960-03-01T08", {}},
        {"1960-03-01T08:09:10.", {}},
        {"1960-03-01T08:09:10+8", {}},
        {"1960-03-01x", {}},
        {"１９６０-03-01", {}}, // only ASCII digits
        {"", {}},
    };
    for (const auto &c : cases) {
        Stream s(file(column("d", "dateTime"), "<z:row d='" + QByteArray(c.text) + "'/>"));
        ASSERT_TRUE(s.reader.open(&s.buffer));
        const bool read = s.reader.next();
        // A default-made QDateTime is invalid, so for those texts next() must fail. The value is
        // read below only after a successful next(), because a refused row has none to compare.
        EXPECT_EQ(read, c.expected.isValid()) << c.text << ": " << s.reader.errorString().toStdString();
        if (read)
            EXPECT_EQ(s.reader.value(0).toDateTime(), c.expected) << c.text;
    }
}
