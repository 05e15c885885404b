/*
 * Checks that RowsetReader turns the XML form of a rowset into typed records, and that it refuses
 * bad input without keeping any of it. The helpers assemble a file as bytes from a fixed head,
 * column declarations and row elements, and most tests pass the result to read. After a successful
 * read the records are walked with moveFirst, moveNext and eof, and value looks up a column of the
 * current record by name or index. After a refusal the tests look at the error text and at what
 * the reader still holds.
 */
#include "formats/rowset/RowsetReader.h"

#include <QBuffer>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace rowset;

namespace {

// The root element is left open, so whatever is appended must close it. The prefixes declared here
// are the ones the schema and row snippets below rely on.
const char kHead[] = "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\n"
                     "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\n"
                     "\txmlns:rs='urn:schemas-microsoft-com:rowset'\n"
                     "\txmlns:z='#RowsetSchema'>\n";

// A file in the peer's style: single quotes, types on s:datatype, s:extends.
QByteArray peerFile(const QByteArray &attributeTypes, const QByteArray &data)
{
    // Both arguments are pasted in unescaped, so a caller writes its own character references and
    // can also pass broken XML on purpose.
    return QByteArray(kHead) +
           "<s:Schema id='RowsetSchema'>\n<s:ElementType name='row' content='eltOnly' "
           "rs:updatable='true'>\n" +
           attributeTypes + "<s:extends type='rs:rowbase'/>\n</s:ElementType>\n</s:Schema>\n<rs:data>\n" + data +
           "</rs:data>\n</xml>\n";
}

QByteArray column(const char *name, const char *type, int number)
{
    // Every column gets the same maxLength and null flags whatever its type, so numeric and date
    // columns carry them as well and must still be read.
    return QByteArray("<s:AttributeType name='") + name + "' rs:number='" + QByteArray::number(number) +
           "' rs:nullable='true' rs:writeunknown='true'>\n<s:datatype dt:type='" + type +
           "' dt:maxLength='255' rs:maybenull='false'/>\n</s:AttributeType>\n";
}

// A failed read is reported with EXPECT because an ASSERT cannot be used in a function that
// returns a value. The reader is returned either way, so the caller's own checks still run after a
// failure.
RowsetReader readOk(const QByteArray &bytes)
{
    RowsetReader reader;
    EXPECT_TRUE(reader.read(bytes)) << reader.errorString().toStdString();
    return reader;
}

} // namespace

TEST(RowsetReader, ReadsAPeerFileWithItsSurface)
{
    // The second row uses double quotes and leaves out DmLevCod. Its line break is written as
    // character references because XML turns a literal break inside an attribute into a space,
    // which would lose the CR LF expected below.
    const QByteArray file =
        peerFile(column("Dmcod", "string", 1) + column("DmCpt", "string", 2) + column("DmLevCod", "string", 3),
                 "\t<z:row Dmcod='001' DmCpt='总部' DmLevCod='01'/>\n"
                 "\t<z:row Dmcod=\"002\" DmCpt=\"分部&#xD;&#xA;一\" />\n");
    RowsetReader r = readOk(file);
    EXPECT_EQ(r.recordCount(), 2);
    EXPECT_EQ(r.columnNames(), QStringList({"Dmcod", "DmCpt", "DmLevCod"}));
    EXPECT_EQ(r.columnType(0), "string");
    r.moveFirst();
    ASSERT_FALSE(r.eof());
    EXPECT_EQ(r.value("dmcod").toString(), "001"); // lookup ignores case
    EXPECT_EQ(r.value("DMLEVCOD").toString(), "01");
    EXPECT_EQ(r.value(1).toString(), QString::fromUtf8("总部"));
    r.moveNext();
    EXPECT_EQ(r.value("DmCpt").toString(), QString::fromUtf8("分部\r\n一"));
    EXPECT_FALSE(r.value("DmLevCod").isValid()); // attribute left out: Null
    EXPECT_FALSE(r.value("NoSuchColumn").isValid());
    EXPECT_EQ(r.indexOf("nosuchcolumn"), -1);
    // With two records, this step leaves the last one. From here there is no current record, so
    // even a valid column index gives an invalid value.
    r.moveNext();
    EXPECT_TRUE(r.eof());
    EXPECT_FALSE(r.value(0).isValid());
    r.moveNext(); // stays at the end
    EXPECT_TRUE(r.eof());
}

TEST(RowsetReader, AcceptsAliasesInsertsUnknownAttributesAndEmptyRowsets)
{
    // The rs:name becomes the column's name, while the rows still carry the value under the plain
    // name, c1. Lookup by the alias must therefore find what was stored under another attribute.
    const QByteArray alias = "<s:AttributeType name='c1' rs:name='Unit Name' rs:number='1' rs:unknown='x'>"
                             "<s:datatype dt:type='string'/></s:AttributeType>";
    RowsetReader r = readOk(peerFile(alias + column("N", "int", 2), "<z:row c1='a' N='1' stray='ignored'/>"
                                                                    "<rs:insert><z:row c1='b' N='2'/></rs:insert>"));
    // The stray attribute adds no column because the schema declares its columns, and the row
    // inside rs:insert counts as an ordinary record after the first.
    EXPECT_EQ(r.columnNames(), QStringList({"Unit Name", "N"}));
    ASSERT_EQ(r.recordCount(), 2);
    r.moveFirst();
    EXPECT_EQ(r.value("unit name").toString(), "a");
    r.moveNext();
    EXPECT_EQ(r.value("UNIT NAME").toString(), "b");
    EXPECT_EQ(r.value("n").toLongLong(), 2);

    RowsetReader empty = readOk(peerFile(column("A", "string", 1), ""));
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_EQ(empty.columnNames(), QStringList({"A"}));
    empty.moveFirst();
    EXPECT_TRUE(empty.eof());
}

TEST(RowsetReader, UntypedSchemasKeepText)
{
    // Declared columns without types, and a file with no column declarations at all.
    RowsetReader declared =
        readOk(peerFile("<s:AttributeType name='a'/><s:AttributeType name='b'/>", "<z:row a='1' b='x'/><z:row b=''/>"));
    EXPECT_EQ(declared.columnNames(), QStringList({"a", "b"}));
    declared.moveFirst();
    EXPECT_EQ(declared.value("a"), QVariant(QString("1")));
    // The second row has b without text and no a at all: the attribute that is present gives a
    // valid value, the missing one an invalid value.
    declared.moveNext();
    EXPECT_FALSE(declared.value("a").isValid());
    EXPECT_TRUE(declared.value("b").isValid());
    EXPECT_EQ(declared.value("b").toString(), "");

    // Without declarations the columns come from the attributes met in the rows. Here y first
    // appears in the second row, yet it is a column of the whole rowset, and the first record has
    // no value for it.
    RowsetReader bare = readOk(QByteArray(kHead) + "<rs:data><z:row x='1'/><z:row x='2' y='3'/></rs:data></xml>");
    EXPECT_EQ(bare.columnNames(), QStringList({"x", "y"}));
    bare.moveFirst();
    EXPECT_FALSE(bare.value("y").isValid());
    bare.moveNext();
    EXPECT_EQ(bare.value("y").toString(), "3");
}

TEST(RowsetReader, TypesValuesAfterTheSchema)
{
    struct Case {
        const char *type;
        const char *text;
        QVariant expected;
    };
    const QDate d(1960, 3, 1);
    // Integer types of every size become qlonglong, and a date alone becomes a QDateTime at
    // midnight. A time without Z is local and one with Z is UTC; a fraction is read as part of a
    // second, so .5 is 500 milliseconds. The binary case gives its length because its first byte
    // is zero and would otherwise end the string.
    const Case cases[] = {
        {"string", "007", QString("007")},
        {"int", "-12", qlonglong(-12)},
        {"i4", "12", qlonglong(12)},
        {"i2", "5", qlonglong(5)},
        {"ui1", "255", qlonglong(255)},
        {"i8", "9000000000", qlonglong(9000000000LL)},
        {"float", "1.5", 1.5},
        {"r8", "-2e3", -2000.0},
        {"number", "3.25", 3.25},
        {"boolean", "True", true},
        {"boolean", "false", false},
        {"boolean", "1", true},
        {"boolean", "0", false},
        {"boolean", "-1", true},
        {"dateTime", "1960-03-01", QDateTime(d, QTime(0, 0))},
        {"dateTime", "1960-03-01T08:09:10", QDateTime(d, QTime(8, 9, 10))},
        {"dateTime", "1960-03-01T08:09:10.250", QDateTime(d, QTime(8, 9, 10, 250))},
        {"dateTime", "1960-03-01T08:09:10Z", QDateTime(d, QTime(8, 9, 10), Qt::UTC)},
        {"dateTime", "1960-03-01T08:09:10.5Z", QDateTime(d, QTime(8, 9, 10, 500), Qt::UTC)},
        {"date", "1960-03-01", QDateTime(d, QTime(0, 0))},
        {"uuid", "{0D698AFC-C13D-4F25-ACDF-1E147B980589}", QString("{0D698AFC-C13D-4F25-ACDF-1E147B980589}")},
        {"bin.hex", "00ff10", QByteArray("\x00\xff\x10", 3)},
    };
    for (const Case &c : cases) {
        RowsetReader r = readOk(peerFile(column("v", c.type, 1), QByteArray("<z:row v='") + c.text + "'/>"));
        r.moveFirst();
        const QVariant v = r.value("v");
        // The type is compared separately because QVariant can call numbers of different types
        // equal, such as 12 as an integer and 12.0 as a double.
        EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.type << " " << c.text;
        EXPECT_EQ(v, c.expected) << c.type << " " << c.text << " -> " << v.toString().toStdString();
    }
}

TEST(RowsetReader, RefusesValuesThatAreNotOfTheirType)
{
    const char *const cases[][2] = {{"int", "1x"},        {"float", "abc"},           {"boolean", "yes"},
                                    {"dateTime", "1960"}, {"dateTime", "1960-02-30"}, {"bin.hex", "0g"}};
    // The first row has no v, which is no error, so the bad value sits in record 2 and the message
    // must count from 1. The date 1960-02-30 has the right shape but names no real day.
    for (const auto &c : cases) {
        RowsetReader r;
        EXPECT_FALSE(r.read(peerFile(column("v", c[0], 1), "<z:row/>\n<z:row v='" + QByteArray(c[1]) + "'/>")))
            << c[0] << " " << c[1];
        // The record and the column are named.
        EXPECT_TRUE(r.errorString().contains(QStringLiteral("第 2 条记录"))) << r.errorString().toStdString();
        EXPECT_EQ(r.recordCount(), 0);
    }
}

TEST(RowsetReader, RefusesHostileAndDamagedFiles)
{
    const QByteArray good = peerFile(column("a", "string", 1), "<z:row a='1'/><z:row a='2'/>");
    struct Case {
        const char *what;
        QByteArray bytes;
        RowsetLimits limits;
        const char *reason;
    };
    RowsetLimits bytesCap;
    // One byte less than the file needs; the row and column caps below likewise sit one under what
    // their files hold.
    bytesCap.maxBytes = good.size() - 1;
    RowsetLimits rowsCap;
    rowsCap.maxRows = 1;
    RowsetLimits columnsCap;
    columnsCap.maxColumns = 1;
    const Case cases[] = {
        {"doctype", "<!DOCTYPE xml [<!ENTITY e 'boom'>]>\n" + good, {}, "DOCTYPE"},
        {"undeclared entity", peerFile(column("a", "string", 1), "<z:row a='&e;'/>"), {}, ""},
        {"external entity", "<!DOCTYPE xml SYSTEM 'file:///etc/passwd'>" + good, {}, "DOCTYPE"},
        {"bytes cap", good, bytesCap, "字节"},
        {"rows cap", good, rowsCap, "行数"},
        {"columns cap", peerFile(column("a", "string", 1) + column("b", "string", 2), ""), columnsCap, "列数"},
        {"truncated", good.left(good.size() - 20), {}, "第"},
        {"not well formed", peerFile(column("a", "string", 1), "<z:row a='1'>"), {}, "第"},
        {"other root", "<rowset><rs:data xmlns:rs='urn:schemas-microsoft-com:rowset'/></rowset>", {}, "根元素"},
        {"no data", QByteArray(kHead) + "</xml>", {}, "数据"},
        {"empty", "", {}, ""},
        {"duplicate column", peerFile(column("a", "string", 1) + column("A", "string", 2), ""), {}, "重复"},
    };
    for (const Case &c : cases) {
        RowsetReader r;
        EXPECT_FALSE(r.read(c.bytes, c.limits)) << c.what;
        EXPECT_FALSE(r.errorString().isEmpty()) << c.what;
        EXPECT_TRUE(r.errorString().contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << r.errorString().toStdString();
        // Nothing read before the failure may remain. The truncated case loses 20 bytes: 18 of
        // closing tags and the last two of the second row, so a complete first row precedes the
        // cut and must still be discarded. The duplicate case differs only in letter case, which
        // column lookup ignores.
        EXPECT_EQ(r.recordCount(), 0) << c.what;
        EXPECT_TRUE(r.columnNames().isEmpty()) << c.what;
    }
    // The caps are inclusive: a file exactly at them is read.
    RowsetLimits exact;
    exact.maxBytes = good.size();
    exact.maxRows = 2;
    exact.maxColumns = 1;
    RowsetReader r;
    EXPECT_TRUE(r.read(good, exact)) << r.errorString().toStdString();
}

TEST(RowsetReader, ReadsFromADeviceAndCapsWhatItTakes)
{
    const QByteArray good = peerFile(column("a", "string", 1), "<z:row a='1'/>");
    QBuffer buffer;
    // QBuffer ignores setData once it is open, so the data goes in first.
    buffer.setData(good);
    buffer.open(QIODevice::ReadOnly);
    RowsetReader r;
    ASSERT_TRUE(r.read(&buffer)) << r.errorString().toStdString();
    EXPECT_EQ(r.recordCount(), 1);

    QBuffer big;
    big.setData(good);
    big.open(QIODevice::ReadOnly);
    RowsetLimits limits;
    limits.maxBytes = 10;
    EXPECT_FALSE(r.read(&big, limits));
    // One byte past the cap is enough to tell that the input is too long, hence 11 for a cap of
    // 10.
    EXPECT_LE(big.pos(), 11); // never reads far past the cap

    // This device was not opened, so the read must fail with a message.
    QBuffer closed;
    EXPECT_FALSE(r.read(&closed));
    EXPECT_FALSE(r.errorString().isEmpty());
}
