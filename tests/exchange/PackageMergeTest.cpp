/*
 * Exercises the merge of an unpacked package folder, XML rowset files and photos, into a receiving
 * database and photo folder. A typical test seeds the receiver, writes a package through the
 * fixture, scripts the message boxes it expects, runs the merge or one of its steps, then reads
 * rows and photos back. Refusals are checked by comparing a digest of the receiver taken before
 * and after. The table of bad packages runs one shared test body per entry, each spoiling a valid
 * package in one way. The last group stops the merge around its commit by swapping the rename or
 * flush of staged photos, and checks what the next settling does with the photos left waiting.
 */
#include "ScriptedMessages.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "core/shell/AppState.h"
#include "exchange/MergePlan.h"
#include "exchange/PackageMerge.h"
#include "exchange/PackageMergeSteps.h"
#include "exchange/StagedPhotos.h"
#include "platform/Db.h"
#include "tests/exchange/PackageFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quendal;
using platform::db::exec;
using rowset::RowsetColumn;
using Kind = rowset::RowsetColumn::Kind;

namespace {

// Unit codes are the level code padded with zeros to 15 characters: level 001 gives this one.
// Three more digits go one level down, so 001002 lies directly under it.
const QString kOwnUnit = "001000000000000";

// A receiver with its own unit 001 and, below it, 001002, the usual target of the merges.
// GoogleTest builds a new fixture for each test, so rows and photos do not carry over from one to
// the next.
struct PackageMergeTest : ::testing::Test {
    TestHome home;
    // Taken from home, so home has to stay declared above it: members are initialised in the order
    // of their declaration.
    QSqlDatabase db = home.db();
    AppState state;
    PackageFixture package;

    PackageMergeTest()
    {
        state.ProgramDir = home.path();
        // The code under test finds the database by connection name, so the helpers below query
        // the same database that it writes to.
        state.DbConnName = db.connectionName();
        state.PhotoPath = home.file("QuenPhotos");
        addUnit(kOwnUnit, "001", "本单位");
        // The unit the sender's earlier package came in as: sending again renames nothing.
        addUnit("001002000000000", "001002", "发送单位");
    }

    // Gives every unit the same old address. A test can then tell a row that was replaced whole
    // from one that was left alone or had just its name changed.
    void addUnit(const QString &code, const QString &level, const QString &name)
    {
        exec(db, "insert into KDTB76(DmCod, DmLevCod, DmCpt, Address) values(?,?,?,?)",
             {code, level, name, "旧地址"});
    }
    // Places the candidate under this installation's own unit; order goes into A0199, the number
    // new arrivals are counted on from.
    void addCandidate(const QString &id, int order, const QString &name = "旧人员")
    {
        exec(db, "insert into A01(A00, A0199, A0101, A0115A) values(?,?,?,?)", {id, order, name, kOwnUnit});
    }
    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        return platform::db::scalar(db, sql, params);
    }
    // Returns the first column of the result as text, in the order of the query. Callers that
    // compare several rows therefore need an order by.
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        QStringList out;
        auto rs = platform::db::query(db, sql, params);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs.value(0).toString();
        return out;
    }
    // The database file and every photo, to show a refusal changed nothing.
    QByteArray receiverDigest()
    {
        // Hidden files are included so that a leftover working file shows up as a change, and
        // sorting by name keeps the digest independent of the order in which the folder is listed.
        // Subfolders are not covered.
        QByteArray digest = TestHome::fileDigest(home.dbPath());
        const QDir photos(state.PhotoPath);
        for (const QString &name : photos.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            digest += name.toUtf8() + TestHome::fileDigest(photos.filePath(name));
        return digest;
    }
    QString photo(const QString &id) { return QDir(state.PhotoPath).filePath(id + ".jpg"); }
};

// The sender's root 001 is swapped for the target 001002 and the rest of the code is kept: 001003
// becomes 001002003 and 001003001 becomes 001002003001, padded again to 15 characters.
TEST_F(PackageMergeTest, UnitsAndCandidatesAreReBasedUnderTheTarget)
{
    // One candidate per way of finding a unit: a unit the package lists, no unit at all, and a
    // code the package's unit file does not contain. The last two end up directly under the
    // target.
    const QString inUnit = newCandidateId(), noUnit = newCandidateId(), unknownUnit = newCandidateId();
    package.writePackage({{inUnit, "甲", 1, "001003000000000"},
                          {noUnit, "乙", 2, QVariant()},
                          {unknownUnit, "丙", 3, "009009000000000"}},
                         {{"001000000000000", "001", "发送单位"},
                          {"001003000000000", "001003", "发送下级"},
                          {"001003001000000", "001003001", "发送下下级"}});

    EXPECT_EQ(MergePackage(state, package.path(), {inUnit, noUnit, unknownUnit}, "001002"), MergeOutcome::Merged);

    EXPECT_EQ(value("select A0115A from A01 where A00=?", {inUnit}).toString(), "001002003000000");
    EXPECT_EQ(value("select A0115A from A01 where A00=?", {noUnit}).toString(), "001002000000000");
    EXPECT_EQ(value("select A0115A from A01 where A00=?", {unknownUnit}).toString(), "001002000000000");
    // Dates come in as the database keeps them.
    EXPECT_EQ(value("select A0104 from A01 where A00=?", {inUnit}).toString(), "1960-03-01");

    // Four rows and no fifth: the sender's root merges into the existing 001002 row, and this
    // installation's own unit stays as it was.
    EXPECT_EQ(column("select DmCod || '|' || DmLevCod || '|' || DmCpt from KDTB76 order by DmCod"),
              QStringList({"001000000000000|001|本单位", "001002000000000|001002|发送单位",
                           "001002003000000|001002003|发送下级", "001002003001000|001002003001|发送下下级"}));
    // The sender's root replaces the target's row whole, address included.
    EXPECT_EQ(value("select Address from KDTB76 where DmCod='001002000000000'").toString(), "地址001");
}

// Numbering goes on from the largest order among candidates who stay. The replaced candidate's own
// 50 does not count, so the base is 40 and the package's 2, 5 and 9 become 41, 42 and 43, keeping
// their sequence.
TEST_F(PackageMergeTest, OrderNumbersFollowTheLargestAndReplaceExistingCandidates)
{
    const QString kept = newCandidateId(), replaced = newCandidateId();
    addCandidate(kept, 40);
    addCandidate(replaced, 50, "旧名字");
    // Two old rows against one in the package: matching on the record number alone would leave the
    // second old row behind, so the expected single row proves that the candidate's old rows are
    // cleared first.
    exec(db, "insert into A02(A00, A0299, A0202) values(?,1,'旧学历一'),(?,2,'旧学历二')", {replaced, replaced});
    // The test gives the package no A12 row for this candidate. The old row must go all the same,
    // because a replaced candidate takes on the package's state in every set.
    exec(db, "insert into A12(A00, A1201) values(?, '旧成就')", {replaced});

    const QString first = newCandidateId(), third = newCandidateId(), unselected = newCandidateId();
    package.writePackage({{first, "一", 2, QVariant()},
                          {replaced, "新名字", 5, QVariant()},
                          {third, "三", 9, QVariant()},
                          {unselected, "未选", 12, QVariant()}},
                         {{"001000000000000", "001", "发送单位"}});
    package.writeA02({{replaced, 1, "新学历"}, {unselected, 1, "不要"}, {first, 1, "一的学历"}});

    EXPECT_EQ(MergePackage(state, package.path(), {first, replaced, third}, "001002"), MergeOutcome::Merged);

    EXPECT_EQ(value("select A0199 from A01 where A00=?", {kept}).toInt(), 40);
    EXPECT_EQ(value("select A0199 from A01 where A00=?", {first}).toInt(), 41);
    EXPECT_EQ(value("select A0199 from A01 where A00=?", {replaced}).toInt(), 42);
    EXPECT_EQ(value("select A0199 from A01 where A00=?", {third}).toInt(), 43);
    EXPECT_EQ(value("select A0101 from A01 where A00=?", {replaced}).toString(), "新名字");
    EXPECT_EQ(column("select A0202 from A02 where A00=? order by A0299", {replaced}), QStringList({"新学历"}));
    EXPECT_EQ(value("select count(*) from A12 where A00=?", {replaced}).toInt(), 0);
    // Rows of a candidate who was not selected stay out, both from A01 and from the other sets,
    // even though the package contains them.
    EXPECT_EQ(value("select count(*) from A01 where A00=?", {unselected}).toInt(), 0);
    EXPECT_EQ(value("select count(*) from A02 where A00=?", {unselected}).toInt(), 0);
    EXPECT_EQ(column("select A0202 from A02 where A00=?", {first}), QStringList({"一的学历"}));
}

// Covers a photo here and in the package, a photo only here, and a photo only in the package. A
// package without a photo for a candidate does not delete the one already stored.
TEST_F(PackageMergeTest, PhotosAreCopiedOverwrittenOrKept)
{
    const QString withNew = newCandidateId(), withoutNew = newCandidateId(), fresh = newCandidateId();
    writeFile(photo(withNew), "old photo");
    writeFile(photo(withoutNew), "kept photo");
    package.writePackage({{withNew, "a", 1, QVariant()}, {withoutNew, "b", 2, QVariant()}, {fresh, "c", 3, QVariant()}},
                         {{"001000000000000", "001", "发送单位"}});
    package.writeBytes(withNew + ".jpg", "new photo");
    package.writeBytes(fresh.toLower() + ".JPG", "fresh photo");

    EXPECT_EQ(MergePackage(state, package.path(), {withNew, withoutNew, fresh}, "001002"), MergeOutcome::Merged);

    EXPECT_EQ(readFile(photo(withNew)), "new photo");
    EXPECT_EQ(readFile(photo(withoutNew)), "kept photo");
    // The package held this photo under a lower-case id with the extension .JPG. It is found
    // regardless of case and stored under the id as given, with .jpg.
    EXPECT_EQ(readFile(photo(fresh)), "fresh photo");
    // Nothing but the photos themselves is left behind.
    EXPECT_EQ(QDir(state.PhotoPath).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A missing photo folder means that there is nowhere to put photos, which counts as success. The
// folder is not created, and the candidates' rows still go in.
TEST_F(PackageMergeTest, WithoutAPhotoFolderTheMergeStillSucceeds)
{
    const QString id = newCandidateId();
    package.writePackage({{id, "a", 1, QVariant()}}, {{"001000000000000", "001", "发送单位"}});
    package.writeBytes(id + ".jpg", "photo");
    // Has to come after the package is written and before the merge, so that the package does
    // offer a photo that finds no folder.
    ASSERT_TRUE(QDir(state.PhotoPath).removeRecursively());

    EXPECT_EQ(MergePackage(state, package.path(), {id}, "001002"), MergeOutcome::Merged);
    EXPECT_TRUE(PersonPhotoImport(state, package.path(), {id}));
    EXPECT_FALSE(QFileInfo::exists(state.PhotoPath));
    EXPECT_EQ(value("select count(*) from A01 where A00=?", {id}).toInt(), 1);
}

TEST_F(PackageMergeTest, APhotoThatCannotBeWrittenIsReportedAndTheMergeStays)
{
    const QString id = newCandidateId();
    package.writePackage({{id, "a", 1, QVariant()}}, {{"001000000000000", "001", "发送单位"}});
    package.writeBytes(id + ".jpg", "photo");
    // A folder where the photo should go: the rename into place fails.
    ASSERT_TRUE(QDir(state.PhotoPath).mkdir(id + ".jpg"));
    ScriptedMessages boxes;
    boxes.expect("无法复制");

    // PhotosFailed differs from Refused: the rows are already committed when the photo is put in
    // place, so the candidate is found below although the outcome is not Merged.
    EXPECT_EQ(MergePackage(state, package.path(), {id}, "001002"), MergeOutcome::PhotosFailed);
    EXPECT_EQ(boxes.only().title, "人员照片导入");
    EXPECT_EQ(value("select count(*) from A01 where A00=?", {id}).toInt(), 1);
}

// A photo is first written beside its place with .part appended and then renamed. A half-written
// .part from an earlier run must neither block the new copy nor survive it.
TEST_F(PackageMergeTest, ALeftoverOfAnInterruptedPhotoCopyIsReplaced)
{
    const QString id = newCandidateId();
    package.writePackage({{id, "a", 1, QVariant()}}, {{"001000000000000", "001", "发送单位"}});
    package.writeBytes(id + ".jpg", "new photo");
    writeFile(photo(id) + ".part", "half a photo");

    EXPECT_EQ(MergePackage(state, package.path(), {id}, "001002"), MergeOutcome::Merged);

    EXPECT_EQ(readFile(photo(id)), "new photo");
    EXPECT_EQ(QDir(state.PhotoPath).entryList(QDir::Files | QDir::Hidden), QStringList({id + ".jpg"}));
}

// Without a schema, column names can come only from the attributes of each row. The two rows give
// them in different orders, and just one has A0201, so reading by position or by the first row's
// columns would mix up the values.
TEST_F(PackageMergeTest, ASetFileWithAnUntypedSchemaMergesByTheNamesItsRowsGive)
{
    const QString id = newCandidateId();
    package.writePackage({{id, "a", 1, QVariant()}}, {{"001000000000000", "001", "发送单位"}});
    package.writeBytes("A02.xml", "<xml xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><rs:data>"
                                  "<z:row A00='" + id.toUtf8() + "' A0299='2' A0202='后'/>"
                                  "<z:row A0202='前' A0299='1' A00='" + id.toUtf8() + "' A0201='1980-09-01'/>"
                                  "</rs:data></xml>");

    EXPECT_EQ(MergePackage(state, package.path(), {id}, "001002"), MergeOutcome::Merged);
    // The missing A0201 is stored as null, shown here as a dash. The file holds record 2 before
    // record 1, and the query puts them back in order.
    EXPECT_EQ(column("select A0299 || A0202 || ifnull(A0201, '-') from A02 where A00=? order by A0299", {id}),
              QStringList({"1前1980-09-01", "2后-"}));
}

// The refusal comes from the last of 3001 rows, so it shows that rows accepted earlier do not stay
// in the database, neither in a whole merge nor in the candidates' step alone.
TEST_F(PackageMergeTest, ARefusalLateInALargeSetUndoesEveryRowWrittenBeforeIt)
{
    const QString existing = newCandidateId(), fresh = newCandidateId();
    addCandidate(existing, 7, "原样");
    exec(db, "insert into A02(A00, A0299, A0202) values(?,1,'原学历')", {existing});
    package.writePackage({{existing, "新", 1, QVariant()}, {fresh, "另", 2, QVariant()}},
                         {{"001000000000000", "001", "发送单位"}});
    // Thousands of good rows go in before the last one shows the package is bad.
    QVector<std::tuple<QString, int, QString>> rows;
    // Odd n goes to existing and even n to fresh, with n as the record number, so these 3000 keys
    // are all different.
    for (int n = 1; n <= 3000; ++n)
        rows.append({n % 2 ? existing : fresh, n, QString("学历%1").arg(n)});
    // Repeats the key of row 2, where n = 2 is even and so belongs to fresh. This is row 3001,
    // which is why the message names rows 3001 and 2.
    rows.append({fresh, 2, "重复"});
    package.writeA02(rows);
    const QByteArray before = receiverDigest();
    ScriptedMessages boxes;
    boxes.expect("上报文件“A02.xml”第 3001 行与第 2 行是人员");

    EXPECT_EQ(MergePackage(state, package.path(), {existing, fresh}, "001002"), MergeOutcome::Refused);
    EXPECT_EQ(boxes.only().title, "人员信息导入");
    EXPECT_EQ(receiverDigest(), before);
    EXPECT_EQ(column("select A0202 from A02 where A00=?", {existing}), QStringList({"原学历"}));

    boxes.expect("第 3001 行与第 2 行");
    // The step called on its own has to keep the same promise as the whole merge: it refuses and
    // undoes its own writes.
    EXPECT_FALSE(PersonDataImport(state, package.path(), {existing, fresh}, "001002"));
    EXPECT_EQ(receiverDigest(), before);
}

// With the target 001 the sender's codes stay as they are, 001003 included. The sender's root
// would land on this installation's own row, which is kept with its name and address, whereas a
// root landing on 001002 replaces that row.
TEST_F(PackageMergeTest, TargetOwnUnitKeepsThisInstallationsUnitRow)
{
    const QString id = newCandidateId();
    package.writePackage({{id, "a", 1, "001003000000000"}},
                         {{"001000000000000", "001", "发送单位"}, {"001003000000000", "001003", "发送下级"}});

    EXPECT_EQ(MergePackage(state, package.path(), {id}, "001"), MergeOutcome::Merged);

    EXPECT_EQ(value("select DmCpt || Address from KDTB76 where DmCod=?", {kOwnUnit}).toString(), "本单位旧地址");
    EXPECT_EQ(value("select DmCpt from KDTB76 where DmCod='001003000000000'").toString(), "发送下级");
    EXPECT_EQ(value("select A0115A from A01 where A00=?", {id}).toString(), "001003000000000");
}

// A package without units cannot supply the row for the target 001002 and is refused. Under 001
// the root row is not taken from the package anyway, so the empty file does no harm there.
TEST_F(PackageMergeTest, AnEmptyUnitFileMergesOnlyUnderOurOwnUnit)
{
    const QString id = newCandidateId();
    package.writePackage({{id, "a", 1, QVariant()}}, {});

    {
        ScriptedMessages boxes;
        boxes.expect("没有任何单位");
        const QByteArray before = receiverDigest();
        EXPECT_EQ(MergePackage(state, package.path(), {id}, "001002"), MergeOutcome::Refused);
        EXPECT_EQ(boxes.only().title, "单位信息导入");
        EXPECT_EQ(receiverDigest(), before);
        boxes.expect("没有任何单位");
        EXPECT_FALSE(UnitDataImport(state, package.path(), "001002"));
    }
    EXPECT_TRUE(UnitDataImport(state, package.path(), "001"));
    EXPECT_EQ(MergePackage(state, package.path(), {id}, "001"), MergeOutcome::Merged);
    // A candidate without a unit goes to the target itself, here 001, stored with its zeros.
    EXPECT_EQ(value("select A0115A from A01 where A00=?", {id}).toString(), kOwnUnit);
}

TEST_F(PackageMergeTest, AFailedWriteRollsEverythingBack)
{
    const QString existing = newCandidateId();
    addCandidate(existing, 7, "原样");
    exec(db, "insert into A02(A00, A0299, A0202) values(?,1,'原学历')", {existing});
    // Makes the database itself refuse a row in one of the candidates' sets, an error that no
    // check of the package's content can foresee. The trigger's text should reach the clerk as the
    // details of the box, not as its main message.
    exec(db, "create trigger boom before insert on A12 begin select raise(abort, 'A12 写入失败'); end");
    package.writePackage({{existing, "新", 1, "001003000000000"}},
                         {{"001000000000000", "001", "发送单位"}, {"001003000000000", "001003", "发送下级"}});
    package.writeRowset("A12.xml", {RowsetColumn::text("A00", 36), RowsetColumn::longText("A1201")},
                        {{existing, "成就"}});
    const QByteArray before = receiverDigest();
    ScriptedMessages boxes;
    boxes.expect("人员信息没有导入：数据库操作失败。数据库中的数据没有任何改变。");

    EXPECT_EQ(MergePackage(state, package.path(), {existing}, "001002"), MergeOutcome::Refused);
    EXPECT_EQ(boxes.only().details, "A12 写入失败");
    EXPECT_EQ(boxes.only().title, "人员信息导入");
    // The package also brings units and a new A01 row. An unchanged digest means that the units,
    // the candidate and the deletion of the old rows were undone together.
    EXPECT_EQ(receiverDigest(), before);
    EXPECT_EQ(value("select A0101 from A01 where A00=?", {existing}).toString(), "原样");
}

// Candidates, photos and units go in by separate calls, with the units last, so no step may depend
// on the units being there already.
TEST_F(PackageMergeTest, TheOperationsAlsoWorkOneByOne)
{
    const QString id = newCandidateId();
    addCandidate(newCandidateId(), 40);
    package.writePackage({{id, "a", 9, "001003000000000"}},
                         {{"001000000000000", "001", "发送单位"}, {"001003000000000", "001003", "发送下级"}});
    package.writeBytes(id + ".jpg", "photo");

    // The selected id is given in lower case to show that matching ignores case. The row is
    // afterwards found under the id as the package spells it.
    EXPECT_TRUE(PersonDataImport(state, package.path(), {id.toLower()}, "001002"));
    EXPECT_TRUE(PersonPhotoImport(state, package.path(), {id}));
    EXPECT_TRUE(UnitDataImport(state, package.path(), "001002"));

    // The package's order 9 becomes 41, one above the existing 40. The unit code was moved under
    // the target by the candidates' step itself, before the units were imported.
    EXPECT_EQ(value("select A0199 || '|' || A0115A from A01 where A00=?", {id}).toString(), "41|001002003000000");
    EXPECT_EQ(readFile(photo(id)), "photo");
    EXPECT_EQ(value("select DmCpt from KDTB76 where DmCod='001002003000000'").toString(), "发送下级");
    EXPECT_EQ(GetMaxPersonOrder(db), 41);
}

// Below the root the package's unit is 003001. Put after the target 001002003004, it gives
// 001002003004003001, 18 characters where a code has room for 15.
TEST_F(PackageMergeTest, ACandidateWhoseUnitWouldGrowTooDeepIsNamedAndNothingChanges)
{
    const QString id = newCandidateId();
    addCandidate(id, 40);
    package.writePackage({{id, "深处的人", 1, "001003001000000"}},
                         {{"001000000000000", "001", "发送单位"}, {"001003001000000", "001003001", "深"}});
    const QByteArray before = receiverDigest();

    ScriptedMessages boxes;
    // The box speaks in the clerk's terms, with the person's name and the labels of the set and
    // the field, while file, record and column names go to the details.
    boxes.expect(QStringLiteral("人员“深处的人”（编号 %1）的“基本信息”中“推荐单位”（单位 001003001000000）"
                                "放到接收单位 001002003004 之下后编码超过15位，不能导入！")
                     .arg(id));
    EXPECT_FALSE(PersonDataImport(state, package.path(), {id}, "001002003004"));
    // This title belongs to the candidates' step, called directly here. In a whole merge the same
    // kind of package is refused under the units' title, as the CandidateUnitTooDeep entry shows.
    EXPECT_EQ(boxes.only().title, "人员信息导入");
    EXPECT_TRUE(boxes.only().details.startsWith("数据包中的“A01.xml”第 1 条记录“A0115A”列"))
        << boxes.only().details.toStdString();
    EXPECT_EQ(receiverDigest(), before);
}

// The sender's 001003 lands on 001002003, which carries another name here. Overwriting it would
// rename a unit that local people belong to, so the clerk is asked first, and a no changes
// nothing.
TEST_F(PackageMergeTest, ASendersUnitRenamesAUnitHereOnlyAfterTheClerkAgrees)
{
    // Here 001002003 is a unit of this installation's own; the package's 001003 lands on it.
    addUnit("001002003000000", "001002003", "本地科室");
    // Both sit in the unit that would be renamed. A whole merge replaces again and counts 1
    // person; the units alone replace nobody and count 2.
    const QString own = newCandidateId(), again = newCandidateId();
    exec(db, "insert into A01(A00, A0199, A0101, A0115A) values(?,1,'本地人员','001002003000000')", {own});
    exec(db, "insert into A01(A00, A0199, A0101, A0115A) values(?,2,'旧','001002003000000')", {again});
    package.writePackage({{again, "新", 1, "001003000000000"}},
                         {{"001000000000000", "001", "发送单位"}, {"001003000000000", "001003", "发送下级"}});
    // The candidate merged again is no longer counted as this installation's; with the units alone it is.
    const QString listed = "\n001002003  本地科室 → 发送下级（本系统人员 %1 人）\n";
    struct Case {
        const char *what;
        platform::Answer answer;
        bool wholeMerge; // else the units alone
        int counted;
    };
    // The case answered with yes has to come last: it really renames the unit, after which the
    // names agree and there would be nothing left to ask.
    for (const Case c :
         {Case{"merge, no", platform::Answer::No, true, 1}, Case{"units, no", platform::Answer::No, false, 2},
          Case{"merge, yes", platform::Answer::Yes, true, 1}}) {
        SCOPED_TRACE(c.what);
        const QByteArray before = receiverDigest();
        ScriptedMessages boxes;
        boxes.expect(listed.arg(c.counted), c.answer);
        const bool yes = c.answer == platform::Answer::Yes;
        if (c.wholeMerge)
            EXPECT_EQ(MergePackage(state, package.path(), {again}, "001002"),
                      yes ? MergeOutcome::Merged : MergeOutcome::Declined);
        else
            EXPECT_FALSE(UnitDataImport(state, package.path(), "001002"));
        EXPECT_EQ(boxes.only().title, "数据导入");
        EXPECT_EQ(boxes.only().icon, platform::Icon::Question);
        EXPECT_EQ(boxes.only().buttons, platform::Buttons::YesNo);
        // The second button, no, is the default, so pressing Enter without reading does not rename
        // a unit.
        EXPECT_EQ(boxes.only().defaultButton, 2) << "否 is the default";
        if (!yes)
            EXPECT_EQ(receiverDigest(), before);
    }
    EXPECT_EQ(value("select DmCpt from KDTB76 where DmCod='001002003000000'").toString(), "发送下级");
    // The local candidate stays in the unit under the same code; just the unit's name has changed.
    EXPECT_EQ(value("select A0115A from A01 where A00=?", {own}).toString(), "001002003000000");
}

// Twenty-five units would be renamed. The question lists the first 20, then gives the total, so
// that the box stays readable.
TEST_F(PackageMergeTest, ALongListOfRenamedUnitsIsCutShort)
{
    // The root has the same name as the target's row and so is not a renaming: the total is 25,
    // not 26.
    QVector<FixtureUnit> units{{"001000000000000", "001", "发送单位"}};
    for (int n = 1; n <= 25; ++n) {
        // Three digits with leading zeros per level: n = 7 is sent as 001007 and lands on
        // 001002007, which exists here under a local name.
        const QString sent = QString("001%1").arg(n, 3, 10, QChar('0'));
        const QString here = QString("001002%1").arg(n, 3, 10, QChar('0'));
        addUnit(here.leftJustified(15, '0'), here, QString("本地%1").arg(n));
        units.append({sent.leftJustified(15, '0'), sent, QString("发送%1").arg(n)});
    }
    package.writePackage({}, units);
    ScriptedMessages boxes;
    boxes.expect("……共 25 个单位", platform::Answer::No);
    EXPECT_FALSE(UnitDataImport(state, package.path(), "001002"));
    const QString text = boxes.only().text;
    // The last unit listed and the first one left out, to pin the cut exactly between 20 and 21.
    EXPECT_TRUE(text.contains("001002020  本地20 → 发送20")) << text.toStdString();
    EXPECT_FALSE(text.contains("001002021")) << text.toStdString();
}

// A folder with nothing in it is refused quietly, unlike a package in which a single file is
// missing, where the box names that file.
TEST_F(PackageMergeTest, AnEmptyFolderIsRefusedWithoutAMessage)
{
    QTemporaryDir empty;
    EXPECT_FALSE(PersonDataImport(state, empty.path(), {newCandidateId()}, "001002"));
    EXPECT_FALSE(UnitDataImport(state, empty.path(), "001002"));
    EXPECT_EQ(MergePackage(state, empty.path(), {newCandidateId()}, "001002"), MergeOutcome::Refused);
}

// Names of files and columns are matched without regard to case, and values written in other valid
// XML forms are read correctly: a character reference in the name and a date with a time of
// midnight.
TEST_F(PackageMergeTest, APeerStylePackageWithLowerCaseNamesMerges)
{
    const QString id = newCandidateId();
    package.writePackage({}, {});
    // The files are renamed rather than written a second time, because two entries that differ
    // only in case make the package ambiguous and get it refused. The upper-case unit file is
    // removed for the same reason.
    for (const QString &set : PackageFixture::SetNames) {
        const QString name = set + ".xml";
        ASSERT_TRUE(QFile::rename(package.file(name), package.file(name.toLower())));
    }
    package.remove("KDTB76.xml");
    const QByteArray head = "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\" "
                            "xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\" "
                            "xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">\r\n"
                            "<s:Schema id=\"RowsetSchema\"><s:ElementType name=\"row\" content=\"eltOnly\">\r\n";
    package.writeBytes("a01.xml",
                       head +
                           "<s:AttributeType name=\"A00\" rs:number=\"1\"><s:datatype dt:type=\"string\" "
                           "dt:maxLength=\"36\"/></s:AttributeType>"
                           "<s:AttributeType name=\"a0101\" rs:number=\"2\" rs:nullable=\"true\"><s:datatype "
                           "dt:type=\"string\" dt:maxLength=\"50\"/></s:AttributeType>"
                           "<s:AttributeType name=\"A0104\" rs:number=\"3\" rs:nullable=\"true\"><s:datatype "
                           "dt:type=\"dateTime\" rs:dbtype=\"variantdate\" dt:maxLength=\"16\"/></s:AttributeType>"
                           "<s:AttributeType name=\"a0115a\" rs:number=\"4\" rs:nullable=\"true\"><s:datatype "
                           "dt:type=\"string\" dt:maxLength=\"15\"/></s:AttributeType>"
                           "<s:AttributeType name=\"A0136\" rs:number=\"5\" rs:nullable=\"true\"><s:datatype "
                           "dt:type=\"int\" dt:maxLength=\"4\"/></s:AttributeType>"
                           "<s:extends type=\"rs:rowbase\"/></s:ElementType></s:Schema>\r\n<rs:data>\r\n"
                           "<z:row A00=\"" +
                           id.toLower().toUtf8() +
                           "\" a0101=\"同&#x884C;者\" A0104=\"1971-05-02T00:00:00\" a0115a=\"001003000000000\" "
                           "A0136=\"1\"/>\r\n</rs:data></xml>\r\n");
    package.writeBytes("kdtb76.xml",
                       head +
                           "<s:AttributeType name=\"dmcod\" rs:number=\"1\"><s:datatype dt:type=\"string\" "
                           "dt:maxLength=\"15\"/></s:AttributeType>"
                           "<s:AttributeType name=\"DMLEVCOD\" rs:number=\"2\"><s:datatype dt:type=\"string\" "
                           "dt:maxLength=\"15\"/></s:AttributeType>"
                           "<s:AttributeType name=\"dmcpt\" rs:number=\"3\"><s:datatype dt:type=\"string\" "
                           "dt:maxLength=\"100\"/></s:AttributeType>"
                           "<s:extends type=\"rs:rowbase\"/></s:ElementType></s:Schema>\r\n<rs:data>\r\n"
                           "<z:row dmcod=\"001000000000000\" DMLEVCOD=\"001\" dmcpt=\"同级\"/>\r\n"
                           "<z:row dmcod=\"001003000000000\" DMLEVCOD=\"001003\" dmcpt=\"下级\"/>\r\n"
                           "</rs:data></xml>\r\n");

    // The peer's root has another name than the unit it lands on, read from its lower-case column.
    ScriptedMessages boxes;
    // The root 001 lands on 001002, whose name differs, so this merge has to ask. The new name in
    // the question shows that the lower-case name column was read.
    boxes.expect("001002  发送单位 → 同级", platform::Answer::Yes);
    EXPECT_EQ(MergePackage(state, package.path(), {id}, "001002"), MergeOutcome::Merged);
    // The reference &#x884C; arrives as the character 行, the midnight time is dropped from the
    // date, and 001003 is moved to 001002003.
    EXPECT_EQ(value("select A0101 || '|' || A0104 || '|' || A0115A || '|' || A0136 from A01 where A00=?", {id})
                  .toString(),
              "同行者|1971-05-02|001002003000000|1");
    EXPECT_EQ(value("select DmCpt from KDTB76 where DmCod='001002003000000'").toString(), "下级");
}

// A package that fails a check changes nothing, whatever the check.
struct BadPackage {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    // Runs after a valid package has been written. It may change the package's files, the selected
    // ids or the target, whichever the entry is about.
    std::function<void(PackageFixture &, QStringList &ids, QString &target)> spoil;
    QString message; // {id0}, {id1}: the selected candidates' ids
    QString title = "人员信息导入";
    QString details; // contained in the box's details; empty: none expected
};

// Every entry gets a new receiver and package from the base fixture, so one entry's damage cannot
// reach another.
class BadPackageTest : public PackageMergeTest, public ::testing::WithParamInterface<BadPackage> {};

// The receiver starts with a candidate, a study record and a photo that the package would replace,
// so a refusal that comes too late would show as a loss.
TEST_P(BadPackageTest, IsRefusedAndLeavesTheReceiverAsItWas)
{
    const QString existing = newCandidateId(), other = newCandidateId();
    addCandidate(existing, 40);
    exec(db, "insert into A02(A00, A0299, A0202) values(?,1,'原学历')", {existing});
    writeFile(photo(existing), "old photo");
    package.writePackage({{existing, "新", 1, "001003000000000"}, {other, "另", 2, QVariant()}},
                         {{"001000000000000", "001", "发送单位"}, {"001003000000000", "001003", "发送下级"}});
    package.writeA02({{existing, 1, "新学历"}, {other, 1, "另的学历"}});
    package.writeBytes(existing + ".jpg", "new photo");
    QStringList ids{existing, other};
    QString target = "001002";
    // Spoiling touches the package and the arguments, not the receiver. The digest taken next
    // therefore describes the receiver just before the merge.
    GetParam().spoil(package, ids, target);
    const QByteArray before = receiverDigest();

    // A message about a candidate names its id, known only here.
    QString message = GetParam().message;
    // Runs over all ids, including those a spoiler has appended. Messages without a placeholder
    // pass through unchanged.
    for (qsizetype i = 0; i < ids.size(); ++i)
        message.replace(QStringLiteral("{id%1}").arg(i), ids[i]);
    ScriptedMessages boxes;
    boxes.expect(message);
    EXPECT_EQ(MergePackage(state, package.path(), ids, target), MergeOutcome::Refused);
    // A hard assertion, since the checks below look at the one box shown: the first problem found
    // ends the merge, without a second message.
    ASSERT_EQ(boxes.shown().size(), 1);
    // The package's folder is where the program unpacked it, unknown to the clerk.
    EXPECT_FALSE((boxes.only().text + boxes.only().details).contains(package.path()))
        << boxes.only().text.toStdString() << "\n"
        << boxes.only().details.toStdString();
    EXPECT_EQ(boxes.only().title, GetParam().title);
    EXPECT_EQ(boxes.only().icon, platform::Icon::Critical);
    if (GetParam().details.isEmpty())
        EXPECT_TRUE(boxes.only().details.isEmpty()) << boxes.only().details.toStdString();
    else
        EXPECT_TRUE(boxes.only().details.contains(GetParam().details)) << boxes.only().details.toStdString();
    EXPECT_EQ(receiverDigest(), before);
}

// The first 300 bytes, enough to cut the XML off inside its markup. A file shorter than that would
// come back whole and not be corrupt at all.
QByteArray corrupt(const QString &path) { return readFile(path).left(300); }

// Each entry holds a name, a spoiler and a part of the expected message; the title and the details
// follow where they differ from the defaults.
const BadPackage kBadPackages[] = {
    {"MissingSetFile", [](PackageFixture &p, QStringList &, QString &) { p.remove("A09.xml"); },
     "系统需要的人员信息文件“A09.xml”不存在,无法导入!"},
    {"MissingUnitFile", [](PackageFixture &p, QStringList &, QString &) { p.remove("KDTB76.xml"); },
     "系统需要的人员信息文件“KDTB76.xml”不存在,无法导入!"},
    {"CorruptSetFile",
     [](PackageFixture &p, QStringList &, QString &) { p.writeBytes("A05.xml", corrupt(p.file("A05.xml"))); },
     "上报文件”A05.xml“无法打开，请确认是否为合法的数据文件或该文件已被破坏", "人员信息导入", "数据包中的“A05.xml”："},
    {"Doctype",
     [](PackageFixture &p, QStringList &, QString &) {
         // The details must name the declaration itself, which shows that the file is turned away
         // for having one and not for some other reading error.
         p.writeBytes("A02.xml", "<!DOCTYPE xml [<!ENTITY e 'x'>]>" + readFile(p.file("A02.xml")));
     },
     "上报文件”A02.xml“无法打开", "人员信息导入", "数据包中的“A02.xml”：含有文档类型声明"},
    {"ControlCharacterReference",
     [](PackageFixture &p, QStringList &, QString &) {
         // XML 1.0 does not allow character 1 even as a reference, so the whole file is unreadable
         // and not just this value.
         QByteArray bytes = readFile(p.file("A02.xml"));
         bytes.replace("另的学历", "另的&#1;学历");
         p.writeBytes("A02.xml", bytes);
     },
     "上报文件”A02.xml“无法打开", "人员信息导入", "数据包中的“A02.xml”：XML"},
    {"DateThatIsNone",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // Both rows start with a proper date so that the writer accepts them. The text is then
         // broken in the finished file.
         p.writeRowset("A03.xml",
                       {RowsetColumn::text("A00", 36), RowsetColumn::of("A0399", Kind::Integer),
                        RowsetColumn::of("A0301", Kind::DateTime)},
                       {{ids[0], 1, "1985-08-01"}, {ids[1], 1, "1985-08-01"}});
         QByteArray bytes = readFile(p.file("A03.xml"));
         // The last occurrence belongs to the second row, that of the second candidate, so the
         // message must name that person and the details record 2. The replacement has the same
         // length, 10 characters.
         bytes.replace(bytes.lastIndexOf("1985-08-01"), 10, "1985-08-xx");
         p.writeBytes("A03.xml", bytes);
     },
     "人员“另”（编号 {id1}）的“工作经历”中“起始年月”的值“1985-08-xx", "人员信息导入",
     "数据包中的“A03.xml”：第 2 条记录“A0301”列的值“1985-08-xx"},
    {"NumberThatIsNoneInTheCandidatesOwnFile",
     [](PackageFixture &p, QStringList &, QString &) {
         QByteArray bytes = readFile(p.file("A01.xml"));
         // The text A0199= is 6 characters long and an opening quote follows, so the value starts
         // at offset 7. Its digit 1 becomes x in the first record, that of the first candidate.
         const qsizetype at = bytes.indexOf("A0199=");
         bytes.replace(at + 7, 1, "x");
         p.writeBytes("A01.xml", bytes);
     },
     "人员“新”（编号 {id0}）的“基本信息”中“记录序号”的值“x", "人员信息导入", "数据包中的“A01.xml”：第 1 条记录“A0199”列"},
    {"PathInId", [](PackageFixture &, QStringList &ids, QString &) { ids << "../x"; }, "选中的人员编号“../x”不合法"},
    {"MalformedId", [](PackageFixture &, QStringList &ids, QString &) { ids << "1234"; }, "选中的人员编号“1234”不合法"},
    {"IdNotInA01", [](PackageFixture &, QStringList &ids, QString &) { ids << newCandidateId(); }, "中没有记录"},
    {"IdTwiceInA01",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // The second selected candidate is no longer in this package either, yet the message
         // expected is the one about the repeated id.
         p.writePackage({{ids[0], "a", 1, QVariant()}, {ids[0], "b", 2, QVariant()}},
                        {{"001000000000000", "001", "发送单位"}});
     },
     "有不止一条记录"},
    {"UnknownColumn",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // A column the receiver's table does not have is refused by name rather than dropped
         // without notice.
         p.writeRowset("A03.xml", {RowsetColumn::text("A00", 36), RowsetColumn::text("Evil", 10)}, {{ids[0], "x"}});
     },
     "上报文件“A03.xml”中的列“Evil”在本系统的表 A03 中不存在"},
    {"DuplicateKey",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // The same person and the same record number twice: the key of a row in A02 is the pair
         // of A00 and A0299.
         p.writeA02({{ids[0], 1, "一"}, {ids[0], 1, "二"}});
     },
     "上报文件“A02.xml”第 2 行与第 1 行是人员"},
    {"OneRowSetTwice",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // These rows have no record number, so a candidate may appear once in this set. The
         // second row is refused although its content differs.
         p.writeRowset("A14.xml", {RowsetColumn::text("A00", 36), RowsetColumn::text("A1401", 10)},
                       {{ids[1], "x"}, {ids[1], "y"}});
     },
     "上报文件“A14.xml”第 2 行与第 1 行"},
    {"UnitTooDeep", [](PackageFixture &, QStringList &, QString &target) { target = "001002003004005"; }, "超过15位",
     "单位信息导入"},
    {"CandidateUnitTooDeep",
     [](PackageFixture &p, QStringList &ids, QString &target) {
         // 001003001 under this target needs 18 characters. The title expected is that of the
         // units, so in a whole merge their check speaks before the candidates' one.
         target = "001002003004";
         p.writePackage({{ids[0], "a", 1, "001003001000000"}, {ids[1], "b", 2, QVariant()}},
                        {{"001000000000000", "001", "发送单位"}, {"001003001000000", "001003001", "深"}});
     },
     "超过15位", "单位信息导入"},
    {"IllFormedLevelCode",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // Six characters long like a proper second-level code, so length alone would let it pass;
         // it is the exclamation mark that makes it invalid.
         p.writePackage({{ids[0], "a", 1, QVariant()}, {ids[1], "b", 2, QVariant()}},
                        {{"001000000000000", "001", "发送单位"}, {"00100!000000000", "00100!", "坏"}});
     },
     "上报文件“KDTB76.xml”第 2 行的单位级码“00100!”不合法"},
    {"LevelCodeTooLong",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // The unit code has the allowed 15 characters, but the level code beside it has 18, so
         // the two columns need separate checks.
         p.writePackage({{ids[0], "a", 1, QVariant()}, {ids[1], "b", 2, QVariant()}},
                        {{"001000000000000", "001", "发送单位"}, {"001001001001001", "001001001001001001", "深"}});
     },
     "第 2 行的单位级码“001001001001001001”不合法"},
    {"UnconvertibleValue",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // The package declares the column as text, so the file itself reads well. The refusal
         // comes from the receiver's table, which cannot hold this text in that column.
         p.writeRowset("A13.xml", {RowsetColumn::text("A00", 36), RowsetColumn::text("A1301", 10)}, {{ids[1], "十个"}});
     },
     "人员“另”（编号 {id1}）的“培养人才情况”中“博士数量”的值“十个”不能存入本系统，不能导入！", "人员信息导入",
     "数据包中的“A13.xml”第 1 条记录“A1301”列的值“十个”不能存入本系统的表 A13"},
    {"OverLongName",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // 2 characters and three times 10 make 32, the figure the message reports beside the
         // limit of 20.
         p.writePackage({{ids[0], "欧阳一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", 1, QVariant()},
                         {ids[1], "b", 2, QVariant()}},
                        {{"001000000000000", "001", "发送单位"}});
     },
     "人员“欧阳一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十”（编号 {id0}）的“基本信息”中“姓名”"
     "超过 20 个字符（现有 32 个），不能导入！",
     "人员信息导入", "数据包中的“A01.xml”第 1 条记录“A0101”列超过 20 个字符"},
    {"OverLongValueInAnotherSet",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // One character above the limit. The package declares the column as long text, so the
         // limit of 100 has to come from the receiver and not from the package's own schema.
         p.writeRowset(
             "A02.xml",
             {RowsetColumn::text("A00", 36), RowsetColumn::of("A0299", Kind::Integer), RowsetColumn::longText("A0202")},
             {{ids[1], 1, QString(101, u'校')}});
     },
     "人员“另”（编号 {id1}）的“学习经历”中“就读院校”超过 100 个字符（现有 101 个），不能导入！", "人员信息导入",
     "数据包中的“A02.xml”第 1 条记录“A0202”列超过 100 个字符"},
    {"MissingRecordNumber",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // The record number is part of what identifies a row, so a row without one is refused
         // instead of being given a number.
         p.writeRowset("A04.xml", {RowsetColumn::text("A00", 36), RowsetColumn::of("A0499", Kind::Integer)},
                       {{ids[0], QVariant()}});
     },
     "人员“新”（编号 {id0}）的“主要兼职”中“序号”没有值，不能导入！", "人员信息导入",
     "数据包中的“A04.xml”第 1 条记录“A0499”列没有值"},
    {"OversizedPhoto",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // 4 << 20 is 4194304, so the photo is 4194305 bytes, one more than 4 MiB. The size is
         // checked before the rows are committed, hence a refusal with nothing changed rather than
         // PhotosFailed.
         p.writeBytes(ids[1] + ".jpg", QByteArray((4 << 20) + 1, 'x'));
     },
     "超过了允许的", "人员照片导入"},
    {"CaseDuplicateEntries",
     [](PackageFixture &p, QStringList &, QString &) { p.writeBytes("a02.xml", readFile(p.file("A02.xml"))); },
     "只有大小写不同"},
    {"EmptyUnitFileUnderAnotherUnit",
     [](PackageFixture &p, QStringList &ids, QString &) {
         // The target here is 001002, not this installation's own unit, so a unit file without
         // rows cannot be accepted.
         p.writePackage({{ids[0], "a", 1, QVariant()}, {ids[1], "b", 2, QVariant()}}, {});
     },
     "没有任何单位", "单位信息导入"},
    {"BadTarget", [](PackageFixture &, QStringList &, QString &target) { target = "1"; }, "接收单位的编码“1”不合法"},
};

// Names each case after its entry, so that a failure or a test filter shows MissingSetFile instead
// of an index.
INSTANTIATE_TEST_SUITE_P(PackageMerge, BadPackageTest, ::testing::ValuesIn(kBadPackages),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PackageMergeTest, PackageUnitLevelCodesAreReadFromTheUnitFile)
{
    package.writePackage({}, {{"001000000000000", "001", "发送单位"}, {"001003001000000", " 001003001 ", "深"}});
    // The level code is written in the file with a space on either side and is expected trimmed.
    EXPECT_EQ(GetPackUnitLevCod("001003001000000", package.file("KDTB76.xml")), "001003001");
    EXPECT_EQ(GetPackUnitLevCod("009000000000000", package.file("KDTB76.xml")), "");
    // The length of 001003001, the longest code in the file, counted without the surrounding
    // spaces.
    EXPECT_EQ(LongestPackageLevelCode(package.path()), 9);

    ScriptedMessages boxes;
    boxes.expect("数据包中的“nothing.xml”不存在！");
    EXPECT_EQ(GetPackUnitLevCod("001000000000000", package.file("nothing.xml")), "");
    EXPECT_EQ(boxes.only().title, "数据导入");
    // A missing file is reported here as information, unlike the critical box a merge shows for a
    // package it refuses.
    EXPECT_EQ(boxes.only().icon, platform::Icon::Information);

    package.writeBytes("KDTB76.xml", "<xml");
    // Scripted on the same object as the first box, so the checks that follow read the last box
    // shown.
    boxes.expect("数据包中的“KDTB76.xml”已损坏，或不是本系统导出的数据文件，不能导入！");
    EXPECT_EQ(GetPackUnitLevCod("001000000000000", package.file("KDTB76.xml")), "");
    EXPECT_EQ(boxes.shown().last().title, "获得上报数据中的单位级码");
    EXPECT_TRUE(boxes.shown().last().details.startsWith("数据包中的“KDTB76.xml”：XML"))
        << boxes.shown().last().details.toStdString();
    for (const platform::MessageRequest &shown : boxes.shown())
        EXPECT_FALSE((shown.text + shown.details).contains(package.path())) << shown.text.toStdString();
    // The unit file is cut off at this point. -1 stands apart from any real length and tells the
    // caller that it could not be read.
    EXPECT_EQ(LongestPackageLevelCode(package.path()), -1);
}

// Zero without rows lets the first candidate merged get number 1.
TEST_F(PackageMergeTest, MaxPersonOrderIsZeroWithoutCandidates)
{
    EXPECT_EQ(GetMaxPersonOrder(db), 0);
    addCandidate(newCandidateId(), 17);
    // A row without an order number. It must not disturb the result, which remains 17.
    exec(db, "insert into A01(A00) values(?)", {newCandidateId()});
    EXPECT_EQ(GetMaxPersonOrder(db), 17);
}

// Stops putting photos in place from the k-th on, as a program killed there would: what
// was renamed stays, the rest waits.
struct StopAtRename {
    // With k = 1 no photo gets into place, with k = 3 the first two do. The function installed
    // holds a pointer to this object, so the object must outlive every merge that uses it.
    explicit StopAtRename(int k)
    {
        StagedPhotos::setRename([this, k](const QString &from, const QString &to, QString *error) {
            // Counts before comparing, so the k-th call is the first to fail and all later ones
            // fail as well.
            if (++calls >= k) {
                *error = "stopped";
                return false;
            }
            // QFile::rename does not overwrite an existing file, so an older photo has to be
            // removed first.
            QFile::remove(to);
            return QFile::rename(from, to);
        });
    }
    // Takes the replacement out again; otherwise a later rename would call into a destroyed
    // object.
    ~StopAtRename() { StagedPhotos::setRename(nullptr); }
    int calls = 0;
};

// Three candidates, one of them already here with an older photo; each comes with a photo.
struct PhotoStopTest : PackageMergeTest {
    QString old = newCandidateId(), b = newCandidateId(), c = newCandidateId();
    // Built from the three ids, so it must be declared after them.
    QStringList ids{old, b, c};
    PhotoStopTest()
    {
        addCandidate(old, 1);
        writeFile(photo(old), "old photo");
        package.writePackage({{old, "a", 1, QVariant()}, {b, "b", 2, QVariant()}, {c, "c", 3, QVariant()}},
                             {{"001000000000000", "001", "发送单位"}});
        // Each photo contains its candidate's id, so a photo stored under the wrong person is
        // noticed.
        for (const QString &id : ids)
            package.writeBytes(id + ".jpg", "new " + id.toUtf8());
    }
    // Photos that have been staged in the folder but not yet renamed into place.
    QStringList waiting() { return QDir(state.PhotoPath).entryList({"*.part"}, QDir::Files | QDir::Hidden); }
    // Rows recorded in the database for merges whose photos may still be waiting. A row is written
    // in the merge's own transaction, so finding one proves that the merge was committed.
    int marks() { return value("select count(*) from S_PhotoMerge").toInt(); }
};

TEST_F(PhotoStopTest, AStopAfterTheCommitIsFinishedAtTheNextSettling)
{
    // For k = 1, 2, 3 there are 3, 2, 1 photos left waiting and then the same numbers put in place
    // by the settling.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        ScriptedMessages boxes;
        boxes.expect("无法复制");
        {
            // The inner scope matters: the failing rename must be gone before FinishPhotoMerges
            // runs, or the photos could not be put in place there either.
            StopAtRename stop(k);
            EXPECT_EQ(MergePackage(state, package.path(), ids, "001002"), MergeOutcome::PhotosFailed);
        }
        // The rows are in; photos from the k-th on still wait beside their places.
        EXPECT_EQ(value("select count(*) from A01").toInt(), 3);
        EXPECT_EQ(waiting().size(), 3 - (k - 1));
        // The mark stays as long as photos wait; it is what lets the next settling complete them
        // instead of throwing them away.
        EXPECT_EQ(marks(), 1);

        boxes.expect(QString("现已补齐 %1 张照片").arg(4 - k));
        EXPECT_TRUE(FinishPhotoMerges(state));
        EXPECT_EQ(boxes.shown().last().title, "人员照片导入");
        for (const QString &id : ids)
            EXPECT_EQ(readFile(photo(id)), "new " + id.toUtf8());
        EXPECT_TRUE(waiting().isEmpty());
        EXPECT_EQ(marks(), 0);
        // Settling again finds nothing to do and says nothing.
        EXPECT_TRUE(FinishPhotoMerges(state));
        EXPECT_TRUE(boxes.allAnswered());
        // Puts the photos back as they were for the next k. The rows stay, so later rounds replace
        // the same three candidates and the count remains 3.
        writeFile(photo(old), "old photo");
        QFile::remove(photo(b));
        QFile::remove(photo(c));
    }
}

// Waiting photos without a committed mark belong to a merge whose rows are not in the database, so
// settling must discard them.
TEST_F(PhotoStopTest, PhotosOfAMergeThatNeverCommittedNeverReplaceAPhoto)
{
    const QByteArray before = receiverDigest();
    {
        // Staged and recorded, but stopped before the commit: the transaction rolls back.
        StagedPhotos staged(state.PhotoPath);
        QString error;
        ASSERT_TRUE(staged.stage({{old, package.file(old + ".jpg")}, {b, package.file(b + ".jpg")}}, &error));
        // Declared after staged and therefore destroyed first: the transaction rolls back and
        // takes the recorded mark with it, while the two .part files remain in the folder.
        platform::db::Transaction transaction(db);
        EXPECT_TRUE(staged.record(db));
    }
    EXPECT_EQ(waiting().size(), 2);

    EXPECT_TRUE(FinishPhotoMerges(state)); // silent: nothing was placed
    // Equal digests mean that the waiting files are gone as well, since the digest takes in every
    // file in the photo folder.
    EXPECT_EQ(receiverDigest(), before);
    EXPECT_EQ(readFile(photo(old)), "old photo");
}

TEST_F(PhotoStopTest, ARefusedMergeLeavesNoWaitingPhoto)
{
    // The candidates' set rows fail inside the transaction, after the photos were staged.
    exec(db, "create trigger refuse_a01 before insert on A01 begin select raise(abort, 'no rows today'); end");
    ScriptedMessages boxes;
    boxes.expectDbFailure("no rows today");
    EXPECT_EQ(MergePackage(state, package.path(), ids, "001002"), MergeOutcome::Refused);
    exec(db, "drop trigger refuse_a01");
    // Here the program is still running when the rows fail, so the merge clears its staged photos
    // itself and leaves nothing to settle later.
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_EQ(readFile(photo(old)), "old photo");
    EXPECT_EQ(marks(), 0);
}

// Replaces the flush of the staged photos for the test's lifetime.
struct ScriptedFlush {
    // The function given may refer to the test's local variables, so this object should live in a
    // scope inside theirs.
    explicit ScriptedFlush(StagedPhotos::Flush flush) { StagedPhotos::setFlush(std::move(flush)); }
    ~ScriptedFlush() { StagedPhotos::setFlush(nullptr); }
};

TEST_F(PhotoStopTest, TheStagedPhotosAreFlushedBeforeTheCommit)
{
    // Filled by the replaced flush with the content of the files, not their names, to show that
    // the photos are complete at that moment. The -1 below would remain if the flush were never
    // called.
    QStringList flushed;
    int candidatesAtFlush = -1;
    {
        ScriptedFlush flush([&](const QString &folder, const QStringList &files, QString *) {
            EXPECT_EQ(folder, state.PhotoPath);
            for (const QString &file : files)
                flushed << readFile(QDir(folder).filePath(file));
            // Expected to be 1, the row of the candidate seeded by the fixture; the other two have
            // not arrived yet.
            candidatesAtFlush = value("select count(*) from A01").toInt();
            return true;
        });
        EXPECT_EQ(MergePackage(state, package.path(), ids, "001002"), MergeOutcome::Merged);
    }
    QStringList expected;
    for (const QString &id : ids)
        expected << "new " + id;
    // Both lists are sorted because the order in which photos are handed to the flush is not part
    // of what is tested.
    flushed.sort();
    expected.sort();
    EXPECT_EQ(flushed, expected) << "every staged photo, whole";
    EXPECT_EQ(candidatesAtFlush, 1) << "the rows are not committed yet";
    EXPECT_EQ(value("select count(*) from A01").toInt(), 3);
}

// As the flush comes before the commit, its failure can still refuse the whole merge. A failing
// rename comes after it and can only be reported as PhotosFailed.
TEST_F(PhotoStopTest, AFailedFlushStopsTheMergeWithNothingChanged)
{
    const QByteArray before = receiverDigest();
    ScriptedMessages boxes;
    boxes.expect("");
    {
        ScriptedFlush flush([](const QString &, const QStringList &, QString *error) {
            *error = "Input/output error";
            return false;
        });
        EXPECT_EQ(MergePackage(state, package.path(), ids, "001002"), MergeOutcome::Refused);
    }
    EXPECT_EQ(boxes.only().title, "人员照片导入");
    EXPECT_TRUE((boxes.only().text + boxes.only().details).contains("照片无法写入磁盘"))
        << boxes.only().text.toStdString();
    EXPECT_EQ(receiverDigest(), before) << "no row, no photo, nothing waiting";
    EXPECT_EQ(marks(), 0);
}

TEST_F(PhotoStopTest, ADatabaseWithoutTheMergeMarkKeepsTheOldPhotosAfterAStop)
{
    // Without this table a merge cannot record that it was committed. It still has to work, but
    // loses the means of finishing its photos after a stop.
    exec(db, "drop table S_PhotoMerge");
    ScriptedMessages boxes;
    boxes.expect("无法复制");
    {
        // With 1 the very first rename fails, so all three photos are left waiting and the older
        // photo has not been touched.
        StopAtRename stop(1);
        EXPECT_EQ(MergePackage(state, package.path(), ids, "001002"), MergeOutcome::PhotosFailed);
    }
    // Nothing proves the commit: the waiting photos go, the older photo stays.
    EXPECT_TRUE(FinishPhotoMerges(state));
    EXPECT_TRUE(waiting().isEmpty());
    EXPECT_EQ(readFile(photo(old)), "old photo");
    EXPECT_FALSE(QFileInfo::exists(photo(b)));

    // Without a stop such a database merges its photos as ever.
    EXPECT_EQ(MergePackage(state, package.path(), ids, "001002"), MergeOutcome::Merged);
    for (const QString &id : ids)
        EXPECT_EQ(readFile(photo(id)), "new " + id.toUtf8());
}

// The order matters for b, which is in both merges: settling afterwards would put the earlier
// photo over the newer one.
TEST_F(PhotoStopTest, AnEarlierStopIsSettledBeforeTheNextMerge)
{
    ScriptedMessages boxes;
    boxes.expect("无法复制");
    {
        // The first photo gets into place and the second stays waiting, which is the one photo the
        // next merge reports as completed.
        StopAtRename stop(2);
        EXPECT_EQ(MergePackage(state, package.path(), {old, b}, "001002"), MergeOutcome::PhotosFailed);
    }
    // The next merge first puts the waiting photo of the earlier one in place, then its own.
    package.writeBytes(b + ".jpg", "newer " + b.toUtf8());
    // MergePackage settles the earlier merge itself, so this message appears without a separate
    // call to FinishPhotoMerges.
    boxes.expect("现已补齐 1 张照片");
    EXPECT_EQ(MergePackage(state, package.path(), {b, c}, "001002"), MergeOutcome::Merged);
    EXPECT_EQ(readFile(photo(old)), "new " + old.toUtf8());
    EXPECT_EQ(readFile(photo(b)), "newer " + b.toUtf8());
    EXPECT_EQ(readFile(photo(c)), "new " + c.toUtf8());
    EXPECT_TRUE(waiting().isEmpty());
}

} // namespace
