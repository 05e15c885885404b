/*
 * Seeds a scratch database with units and candidates, exports chosen ids through PersonDataEmport,
 * then unpacks the resulting archive and compares its entries, declared column types, rows and
 * photos with what was stored. The shared fixture holds the database connection, the AppState that
 * leads the export to it, and the output folder, so a test inserts its rows first, exports second
 * and reads back last. Tests of a refused export script the expected message box before the call,
 * and afterwards look at the box, the package path and the work folder. One test also carries a
 * package through UnzipToFolder and MergePackage into a second database.
 */
#include "exchange/DataPackage.h"

#include "Permissions.h"
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "archive/Bundra.h"
#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "exchange/PackageMerge.h"
#include "exchange/UnzipToFolder.h"
#include "formats/rowset/RowsetReader.h"
#include "platform/CleanText.h"
#include "platform/Db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <unistd.h>

using namespace quendal;
namespace db = platform::db;

namespace {

// Gives 36 upper-case characters with hyphens and no braces, which is exactly the length A00 is
// declared with in A01.xml. The same text serves as the base name of a candidate's photo file.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Writes a file, making its folders first.
void writeFileIn(const QString &path, const QByteArray &content)
{
    // A failed assertion returns from this helper alone; the calling test goes on, with the
    // failure recorded. mkpath also succeeds when the folder is already there.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    writeFile(path, content);
}

// Pads a level code with zeros on the right to the 15 characters of DmCod: "001001" becomes
// "001001000000000". A unit row holds both forms, the padded one in DmCod and the bare one in
// DmLevCod.
QString unitCode(const QString &level) { return level.leftJustified(15, u'0'); }

// The attributes of each column's s:datatype in a rowset file, by column name.
QHash<QString, QXmlStreamAttributes> declaredTypes(const QByteArray &xml)
{
    QHash<QString, QXmlStreamAttributes> types;
    QXmlStreamReader reader(xml);
    // An s:datatype element does not name its column. It sits inside the s:AttributeType that
    // does, so the name last seen is carried forward until the datatype turns up.
    QString column;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Compares the qualified name, prefix included, so the file has to use the prefix "s:"
        // itself and not merely the same namespace.
        if (reader.qualifiedName() == u"s:AttributeType")
            column = reader.attributes().value(QStringLiteral("name")).toString();
        else if (reader.qualifiedName() == u"s:datatype")
            types.insert(column, reader.attributes());
    }
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. After
    // malformed XML the test is marked failed and gets the types gathered up to that point.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return types;
}

// The order of the members matters: conn is initialised from home, so home has to be declared
// first, and by the same rule it outlives conn. The output folder is apart from home, so that a
// listing of it shows what an export left there and nothing of the installation.
struct DataPackageTest : ::testing::Test {
    TestHome home;
    QSqlDatabase conn = home.db();
    AppState state;
    ScriptedMessages boxes;
    QTemporaryDir out;

    void SetUp() override
    {
        state.ProgramDir = home.path();
        // The export is given the connection by name, not the object, so rows a test writes
        // through conn are the ones it reads.
        state.DbConnName = conn.connectionName();
        state.UserUnitCode = unitCode("001");
        state.PhotoPath = home.file(files::Photos);
        // The units go in with 001002 ahead of 001001, so their insertion order differs from the
        // order expected in KDTB76.xml and a missing sort shows up.
        addUnit("001", "本单位");
        addUnit("001002", "二处");
        addUnit("001001", "一处");
        addUnit("001001001", "一处一科");
    }

    // Stores the level twice, padded as the code and bare as the level code. The address is built
    // from the name, which lets a test tell whether a row's columns stayed together: "一处" gives
    // "一处路1号".
    void addUnit(const QString &level, const QString &name)
    {
        db::exec(conn,
                 "insert into KDTB76(DmCod, DmCpt, DmHnd, DmAttr, DmLevCod, Address, PostalCode, PhoneCode, "
                 "PersonName, DmAbr) values(?,?,?,?,?,?,?,?,?,?)",
                 {unitCode(level), name, "hnd", "1", level, name + "路1号", "100000", "010-1", "联系人", "简"});
    }

    // The order number goes into A0199. Without a unit an invalid QVariant is bound, which stores
    // null in A0115A. The default id is evaluated anew at each call, so candidates do not share
    // one; a test passes its own id where the value matters.
    QString addCandidate(int order, const QString &name, const QVariant &unit = QVariant(),
                         const QString &id = newId())
    {
        db::exec(conn, "insert into A01(A00, A0199, A0101, A0102, A0104, A0115, A0115A) values(?,?,?,?,?,?,?)",
                 {id, order, name, "1", "1960-03-01", "研究所", unit});
        return id;
    }

    // The package is a zip archive although its name ends in .arj, which is why ordinary zip tools
    // can be run on it below.
    QString packagePath() const { return out.filePath("unit.arj"); }
    // The folder the export gathers its files in before packing. It lies under home, and tests
    // check that it is gone after success and after refusal alike.
    QString workFolder() const { return home.file(files::ExportWork); }

    // Returns the names sorted, so comparisons do not depend on the order of packing. The sort
    // goes by character code, which puts a lower-case name such as "a14.xml" behind the upper-case
    // ones.
    static QStringList entries(const QString &archive)
    {
        bundra::cUnzip unzip;
        unzip.setZipFile(archive);
        EXPECT_EQ(unzip.Directory(), 0) << unzip.LastError().toStdString();
        QStringList names;
        // Entries are numbered from 1, and FileCount is read after Directory has loaded the list.
        for (int i = 1; i <= unzip.FileCount(); ++i)
            names << unzip.Filename(i);
        names.sort();
        return names;
    }

    // Unpacks the package into a folder of its own; returns that folder.
    QString unpack(const QString &archive)
    {
        // The counter gives a fresh folder per call, "unpacked-1", then "unpacked-2", so a test
        // that unpacks twice cannot find files of the first package in the second.
        const QString folder = out.filePath("unpacked-" + QString::number(++m_unpacked));
        bundra::cUnzip unzip;
        unzip.setZipFile(archive);
        unzip.setUnzipFolder(folder);
        EXPECT_TRUE(unzip.Unzip()) << unzip.LastError().toStdString();
        return folder;
    }

    static rowset::RowsetReader rowsetOf(const QString &folder, const QString &entry)
    {
        // The reader is handed back after the local file has closed, so callers work on the rows
        // already read and the unpacked file may be read again separately.
        rowset::RowsetReader reader;
        QFile file(QDir(folder).filePath(entry));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << entry.toStdString();
        EXPECT_TRUE(reader.read(&file)) << entry.toStdString() << ": " << reader.errorString().toStdString();
        return reader;
    }

    // The values of one column, row by row, as text ("<null>" for Null).
    static QStringList column(const rowset::RowsetReader &reader, const QString &name)
    {
        // A column that is not there gives a negative index and fails here under its name. Null
        // gets its own marker because toString would turn both null and empty text into an empty
        // string.
        const int index = reader.indexOf(name);
        EXPECT_GE(index, 0) << name.toStdString();
        QStringList values;
        for (const auto &row : reader.rows())
            values << (row.value(index).isValid() ? row.value(index).toString() : QStringLiteral("<null>"));
        return values;
    }

    // Uses the same target path at each call, so a second export in one test meets the package of
    // the first.
    bool exportIds(const QStringList &ids) { return PersonDataEmport(state, packagePath(), ids); }

private:
    int m_unpacked = 0;
};

TEST_F(DataPackageTest, OneCandidateWithoutPhotoGivesEveryEntryAndNoPicture)
{
    // A set's entry takes the table name as stored, case and all.
    db::exec(conn, "update S_InfoTable set TblName = 'a14' where TblName = 'A14'");
    const QString id = addCandidate(1, "张三", unitCode("001001"));
    // A photo of someone not selected stays out.
    writeFile(QDir(state.PhotoPath).filePath(newId() + ".jpg"), "other");

    ASSERT_TRUE(exportIds({id}));
    // Twenty entries: fifteen for the sets, A01 to B01 with a14 among them, and five more would be
    // too many, so the remaining places are PersonLst, KDTB76, UnitCod, Version and the renamed
    // a14 itself. A set without rows still gets its entry.
    EXPECT_EQ(entries(packagePath()),
              QStringList({"A01.xml", "A02.xml", "A03.xml", "A04.xml", "A05.xml", "A06.xml", "A08.xml", "A09.xml",
                           "A10.xml", "A11.xml", "A12.xml", "A13.xml", "A15.xml", "A21.xml", "B01.xml", "KDTB76.xml",
                           "PersonLst.xml", "UnitCod.xml", "Version.xml", "a14.xml"}));
    EXPECT_FALSE(QFileInfo::exists(workFolder()));

    const QString folder = unpack(packagePath());
    EXPECT_EQ(rowsetOf(folder, "A01.xml").recordCount(), 1);
    // The candidate has no A02 row. The rowset must still declare its columns, so that a receiver
    // can read it like a filled one.
    const auto empty = rowsetOf(folder, "A02.xml");
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_EQ(empty.columnNames(), QStringList({"A00", "A0299", "A0201", "A0201A", "A0202", "A0203", "A0204"}));

    const auto unit = rowsetOf(folder, "UnitCod.xml");
    EXPECT_EQ(unit.columnNames(), QStringList({"Dmcod", "DmCpt", "DmLevCod"}));
    // The unit sent here is the sender's own, 001, and not 001001, to which the candidate belongs.
    // Its code travels padded and its level code bare.
    EXPECT_EQ(column(unit, "Dmcod"), QStringList({unitCode("001")}));
    EXPECT_EQ(column(unit, "DmCpt"), QStringList({"本单位"}));
    EXPECT_EQ(column(unit, "DmLevCod"), QStringList({"001"}));
}

TEST_F(DataPackageTest, PhotosOfSelectedCandidatesTravelByteForByte)
{
    const QString withPhoto = addCandidate(1, "甲");
    const QString without = addCandidate(2, "乙");
    // The bytes include a zero and a carriage return with line feed, and multi-byte text follows,
    // so a copy made as text or cut at the first zero would differ.
    const QByteArray jpeg = QByteArray::fromHex("FFD8FFE0000102030D0A1A") + "照片";
    writeFile(QDir(state.PhotoPath).filePath(withPhoto + ".jpg"), jpeg);
    // An id that is not of the id form never becomes a path, even with a file to match.
    writeFileIn(home.file("evil.jpg"), "outside");

    // The malformed id does not make the export fail. It is passed along with two good ones, and
    // the call is still expected to succeed.
    ASSERT_TRUE(exportIds({withPhoto, without, "../evil"}));
    const QStringList names = entries(packagePath());
    EXPECT_TRUE(names.contains(withPhoto + ".jpg"));
    EXPECT_FALSE(names.contains(without + ".jpg"));
    // Counts the pictures as well as looking for names, so the outside file would be noticed under
    // whatever name it had been packed.
    EXPECT_EQ(names.filter(".jpg").size(), 1);
    EXPECT_EQ(readFile(QDir(unpack(packagePath())).filePath(withPhoto + ".jpg")), jpeg);
}

// Photos are JPEG already and go in stored; the rowsets are deflated. Any zip reader takes both:
// Python's zipfile reads every entry back to the bytes our own unpacking gives.
TEST_F(DataPackageTest, PhotosAreStoredRowsetsDeflatedAndAnotherReaderTakesThePackage)
{
    const QString id = addCandidate(1, "甲");
    // Four thousand equal bytes would shrink greatly under deflate. Finding them stored therefore
    // shows that the method was chosen for photos, not that compression brought no gain.
    const QByteArray jpeg = QByteArray::fromHex("FFD8FFE0") + QByteArray(4000, 'j');
    writeFile(QDir(state.PhotoPath).filePath(id + ".jpg"), jpeg);
    ASSERT_TRUE(exportIds({id}));

    bundra::cUnzip unzip;
    unzip.setZipFile(packagePath());
    ASSERT_EQ(unzip.Directory(), 0) << unzip.LastError().toStdString();
    QHash<QString, QString> methods;
    for (int i = 1; i <= unzip.FileCount(); ++i)
        methods.insert(unzip.Filename(i), unzip.FileCompressionMethod(i));
    // Asserts before the loop, because a missing photo entry would give an empty method here and
    // make the rest pointless.
    ASSERT_EQ(methods.value(id + ".jpg"), "Stored");
    for (const QString &name : methods.keys()) {
        if (name.endsWith(".xml"))
            EXPECT_EQ(methods.value(name), "Deflate") << name.toStdString();
    }

    // Looks at the usual system path first and then searches PATH. Without Python the test ends as
    // skipped, but the checks of the methods above have already run and their failures still
    // count.
    const QString python = QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                                 : QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // testzip reads each entry, checks its CRC and returns the first bad name or None. The script
    // then prints name, method number and SHA-1 for an entry on one line, parted by spaces, which
    // the loop below splits into exactly three pieces.
    const QString script =
        QStringLiteral("import hashlib, sys, zipfile\n"
                       "z = zipfile.ZipFile(sys.argv[1])\n"
                       "assert z.testzip() is None\n"
                       "for i in z.infolist():\n"
                       "    print(i.filename, i.compress_type, hashlib.sha1(z.read(i)).hexdigest())\n");
    QProcess p;
    p.start(python, {"-c", script, packagePath()});
    // False when the process could not be started as well as when it ran out of time, so the exit
    // code read next belongs to a finished run.
    ASSERT_TRUE(p.waitForFinished(180000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString folder = unpack(packagePath());
    QStringList read;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ');
        ASSERT_EQ(parts.size(), 3) << line.toStdString();
        read << parts[0];
        // In the zip format method 0 is stored and 8 is deflated.
        EXPECT_EQ(parts[1], parts[0].endsWith(".jpg") ? "0" : "8") << line.toStdString();
        const QByteArray ours = readFile(QDir(folder).filePath(parts[0]));
        EXPECT_EQ(parts[2], QCryptographicHash::hash(ours, QCryptographicHash::Sha1).toHex()) << line.toStdString();
    }
    // The two readers may list entries in different orders, so both sides are sorted before they
    // are compared.
    read.sort();
    EXPECT_EQ(read, entries(packagePath()));
}

// The rows of a query, one line a row, its values joined by "|".
QStringList rowsOf(const QSqlDatabase &conn, const QString &sql)
{
    QStringList rows;
    for (auto rs = db::query(conn, sql); !rs.eof(); rs.moveNext()) {
        QStringList values;
        // A null value becomes an empty string here. A query that has to tell null from empty must
        // mark it itself, as the one on KDTB76 does with coalesce.
        for (int i = 0; i < rs.fieldCount(); ++i)
            values << rs.value(i).toString();
        rows << values.join(u'|');
    }
    return rows;
}

// A package of many files, the rowsets deflated on worker threads while the next is written,
// the photos stored: Info-ZIP's unzip tests it clean, and the import unpacks and merges it into
// another installation with every row and photo as sent.
TEST_F(DataPackageTest, APackageOfManyCandidatesTestsCleanAndMergesIntoAnotherInstallation)
{
    QStringList ids;
    QHash<QString, QByteArray> photos;
    // Forty candidates with three A02 rows each make 120 rows. The odd-numbered ones get a photo,
    // so twenty pictures lie among candidates that have none.
    for (int n = 1; n <= 40; ++n) {
        const QString id = addCandidate(n, QStringLiteral("候选人%1").arg(n), unitCode("001001"));
        for (int record = 1; record <= 3; ++record)
            db::exec(conn, "insert into A02(A00, A0299, A0202) values(?,?,?)",
                     {id, record, QStringLiteral("学校%1-%2").arg(n).arg(record)});
        if (n % 2) {
            // The number is repeated in the content, so photos of different candidates differ and
            // a mix-up during the merge shows.
            photos.insert(id, QByteArray::fromHex("FFD8FFE0") + QByteArray::number(n).repeated(500));
            writeFile(QDir(state.PhotoPath).filePath(id + ".jpg"), photos.value(id));
        }
        ids << id;
    }
    ASSERT_TRUE(exportIds(ids));

    // This check is left out where the tool is not installed, and the merge below runs in either
    // case. With -t the archive is tested without writing files, and -q keeps the output short.
    const QString infoZip = QStandardPaths::findExecutable("unzip");
    if (!infoZip.isEmpty()) {
        QProcess test;
        test.start(infoZip, {"-tq", packagePath()});
        ASSERT_TRUE(test.waitForFinished(60000));
        EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();
    }

    // A second installation with its own database and photo folder. Its own unit has the same code
    // as the sender's but another name, so codes have to be moved on import to avoid a clash.
    TestHome receiver;
    QSqlDatabase to = receiver.db();
    AppState toState;
    toState.ProgramDir = receiver.path();
    toState.DbConnName = to.connectionName();
    toState.UserUnitCode = unitCode("001");
    toState.PhotoPath = receiver.file(files::Photos);
    // The sender's own unit comes in under a unit of its own name: nothing here is renamed.
    for (const auto &[level, name] : {std::pair{"001", "接收单位"}, std::pair{"001002", "本单位"}})
        db::exec(to, "insert into KDTB76(DmCod, DmLevCod, DmCpt) values(?,?,?)", {unitCode(level), level, name});
    const QString folder = receiver.file("inputTemp");
    // Unpacking comes first, since the merge takes its rowsets and photos from this folder.
    ASSERT_TRUE(UnzipToFolder(to, packagePath(), folder));
    // The sender's tree is hung below 001002: its leading 001 is replaced by 001002, so 001001
    // becomes 001002001 and 001001001 becomes 001002001001. The last check of this test expects
    // exactly these codes.
    ASSERT_EQ(MergePackage(toState, folder, ids, "001002"), MergeOutcome::Merged);

    for (const char *sql : {"select A00, A0199, A0101, A0104 from A01 order by A0199",
                            "select A00, A0299, A0202 from A02 order by A00, A0299"}) {
        SCOPED_TRACE(sql);
        const QStringList sent = rowsOf(conn, sql);
        // The number of rows is checked on its own, because two empty results would also be equal.
        EXPECT_EQ(sent.size(), QString(sql).contains("A02") ? 120 : 40);
        EXPECT_EQ(rowsOf(to, sql), sent);
    }
    // Candidates with even numbers are not in the hash, so value() gives an empty array as what is
    // expected for them.
    for (const QString &id : std::as_const(ids))
        EXPECT_EQ(readFile(QDir(toState.PhotoPath).filePath(id + ".jpg")), photos.value(id)) << id.toStdString();
    // The units come in whole, their shorthands too, below the receiving unit.
    EXPECT_EQ(rowsOf(to, "select DmLevCod, DmCpt, coalesce(DmHnd, '<null>') from KDTB76 order by DmLevCod"),
              QStringList({"001|接收单位|<null>", "001002|本单位|hnd", "001002001|一处|hnd", "001002001001|一处一科|hnd",
                           "001002002|二处|hnd"}));
}

TEST_F(DataPackageTest, PersonListCarriesCaptionsDateTextAndNullsForAMissingUnit)
{
    // The order numbers run against the order of insertion, 2 before 1, so the list comes out
    // right only when it is sorted by A0199.
    const QString placed = addCandidate(2, "张三", unitCode("001001"));
    const QString unplaced = addCandidate(1, "李四");
    // No unit has the code 009. The stored code is not passed on: both dmCod and A0115A are
    // expected as null, just as for the candidate without a unit.
    const QString unknownUnit = addCandidate(3, "王五", unitCode("009"));
    db::exec(conn, "update A01 set A0102 = '2', A0104 = null where A00 = ?", {unplaced});
    // Code 1 is sent as 男 and 2 as 女. A code with no caption, such as this 7, is sent as null and
    // not as the bare number.
    db::exec(conn, "update A01 set A0102 = '7' where A00 = ?", {unknownUnit});
    addCandidate(4, "未选");

    db::exec(conn, "update KDTB76 set DmHnd = '' where DmLevCod = '001001'");
    db::exec(conn, "update KDTB76 set DmHnd = null where DmLevCod = '001002'");
    ASSERT_TRUE(exportIds({placed, unplaced, unknownUnit}));
    const QString folder = unpack(packagePath());
    const auto list = rowsetOf(folder, "PersonLst.xml");
    EXPECT_EQ(list.columnNames(), QStringList({"A0199", "A00", "A0101", "A0115", "A0104", "A0102", "dmCod", "A0115A"}));
    // In order number order; the unit travels as code (dmCod) and caption (A0115A).
    EXPECT_EQ(column(list, "A00"), QStringList({unplaced, placed, unknownUnit}));
    EXPECT_EQ(column(list, "A0199"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(list, "A0104"), QStringList({"<null>", "1960-03-01", "1960-03-01"}));
    EXPECT_EQ(column(list, "A0102"), QStringList({"女", "男", "<null>"}));
    EXPECT_EQ(column(list, "dmCod"), QStringList({"<null>", unitCode("001001"), "<null>"}));
    EXPECT_EQ(column(list, "A0115A"), QStringList({"<null>", "一处", "<null>"}));
    // The list carries the date as plain text, while A01.xml declares the same field as dateTime.
    EXPECT_EQ(list.columnType(list.indexOf("A0104")), "string");

    // Every unit of the sender, whoever was selected, shallow levels first, every column.
    const auto units = rowsetOf(folder, "KDTB76.xml");
    EXPECT_EQ(units.columnNames(), QStringList({"DmCod", "DmCpt", "DmHnd", "DmLevCod", "Address", "PostalCode",
                                                "PhoneCode", "PersonName", "DmAbr", "DmAttr"}));
    // Shorter level codes come first, then code order within one length. A plain text sort would
    // put 001001001 ahead of 001002.
    EXPECT_EQ(column(units, "DmLevCod"), QStringList({"001", "001001", "001002", "001001001"}));
    // A shorthand travels as it is kept: empty as empty, none as none.
    EXPECT_EQ(column(units, "DmHnd"), QStringList({"hnd", "", "<null>", "hnd"}));
    EXPECT_EQ(column(units, "Address"), QStringList({"本单位路1号", "一处路1号", "二处路1号", "一处一科路1号"}));
    EXPECT_EQ(column(units, "DmAttr"), QStringList({"1", "1", "1", "1"}));
}

TEST_F(DataPackageTest, SetRowsComeInTheirOrder)
{
    // Ids chosen so that id order and order number differ.
    const QString first = addCandidate(2, "甲", QVariant(), "BBBBBBBB-0000-4000-8000-000000000000");
    const QString second = addCandidate(1, "乙", QVariant(), "AAAAAAAA-0000-4000-8000-000000000000");
    // The rows go in as 甲二, 乙一, 甲一 and must come out as 乙一, 甲一, 甲二: candidate by candidate, and by
    // A0299 within one candidate.
    for (const auto &[id, number, school] : QList<std::tuple<QString, int, QString>>{
             {first, 2, "甲二"}, {second, 1, "乙一"}, {first, 1, "甲一"}})
        db::exec(conn, "insert into A02(A00, A0299, A0202) values(?,?,?)", {id, number, school});
    // A one-row set whose mark is missing goes by id.
    db::exec(conn, "update S_InfoTable set Property = null where TblName = 'A12'");
    // Inserted with 甲 first, though 乙 has the lower id, so insertion order alone would give the
    // wrong result.
    db::exec(conn, "insert into A12(A00, A1201) values(?, '甲')", {first});
    db::exec(conn, "insert into A12(A00, A1201) values(?, '乙')", {second});
    // The new database already holds version row 1 with value 08. Adding 3 and then 0 around it
    // makes the expected order 0, 1, 3 differ from the order of insertion. The leading zeros check
    // that VerValue stays text.
    db::exec(conn, "insert into Version(VerCod, Ver, VerRemark, VerValue) values(3, 'V3', 't', '09')");
    db::exec(conn, "insert into Version(VerCod, Ver, VerRemark, VerValue) values(0, 'V0', 't', '07')");

    ASSERT_TRUE(exportIds({first, second}));
    const QString folder = unpack(packagePath());
    EXPECT_EQ(column(rowsetOf(folder, "A01.xml"), "A0101"), QStringList({"乙", "甲"}));
    EXPECT_EQ(column(rowsetOf(folder, "A02.xml"), "A0202"), QStringList({"乙一", "甲一", "甲二"}));
    EXPECT_EQ(column(rowsetOf(folder, "A12.xml"), "A1201"), QStringList({"乙", "甲"}));
    const auto version = rowsetOf(folder, "Version.xml");
    EXPECT_EQ(version.columnNames(), QStringList({"VerCod", "Ver", "VerRemark", "VerValue"}));
    EXPECT_EQ(column(version, "VerCod"), QStringList({"0", "1", "3"}));
    EXPECT_EQ(column(version, "VerValue"), QStringList({"07", "08", "09"}));
}

TEST_F(DataPackageTest, ColumnsAreDeclaredWithTheKindsOfAPeersFields)
{
    // A column nothing describes is declared as long text, so no value overflows it.
    db::exec(conn, "alter table A14 add column Extra TEXT");
    const QString id = addCandidate(1, "张三", unitCode("001"));
    db::exec(conn, "insert into A05(A00, A0599, A0501, A0505) values(?, 1, '1990-09-01', '进修')", {id});
    // SQLite accepts an empty string in a number column, which is how such a blank can be in the
    // data at all.
    db::exec(conn, "insert into A13(A00, A1301, A1302) values(?, 3, '')", {id});
    ASSERT_TRUE(exportIds({id}));
    const QString folder = unpack(packagePath());

    // One row names a column of one entry and the attributes its s:datatype must have.
    struct Case {
        const char *file;
        const char *column;
        const char *type;
        const char *maxLength; // empty: not checked
        bool longText;
    };
    // Takes samples of each kind: short text with its length, whole numbers, dates and long text.
    // A0104 appears twice, as dateTime in A01.xml and as a string of 10 in PersonLst.xml, since
    // the kind depends on the entry as well as on the field.
    const Case cases[] = {
        {"A01.xml", "A00", "string", "36", false},        {"A01.xml", "A0101", "string", "20", false},
        {"A01.xml", "A0102", "string", "255", false},     {"A01.xml", "A0115A", "string", "15", false},
        {"A01.xml", "A0126", "string", "4", false},       {"A01.xml", "A0104", "dateTime", "", false},
        {"A01.xml", "A0199", "int", "4", false},          {"A01.xml", "A0136", "int", "4", false},
        {"A05.xml", "A0599", "int", "4", false},          {"A05.xml", "A0501", "dateTime", "", false},
        {"A05.xml", "A0505", "string", "536870910", true}, {"A13.xml", "A1301", "int", "4", false},
        {"A14.xml", "Extra", "string", "536870910", true}, {"B01.xml", "B0103", "string", "536870910", true},
        {"KDTB76.xml", "DmCod", "string", "15", false},   {"KDTB76.xml", "PostalCode", "string", "6", false},
        {"PersonLst.xml", "A0104", "string", "10", false}, {"Version.xml", "VerCod", "int", "4", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.column);
        const auto types = declaredTypes(readFile(QDir(folder).filePath(c.file)));
        ASSERT_TRUE(types.contains(c.column));
        const QXmlStreamAttributes a = types.value(c.column);
        EXPECT_EQ(a.value("dt:type").toString(), c.type);
        if (*c.maxLength) {
            EXPECT_EQ(a.value("dt:maxLength").toString(), c.maxLength);
        }
        // A missing attribute reads as an empty string, so for ordinary columns this demands that
        // rs:long is absent, not that it is "false".
        EXPECT_EQ(a.value("rs:long").toString(), c.longText ? "true" : "");
        if (QByteArray(c.type) == "dateTime") {
            EXPECT_EQ(a.value("rs:dbtype").toString(), "variantdate");
        }
    }

    // Dates travel as date and time; a blank in a number field is no value there.
    const auto a05 = rowsetOf(folder, "A05.xml");
    // Checked once through the reader and once in the raw bytes. The raw form fixes the exact text
    // that goes into the file, a date with a midnight time, which the reader alone would not show.
    EXPECT_EQ(a05.rows().at(0).at(a05.indexOf("A0501")).toDateTime().date(), QDate(1990, 9, 1));
    EXPECT_TRUE(readFile(QDir(folder).filePath("A05.xml")).contains("A0501='1990-09-01T00:00:00'"));
    const auto a13 = rowsetOf(folder, "A13.xml");
    EXPECT_EQ(column(a13, "A1301"), QStringList({"3"}));
    // The blank stored above arrives as null. In text fields an empty string stays an empty
    // string, as the B01 test shows.
    EXPECT_EQ(column(a13, "A1302"), QStringList({"<null>"}));
}

TEST_F(DataPackageTest, LongTextWithLineBreaksAndNullVersusEmptySurvive)
{
    const QString id = addCandidate(1, "张三");
    // Values are written as XML attributes, where a parser turns a raw tab or line break into a
    // space. They survive only when written as character references, and the angle brackets,
    // ampersand and quotes need escaping as well.
    const QString memo = QStringLiteral("第一行\r\n第二行\t制表 & <标记> '引号' \"双引号\"\n");
    db::exec(conn, "insert into B01(A00, B0101, B0102, B0103) values(?, '', ?, null)", {id, memo});
    ASSERT_TRUE(exportIds({id}));

    const auto b01 = rowsetOf(unpack(packagePath()), "B01.xml");
    ASSERT_EQ(b01.recordCount(), 1);
    const auto &row = b01.rows().at(0);
    EXPECT_EQ(row.at(b01.indexOf("B0102")).toString(), memo);
    // Empty and null have to stay apart: B0101 comes back as a valid value with no text, B0103 as
    // an invalid one.
    const QVariant empty = row.at(b01.indexOf("B0101"));
    EXPECT_TRUE(empty.isValid());
    EXPECT_EQ(empty.toString(), "");
    EXPECT_FALSE(row.at(b01.indexOf("B0103")).isValid());
}

TEST_F(DataPackageTest, EveryTextTheInputsAndTheSaveLeaveTravelsInThePackage)
{
    // Every UTF-16 code unit once, as a clerk could paste it, cleaned as every input and save cleans it.
    QString everything;
    // The counter is wider than 16 bits on purpose: a char16_t could not pass 0xFFFF, and the loop
    // would not end. The run takes in surrogate halves, control characters, 0xFFFE and 0xFFFF,
    // which XML cannot hold as they are.
    for (char32_t u = 1; u <= 0xFFFF; ++u)
        everything += QChar(char16_t(u));
    // The cleaned text is both what is stored and what is expected back, so the test ties
    // cleanText to the export: whatever the one lets through, the other must be able to write.
    const QString memo = platform::cleanText(everything);
    // The vertical tab inside the name is dropped by the cleaning, so 张三丰 is expected in the list.
    const QString name = platform::cleanText(QStringLiteral("张\u000B三丰"));
    const QString id = addCandidate(1, name);
    db::exec(conn, "insert into B01(A00, B0102) values(?, ?)", {id, memo});
    ASSERT_TRUE(exportIds({id}));

    const QString folder = unpack(packagePath());
    EXPECT_EQ(column(rowsetOf(folder, "PersonLst.xml"), "A0101"), QStringList{"张三丰"});
    const auto b01 = rowsetOf(folder, "B01.xml");
    ASSERT_EQ(b01.recordCount(), 1);
    EXPECT_EQ(b01.rows().at(0).at(b01.indexOf("B0102")).toString(), memo);
}

// A stored value the package cannot carry stops the export. The clerk reads which
// candidate, set and field and what is wrong; the file and row wait in the details.
struct UnsendableValue {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // and underscores.
    const char *name;
    const char *candidate;
    // Runs after the candidate has been added and puts the bad value in place. It does nothing
    // where the name itself is the bad value.
    std::function<void(QSqlDatabase &, const QString &id)> store;
    const char *said;    // after "人员“name”（编号 id）"
    const char *details; // the whole of the details
};

// Joins the package fixture with a parameter, so the seeded units and the helpers are there for
// these cases too.
class UnsendableValueTest : public DataPackageTest, public ::testing::WithParamInterface<UnsendableValue> {};

TEST_P(UnsendableValueTest, StopsTheExportNamingCandidateSetAndField)
{
    const UnsendableValue &c = GetParam();
    // What the inputs now keep out or the import refuses: text stored before is refused, never sent broken.
    const QString id = addCandidate(1, QString::fromUtf8(c.candidate));
    // Writes straight to the database, past any cleaning, which is how text from before can look.
    c.store(conn, id);
    const QString photo = home.file(files::Photos) + "/" + id + ".jpg";
    writeFileIn(photo, "photo");
    // Covers the database file and the photo together. Equal digests before and after show that a
    // refused export altered neither.
    const auto digest = [&] { return TestHome::fileDigest(home.dbPath()) + TestHome::fileDigest(photo); };
    const QByteArray before = digest();

    // The box shows the cleaned name, so 张 and 三丰 appear joined although the stored name has a
    // control character between them. The expectation is set before the export because the box
    // comes up during the call.
    boxes.expect(QStringLiteral("人员“%1”（编号 %2）").arg(platform::cleanText(QString::fromUtf8(c.candidate)), id) +
                 QString::fromUtf8(c.said));
    EXPECT_FALSE(exportIds({id}));
    ASSERT_EQ(boxes.shown().size(), 1);
    const auto box = boxes.only();
    EXPECT_EQ(box.title, "人员信息导出");
    EXPECT_EQ(box.details, QString::fromUtf8(c.details));
    EXPECT_FALSE(QFileInfo::exists(packagePath()));
    EXPECT_FALSE(QFileInfo::exists(workFolder()));
    EXPECT_EQ(digest(), before);
}

// The entry named in the details depends on the check that fails: control characters in A0101 and
// A0115 are reported from PersonLst.xml, an over-long name from A01.xml. That name has 2 + 3 × 10
// = 32 characters against a limit of 20.
const UnsendableValue kUnsendableValues[] = {
    {"ManualLineBreakInTheName", "张\u000B三丰", [](QSqlDatabase &, const QString &) {},
     "的“基本信息”中“姓名”含有数据包无法保存的字符（如控制字符），不能导出！",
     "PersonLst.xml：第 1 行“A0101”列含有 XML 无法表示的字符"},
    {"ControlCharacterInTheWorkUnit", "李四",
     [](QSqlDatabase &db, const QString &id) {
         db::exec(db, "update A01 set A0115 = ? where A00 = ?", {QStringLiteral("研究\u0001所"), id});
     },
     "的“基本信息”中“工作单位”含有数据包无法保存的字符（如控制字符），不能导出！",
     "PersonLst.xml：第 1 行“A0115”列含有 XML 无法表示的字符"},
    {"OverLongName", "欧阳一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十",
     [](QSqlDatabase &, const QString &) {}, "的“基本信息”中“姓名”超过 20 个字符（现有 32 个），不能导出！",
     "A01.xml：第 1 行“A0101”列超过 20 个字符"},
    {"ControlCharacterInAnotherSet", "王五",
     [](QSqlDatabase &db, const QString &id) {
         db::exec(db, "insert into A02(A00, A0299, A0202) values(?, 1, ?)", {id, QStringLiteral("北京\u0002大学")});
     },
     "的“学习经历”中“就读院校”含有数据包无法保存的字符（如控制字符），不能导出！",
     "A02.xml：第 1 行“A0202”列含有 XML 无法表示的字符"},
};

// Uses the name field as the suffix, so a failure reads as .../OverLongName and not as a bare
// index.
INSTANTIATE_TEST_SUITE_P(DataPackage, UnsendableValueTest, ::testing::ValuesIn(kUnsendableValues),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DataPackageTest, ManyIdsBeyondTheBoundValueLimitStillSelectTheirCandidates)
{
    QStringList ids;
    // 40000 ids are more than SQLite's default limit of 32766 bound values in a statement, so they
    // cannot all be bound in one. Two of them belong to candidates, one near the start and one at
    // the very end, and a list cut short would lose the second.
    for (int i = 0; i < 40000; ++i)
        ids << newId();
    const QString a = addCandidate(1, "甲", QVariant(), ids.at(17));
    const QString b = addCandidate(2, "乙", QVariant(), ids.at(39999));
    addCandidate(3, "未选");
    db::exec(conn, "insert into A02(A00, A0299, A0202) values(?, 1, 'x')", {b});

    ASSERT_TRUE(exportIds(ids));
    const QString folder = unpack(packagePath());
    EXPECT_EQ(column(rowsetOf(folder, "PersonLst.xml"), "A00"), QStringList({a, b}));
    EXPECT_EQ(column(rowsetOf(folder, "A01.xml"), "A00"), QStringList({a, b}));
    EXPECT_EQ(column(rowsetOf(folder, "A02.xml"), "A00"), QStringList({b}));
    // The ids' table is gone with the export.
    EXPECT_FALSE(db::scalar(conn, "select count(*) from temp.sqlite_master").toInt() > 0);
}

TEST_F(DataPackageTest, StaleWorkFilesAreNotPackedAndTheWorkFolderGoes)
{
    // Leaves three kinds of old file: one named like a rowset, one named like a photo, and one in
    // a subfolder.
    writeFileIn(workFolder() + "/stale.xml", "old");
    writeFileIn(workFolder() + "/" + newId() + ".jpg", "old photo");
    writeFileIn(workFolder() + "/sub/deep.txt", "old");
    const QString id = addCandidate(1, "张三");

    ASSERT_TRUE(exportIds({id}));
    const QStringList names = entries(packagePath());
    EXPECT_FALSE(names.contains("stale.xml"));
    EXPECT_TRUE(names.filter(".jpg").isEmpty());
    // The same twenty entries as for a lone candidate without a photo. The total also catches the
    // file from the subfolder, which is not looked for by name.
    EXPECT_EQ(names.size(), 20);
    EXPECT_FALSE(QFileInfo::exists(workFolder()));
}

TEST_F(DataPackageTest, AnEarlierPackageIsReplacedWholeNeverAppendedTo)
{
    const QString a = addCandidate(1, "甲");
    const QString b = addCandidate(2, "乙");
    // Just the first candidate has a photo, so finding it in the second package would mean that
    // old entries were kept.
    writeFile(QDir(state.PhotoPath).filePath(a + ".jpg"), "photo of a");
    ASSERT_TRUE(exportIds({a}));
    ASSERT_TRUE(entries(packagePath()).contains(a + ".jpg"));

    ASSERT_TRUE(exportIds({b}));
    EXPECT_FALSE(entries(packagePath()).contains(a + ".jpg"));
    EXPECT_EQ(column(rowsetOf(unpack(packagePath()), "PersonLst.xml"), "A00"), QStringList({b}));
    // The folder made by unpack also lies here, but it is a directory and the filter lists files
    // alone.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList({"unit.arj"})); // no partial file left
}

TEST_F(DataPackageTest, RefusalsLeaveNoPackageAndNoWorkFolder)
{
    const QString id = addCandidate(1, "张三");
    // One way to make the export refuse, together with the box it must bring up.
    struct Case {
        const char *what;
        std::function<void()> setUp;
        const char *message;
        platform::Icon icon;
        const char *title;
        const char *details = ""; // the database's words behind the details button
    };
    const Case cases[] = {
        {"nominating unit without its own unit", [&] { db::exec(conn, "delete from KDTB76 where DmLevCod = '001'"); },
         "系统没有设置推选单位，不能上报！", platform::Icon::Information, "数据上报"},
        {"no information set", [&] { db::exec(conn, "delete from S_InfoTable"); }, "系统没有设置人员信息集！",
         platform::Icon::Exclamation, "人员信息导入导出"},
        {"a value longer than its field",
         [&] {
             // 21 characters, one more than A0101 takes, to test the limit at its edge.
             db::exec(conn, "update A01 set A0101 = ? where A00 = ?", {QString(21, u'名'), id});
         },
         "的“基本信息”中“姓名”超过 20 个字符（现有 21 个），不能导出！", platform::Icon::Exclamation, "人员信息导出",
         "A01.xml：第 1 行“A0101”列超过 20 个字符"},
        {"a set whose table is missing",
         [&] {
             // The set is registered but has no table behind it, so reading it fails in the
             // database and SQLite's own words are expected in the details.
             db::exec(conn, "insert into S_InfoTable(TblName, Property) "
                            "values('A99', 1)");
         },
         "数据库操作失败。", platform::Icon::Exclamation, "人员信息导出", "no such table: A99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db::Transaction undo(conn); // each case starts from the same data
        c.setUp();
        // A box script of its own for each case, so the count below covers this refusal and not
        // those of earlier rows.
        ScriptedMessages caseBoxes;
        caseBoxes.expect(QString::fromUtf8(c.message));
        EXPECT_FALSE(exportIds({id}));
        ASSERT_EQ(caseBoxes.shown().size(), 1);
        EXPECT_EQ(caseBoxes.only().icon, c.icon);
        EXPECT_EQ(caseBoxes.only().title, QString::fromUtf8(c.title));
        EXPECT_TRUE(caseBoxes.only().details.contains(QString::fromUtf8(c.details)));
        EXPECT_FALSE(QFileInfo::exists(packagePath()));
        EXPECT_FALSE(QFileInfo::exists(workFolder()));
        // Stricter than the check on the package path: a partly written file under another name
        // would be found too.
        EXPECT_TRUE(QDir(out.path()).isEmpty());
    }
}

TEST_F(DataPackageTest, AWorkFolderThatCannotBeMadeIsNamedWithoutItsPath)
{
    const QString id = addCandidate(1, "张三");
    // A plain file at that path keeps a folder of the same name from being made.
    writeFileIn(workFolder(), "a file where the work folder goes");
    ScriptedMessages boxes;
    boxes.expect("程序的临时文件夹无法创建，数据包没有导出。");
    EXPECT_FALSE(exportIds({id}));
    EXPECT_FALSE(boxes.only().text.contains(home.path())) << boxes.only().text.toStdString();
    // The full path belongs in the details, in the platform's own notation, while the text of the
    // box must not show it.
    EXPECT_TRUE(boxes.only().details.contains(QDir::toNativeSeparators(workFolder())));
    EXPECT_FALSE(QFileInfo::exists(packagePath()));
}

TEST_F(DataPackageTest, AnotherEditionWithoutItsOwnUnitSendsAnEmptyUnitFile)
{
    db::exec(conn, "delete from KDTB76 where DmLevCod = '001'");
    // In the refusal test the same missing unit stops the export. With this RunMode it goes
    // through, and UnitCod.xml has its columns but no row.
    state.RunMode = static_cast<quendal::RunMode>(2);
    ASSERT_TRUE(exportIds({addCandidate(1, "张三")}));
    const auto unit = rowsetOf(unpack(packagePath()), "UnitCod.xml");
    EXPECT_EQ(unit.recordCount(), 0);
    EXPECT_EQ(unit.columnNames(), QStringList({"Dmcod", "DmCpt", "DmLevCod"}));
}

TEST_F(DataPackageTest, APackageWithTheLongestNameIsWrittenThroughAShortPartialName)
{
    // The name of the file written beside it keeps only the start of the package's name,
    // so that a name at the file system's limit leaves room for the marks of the write.
    const QString id = addCandidate(1, "张三");
    // 250 characters and ".arj" make 254, one below the 255 that common file systems allow for a
    // name. Adding a suffix to the whole name would go over that.
    const QString path = out.filePath("long/" + QString(250, u'x') + ".arj");
    writeFileIn(path, "an earlier package");
    ASSERT_TRUE(PersonDataEmport(state, path, {id}));
    EXPECT_TRUE(entries(path).contains("PersonLst.xml"));
    // Hidden files are listed as well, so a leftover partial file would be seen even under a
    // dotted name.
    EXPECT_EQ(QFileInfo(path).absoluteDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(path).fileName()});
}

TEST_F(DataPackageTest, AFailedPackIsShownAndLeavesTheEarlierFileAsItWas)
{
    const QString id = addCandidate(1, "张三");
    struct Case {
        const char *what;
        std::function<QString()> target; // the package path, with an earlier file there
        bool readOnlyFolder;             // nothing may be made in the package's folder
    };
    const Case cases[] = {
        {"folder without write permission",
         [&] {
             const QString path = out.filePath("locked/unit.arj");
             writeFileIn(path, "an earlier package");
             return path;
         },
         true},
        {"the target is a folder",
         [&] {
             // A folder with a file in it stands where the package should go, and a file cannot be
             // put in the place of a folder that is not empty.
             const QString path = out.filePath("folder/unit.arj");
             writeFileIn(path + "/inside.txt", "an earlier package");
             return path;
         },
         false},
    };
    // Collects the rows whose folder could not be locked, so that they are reported at the end
    // without stopping the others.
    QStringList notRun;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.target();
        // Optional, so that a lock is made just for the row that needs it. It is declared inside
        // the loop and lasts until the end of that round, past the checks.
        std::optional<ReadOnlyFolder> locked;
        if (c.readOnlyFolder) {
            // Comes after target() has written the earlier file, which would no longer be possible
            // in a locked folder.
            locked.emplace(QFileInfo(path).absolutePath());
            // Only this row needs the lock: the others still run.
            if (!locked->ok()) {
                notRun << c.what;
                continue;
            }
        }
        // Where the target is a folder, the file inside it stands for the earlier content, since a
        // folder itself has no bytes to compare.
        const QString earlier = QFileInfo(path).isDir() ? path + "/inside.txt" : path;
        const QByteArray before = TestHome::fileDigest(earlier);
        const QDir folder = QFileInfo(path).absoluteDir();
        // The listing is taken before the export and compared afterwards, so any file added or
        // removed beside the target shows.
        const QStringList beside = folder.entryList(QDir::AllEntries | QDir::Hidden);

        ScriptedMessages caseBoxes;
        caseBoxes.expect("");
        EXPECT_FALSE(PersonDataEmport(state, path, {id}));
        ASSERT_EQ(caseBoxes.shown().size(), 1);
        EXPECT_EQ(caseBoxes.only().title, "人员信息导出");
        EXPECT_EQ(caseBoxes.only().icon, platform::Icon::Exclamation);
        EXPECT_FALSE(caseBoxes.only().text.isEmpty());
        // The package by its name; where it is only behind the details button.
        EXPECT_FALSE(caseBoxes.only().text.contains(QFileInfo(path).absolutePath())) << caseBoxes.only().text.toStdString();
        EXPECT_FALSE(caseBoxes.only().text.contains(home.path())) << caseBoxes.only().text.toStdString();
        EXPECT_EQ(TestHome::fileDigest(earlier), before);
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden), beside); // no partial file left
        EXPECT_FALSE(QFileInfo::exists(workFolder()));
        // A folder its owner cannot write to cannot be emptied either, so the owner's rights are
        // set again to let the temporary folder be removed.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Skips at the very end, after the rows that could run have made their checks.
    if (!notRun.isEmpty())
        GTEST_SKIP() << "this file system keeps no immutable flag for root; not run: " << notRun.join(", ").toStdString();
}

} // namespace
