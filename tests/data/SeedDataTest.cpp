// Self-check of the database the build ships: its tables and columns, the codes
// the program relies on, and the metadata that drives the dossier editor and the
// code picker.

#include "TestHome.h"
#include "platform/Db.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

using namespace platform;

namespace {

// Used both for the schema and for the panel fields; words() splits the column list.
struct ColumnSpec {
    const char *table;
    const char *columns; // blank-separated
};

// Every table of the database with the columns the program uses.
const ColumnSpec kSchema[] = {
    {"A01", "A00 A0101 A0102 A0103 A0104 A0105 A0106 A0107 A0108 A0109 A0110 A0112 A0113 A0114 "
            "A0115 A0115A A0116 A0117 A0118 A0119 A0120 A0121 A0122 A0123 A0124 A0125 A0126 A0127 "
            "A0128 A0129 A0130 A0131 A0136 A0137 A0140 A0199"},
    {"A02", "A00 A0299 A0201 A0201A A0202 A0203 A0204"},
    {"A03", "A00 A0399 A0301 A0301A A0302 A0303 A0304"},
    {"A04", "A00 A0499 A0401 A0402 A0403 A0404"},
    {"A05", "A00 A0599 A0501 A0502 A0503 A0504 A0505 A0506"},
    {"A06", "A00 A0699 A0601 A0602 A0603 A0604 A0605"},
    {"A08", "A00 A0899 A0801 A0802 A0803 A0804 A0805 A0806"},
    {"A09", "A00 A0999 A0901 A0902 A0904 A0905 A0906 A0907 A0908 A0909 A0910"},
    {"A10", "A00 A1099 A1001 A1002 A1003 A1004 A1005 A1006 A1007"},
    {"A11", "A00 A1199 A1101 A1102 A1103 A1104"},
    {"A12", "A00 A1201"},
    {"A13", "A00 A1301 A1302 A1303 A1304 A1305"},
    {"A14", "A00 A1401"},
    {"A15", "A00 A1599 A1501 A1502 A1503 A1504 A1505"},
    {"A21", "A00 A2199 A2101 A2104 A2107 A2111 A2112 A2113"},
    {"B01", "A00 B0101 B0102 B0103"},
    {"KDTB76", "DmCod DmCpt DmHnd DmAttr DmLevCod Address PostalCode PhoneCode PersonName"},
    {"S_InfoTable", "TblName TblDesc Property OtherProp orderfield maxnumber"},
    {"S_InfoItem", "tblname ItemName ItemDesc FieldType FieldLength CodeTable style Check FldOrder "
                   "FldWidth FldExplain IsNUll"},
    {"S_CodeTableDefine", "dmgrp codtbldsc"},
    {"S_CodeLevDefine", "dmgrp LevelNum Bit"},
    {"Version", "VerCod Ver VerRemark VerValue"},
    {"S_GUID", "id val"},
    {"S_PhotoMerge", "MergeId"},
};

// These names are put into the SQL as text, because a table name cannot be a bound value. A table
// added here must also have its description and its level rows, or the picker test fails.
const char *const kCodeTables[] = {"GB2260",  "GB2261", "GB2659", "GB3304", "GB4658", "GB4762", "GB8561",
                                   "GB12403", "KDTB30", "KDTB31", "KDTB32", "KDTB33", "KDTB34", "KDTB35",
                                   "KDTB36",  "KDTB38", "KDTB56", "KDL18",  "KDL22",  "ZB04",   "ZB38"};

// Sets with one row per person carry Property 1 in S_InfoTable. The sets in the next list carry 0
// and also need an order field and a record number column, such as A0299 for A02. Together the two
// lists make up the 16 sets.
const char *const kOneRowSets[] = {"A01", "A12", "A13", "A14", "B01"};
const char *const kSeveralRowSets[] = {"A02", "A03", "A04", "A05", "A06", "A08", "A09", "A10", "A11", "A15", "A21"};

// The value fields of every panel, by set.
const ColumnSpec kPanelFields[] = {
    {"A01", "A0101 A0102 A0103 A0114 A0104 A0105 A0106 A0107 A0140 A0108 A0109 A0110 A0116 A0115 "
            "A0113 A0121 A0117 A0118 A0119 A0120 A0112 A0122 A0123 A0124 A0125 A0128 A0129 A0127 A0131"},
    {"A02", "A0201 A0201A A0202 A0203 A0204"},
    {"A03", "A0301 A0301A A0302 A0304 A0303"},
    {"A04", "A0401 A0402 A0403 A0404"},
    {"A05", "A0501 A0502 A0503 A0506 A0504 A0505"},
    {"A06", "A0601 A0603 A0602 A0604 A0605"},
    {"A08", "A0801 A0802 A0803 A0804 A0806 A0805"},
    {"A09", "A0901 A0902 A0904 A0905 A0906 A0907 A0908 A0909 A0910"},
    {"A10", "A1001 A1002 A1003 A1005 A1004 A1006 A1007"},
    {"A11", "A1101 A1102 A1103 A1104"},
    {"A12", "A1201"},
    {"A13", "A1302 A1303 A1301 A1304 A1305"},
    {"A14", "A1401"},
    {"A15", "A1501 A1502 A1503 A1505 A1504"},
    {"A21", "A2101 A2104 A2107 A2111 A2112 A2113"},
    {"B01", "B0101 B0102"},
};

// The three parts are joined into a text such as A01.A0102=GB2261 and compared exactly, so upper
// and lower case matter here.
struct CodedField {
    const char *set, *column, *codeTable;
};

// The coded columns and the code table each one is joined to.
const CodedField kCodedFields[] = {
    {"A01", "A0102", "GB2261"}, {"A01", "A0103", "GB3304"}, {"A01", "A0105", "GB4762"}, {"A01", "A0106", "GB4658"},
    {"A01", "A0107", "KDTB56"}, {"A01", "A0110", "KDL22"},  {"A01", "A0112", "GB8561"}, {"A01", "A0113", "GB12403"},
    {"A01", "A0114", "GB2260"}, {"A01", "A0122", "KDTB34"}, {"A01", "A0123", "ZB04"},   {"A01", "A0124", "KDTB33"},
    {"A01", "A0125", "KDTB32"}, {"A02", "A0204", "KDTB56"}, {"A03", "A0304", "GB8561"}, {"A05", "A0506", "KDTB30"},
    {"A08", "A0805", "KDTB31"}, {"A09", "A0910", "ZB38"},   {"A10", "A1003", "KDTB36"}, {"A15", "A1502", "KDTB35"},
    {"A21", "A2104", "KDL18"},  {"A21", "A2111", "GB2659"}, {"B01", "B0101", "KDTB38"},
};

// Write the field type in lower case, since the stored type is lowered before the comparison.
struct MaskedField {
    const char *set, *column, *fieldType;
};

// Fields shown in masked edit boxes: the save stores them only as text or dates.
const MaskedField kMaskedFields[] = {
    {"A01", "A0104", "datetime"}, {"A01", "A0108", "datetime"},  {"A01", "A0116", "datetime"},
    {"A01", "A0117", "varchar"},  {"A02", "A0201", "datetime"},  {"A02", "A0201A", "datetime"},
    {"A03", "A0301", "datetime"}, {"A03", "A0301A", "datetime"}, {"A04", "A0401", "datetime"},
    {"A04", "A0402", "datetime"}, {"A05", "A0501", "datetime"},  {"A05", "A0502", "datetime"},
    {"A06", "A0601", "datetime"}, {"A08", "A0802", "datetime"},  {"A09", "A0907", "varchar"},
    {"A10", "A1002", "varchar"},  {"A11", "A1102", "varchar"},
};

// A null caption means that any caption will do as long as it is not empty.
struct Code {
    const char *table, *code, *caption;
};

// Codes that lists, statistics and documents compare against, with the captions
// the screens and printouts show for them.
const Code kReliedCodes[] = {
    {"KDTB34", "01", "人文社会科学"},
    {"KDTB34", "02", "教育"},
    {"KDTB34", "03", "文化艺术"},
    {"KDTB34", "04", "新闻出版"},
    {"KDTB34", "05", "管理工程"},
    {"KDTB34", "06", "信息与电子工程"},
    {"KDTB34", "07", "土木、建筑工程"},
    {"KDTB34", "08", "农业、水利与环境工程"},
    {"KDTB34", "09", "医药、卫生"},
    {"KDTB34", "10", "机械、运载"},
    {"KDTB34", "11", "化工、冶金与材料"},
    {"KDTB34", "12", "工程技术综合"},
    {"KDTB34", "13", "自然科学研究"},
    {"KDTB34", "14", "其他"},
    {"ZB04", "1", "机关"},
    {"ZB04", "4", "事业"},
    {"ZB04", "5", "企业"},
    {"KDTB32", "01", "Velmar单位"},
    {"KDTB32", "02", "中央在Nivra单位"},
    {"KDTB32", "03", "非公经济单位"},
    {"KDTB32", "04", "双管单位"},
    {"KDTB31", "01", nullptr},
    {"ZB38", "1", nullptr},
    {"ZB38", "2", nullptr},
    {"KDL18", "1", "发明"},
    {"KDL18", "2", "实用新型"},
    {"KDL18", "3", "外观设计"},
    {"GB2261", "1", "男"},
    {"GB2261", "2", "女"},
    {"GB4762", "01", "中国共产党党员"},
    {"GB4762", "02", "中国共产党预备党员"},
};

// The twelve subject classes of the statistics, by the first two characters of A0110.
const char *const kSubjectClasses[] = {"工科", "农科",   "林科",   "医药",   "师范",   "文科",
                                       "理科", "财经类", "政法类", "体育类", "艺术类", "党政管理"};

// Empty parts are skipped because the long lists are built from adjacent literals, where a stray
// blank would otherwise yield an empty column name.
QStringList words(const char *text) { return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts); }

// All tests share one home and one database, which works because they only read. A test that
// writes would change what the later ones see and needs a home of its own.
class SeedData : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the database is set up a single time and
    // not for each test.
    static void SetUpTestSuite() { s_home = new TestHome; }
    static void TearDownTestSuite()
    {
        delete s_home;
        s_home = nullptr;
    }

    static QSqlDatabase conn() { return s_home->db(); }

    // The parameters are bound to the question marks in order. Only table names and fixed
    // conditions are put into the SQL text.
    static db::RowSet q(const QString &sql, const QVariantList &params = {}) { return db::query(conn(), sql, params); }

    // A table that does not exist gives an empty set and no error. Names are returned in upper
    // case, so callers have to raise theirs before looking them up.
    static QSet<QString> columnsOf(const QString &table)
    {
        QSet<QString> out;
        const db::RowSet rs = q(QStringLiteral("select name from pragma_table_info(?)"), {table});
        for (int r = 0; r < rs.recordCount(); ++r)
            out.insert(rs.at(r, 0).toString().toUpper());
        return out;
    }

    // The S_InfoItem row of a field, as a map of its columns.
    static QHash<QString, QVariant> item(const QString &set, const QString &column)
    {
        db::RowSet rs = q(QStringLiteral("select * from S_InfoItem where tblname = ? and ItemName = ?"), {set, column});
        QHash<QString, QVariant> out;
        // A missing or doubled row gives an empty map. Looking up a key in it yields an invalid
        // value, which reads as an empty text and fails the caller's comparison.
        if (rs.recordCount() != 1)
            return out;
        // Keys are lowered because the metadata columns are spelled unevenly, as in FldOrder,
        // style and IsNUll. Callers have to ask for itemdesc or fieldtype in lower case.
        for (const QString &f : rs.fieldNames())
            out.insert(f.toLower(), rs.value(f));
        return out;
    }

    static TestHome *s_home;
};

TestHome *SeedData::s_home = nullptr;

// The check goes one way: a column listed above must exist, while further columns in the database
// are accepted.
TEST_F(SeedData, EveryTableHasTheColumnsTheProgramUses)
{
    for (const ColumnSpec &spec : kSchema) {
        const QSet<QString> have = columnsOf(spec.table);
        // An empty column set means the table itself is missing, which is reported before its
        // columns are listed one by one.
        EXPECT_FALSE(have.isEmpty()) << "missing table " << spec.table;
        for (const QString &c : words(spec.columns))
            EXPECT_TRUE(have.contains(c.toUpper())) << spec.table << "." << c.toStdString();
    }
    for (const char *table : kCodeTables) {
        const QSet<QString> have = columnsOf(table);
        // These names are in upper case already, as columnsOf returns them.
        for (const char *c : {"DMCOD", "DMCPT", "DMHND", "DMATTR"})
            EXPECT_TRUE(have.contains(c)) << table << "." << c;
    }
}

// Each code must occur exactly once, be marked choosable with DmAttr 1 and, where a caption is
// given, carry exactly that caption.
TEST_F(SeedData, CodesTheProgramReliesOnExistAndCanBeChosen)
{
    for (const Code &c : kReliedCodes) {
        db::RowSet rs =
            q(QStringLiteral("select DmCpt, DmAttr from %1 where DmCod = ?").arg(c.table), {QString::fromUtf8(c.code)});
        // An assertion, because the lines below read the row that it proves to be there.
        ASSERT_EQ(rs.recordCount(), 1) << c.table << " " << c.code;
        EXPECT_EQ(rs.value("DmAttr").toInt(), 1) << c.table << " " << c.code;
        EXPECT_FALSE(rs.text("DmCpt").isEmpty()) << c.table << " " << c.code;
        if (c.caption) {
            EXPECT_EQ(rs.text("DmCpt"), QString::fromUtf8(c.caption)) << c.table << " " << c.code;
        }
    }
    // Codes are compared as text: no look-alike may stand beside the relied-on ones.
    for (const auto &[table, code] : {std::pair{"KDTB34", "1"},
                                      {"GB2261", "01"},
                                      {"GB4762", "1"},
                                      {"ZB04", "01"},
                                      {"KDL18", "01"},
                                      {"KDTB31", "1"}})
        EXPECT_EQ(q(QStringLiteral("select 1 from %1 where DmCod = ?").arg(table), {code}).recordCount(), 0)
            << table << " " << code;
}

// The heads are the two-character codes 01 to 12. They must not be choosable themselves, and each
// needs at least one choosable code of four characters that begins with it.
TEST_F(SeedData, EachSubjectClassIsAHeadWithChoosableFieldsBelowIt)
{
    for (int i = 0; i < 12; ++i) {
        // The number is padded to two digits, so index 0 becomes 01 and index 11 becomes 12. The
        // order of kSubjectClasses therefore decides which caption belongs to which code.
        const QString cls = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        db::RowSet head = q(QStringLiteral("select DmCpt, DmAttr from KDL22 where DmCod = ?"), {cls});
        ASSERT_EQ(head.recordCount(), 1) << cls.toStdString();
        EXPECT_EQ(head.text("DmCpt"), QString::fromUtf8(kSubjectClasses[i]));
        EXPECT_EQ(head.value("DmAttr").toInt(), 0) << cls.toStdString();
        const QVariant fields = db::scalar(conn(),
                                           QStringLiteral("select count(*) from KDL22 where substr(DmCod, 1, 2) = ? "
                                                          "and length(DmCod) = 4 and DmAttr = 1"),
                                           {cls});
        EXPECT_GE(fields.toInt(), 1) << cls.toStdString();
    }
}

TEST_F(SeedData, EveryCodeTableIsWellFormedAndDescribedForThePicker)
{
    // The shorthand may be empty, but when present it holds only capital letters and digits.
    const QRegularExpression shorthand(QStringLiteral("^[A-Z0-9]*$"));
    for (const char *table : kCodeTables) {
        SCOPED_TRACE(table);
        db::RowSet def = q(QStringLiteral("select codtbldsc from S_CodeTableDefine where dmgrp = ?"), {table});
        // Exactly one description is wanted; a second one would leave the picker's heading open.
        ASSERT_EQ(def.recordCount(), 1);
        EXPECT_FALSE(def.text("codtbldsc").isEmpty());

        db::RowSet levels = q(QStringLiteral("select LevelNum, Bit from S_CodeLevDefine where dmgrp = ? "
                                             "order by LevelNum"),
                              {table});
        ASSERT_GE(levels.recordCount(), 1);
        // Holds the code length of each level, taken from Bit, with the first level at index 0.
        QList<int> bits;
        for (int r = 0; r < levels.recordCount(); ++r) {
            // Level numbers run 1, 2, 3 without gaps, so the row index can stand for the level.
            EXPECT_EQ(levels.at(r, 0).toInt(), r + 1);
            bits << levels.at(r, 1).toInt();
            if (r > 0) {
                // Lengths must grow strictly. Two levels of the same length could not be told
                // apart by a code's size, and a parent must be shorter than its child.
                EXPECT_GT(bits[r], bits[r - 1]);
            }
        }

        // All codes are gathered before any is checked, because the query sets no order and a
        // child may come before its parent.
        QSet<QString> codes;
        db::RowSet rows = q(QStringLiteral("select DmCod, DmCpt, DmHnd, DmAttr from %1").arg(table));
        for (int r = 0; r < rows.recordCount(); ++r)
            codes.insert(rows.at(r, 0).toString());
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QString code = rows.at(r, 0).toString();
            EXPECT_FALSE(rows.at(r, 1).toString().isEmpty()) << code.toStdString();
            EXPECT_TRUE(shorthand.match(rows.at(r, 2).toString()).hasMatch()) << code.toStdString();
            const QVariant attr = rows.at(r, 3);
            // Validity is tested as well, since an invalid value also converts to 0 and would pass
            // for a head that cannot be chosen.
            EXPECT_TRUE(attr.isValid() && (attr.toInt() == 0 || attr.toInt() == 1)) << code.toStdString();
            // Every code sits on a level, under a parent the picker's tree can hang it from.
            const qsizetype level = bits.indexOf(int(code.size()));
            // A length that belongs to no level gives -1, and the parent check below is then
            // skipped.
            EXPECT_GE(level, 0) << code.toStdString() << " has no level";
            // Codes on the first level have no parent. With lengths 2 and 4, for example, the code
            // 0101 is on index 1 and needs 01 to exist.
            if (level > 0) {
                EXPECT_TRUE(codes.contains(code.left(bits[level - 1]))) << code.toStdString() << " has no parent";
            }
        }
    }
    // The unit tree's level codes.
    db::RowSet units = q(QStringLiteral("select Bit from S_CodeLevDefine where dmgrp = 'KDTB76' order by LevelNum"));
    QList<int> unitBits;
    for (int r = 0; r < units.recordCount(); ++r)
        unitBits << units.at(r, 0).toInt();
    // Five levels of three characters each, the same grouping that makes up a fifteen-character
    // unit code. KDTB76 is not in kCodeTables, so its levels are checked here.
    EXPECT_EQ(unitBits, QList<int>({3, 6, 9, 12, 15}));
}

// One letter is taken per character and punctuation gives none: 土木、建筑工程 becomes TMJZGC. The case
// CQS covers a character with two readings, where 重 has to be read as chong.
TEST_F(SeedData, ShorthandIsThePinyinInitialsOfTheCaption)
{
    const struct {
        const char *table, *code, *hnd;
    } cases[] = {{"GB2260", "110000", "BJS"}, {"GB2260", "500000", "CQS"}, {"GB2261", "1", "N"},
                 {"GB3304", "01", "HZ"},      {"GB2659", "156", "ZG"},     {"GB8561", "011", "JS"},
                 {"KDTB34", "07", "TMJZGC"},  {"GB12403", "219A", "CZ"},   {"GB12403", "211J", "BZZL"},
                 {"GB8561", "423", "CZDF"}};
    for (const auto &c : cases)
        EXPECT_EQ(q(QStringLiteral("select DmHnd from %1 where DmCod = ?").arg(c.table), {c.code}).text("DmHnd"),
                  QString::fromLatin1(c.hnd))
            << c.table << " " << c.code;
}

TEST_F(SeedData, ChoosableEducationCodesFallIntoTheBandAClerkExpects)
{
    // The statistics' bands, by text comparison of A0106.
    const struct {
        // Codes are compared as text and not as numbers. 21 sorts after 200 and before 300 and so
        // falls into the second band, while 20 sorts before 200 and falls into the first.
        const char *condition;
        // Checked only for choosable codes, because a short head code can sort into a neighbouring
        // band, as 20 does.
        QRegularExpression caption;
    } bands[] = {
        {"DmCod > '100' and DmCod < '200'", QRegularExpression(QStringLiteral("研究生"))},
        {"DmCod > '200' and DmCod < '300'", QRegularExpression(QStringLiteral("^大学(本科|普通班)"))},
        {"DmCod > '300' and DmCod < '400'", QRegularExpression(QStringLiteral("^大学专科"))},
        {"DmCod > '400'", QRegularExpression(QStringLiteral("^(中等专科|职业高中|技工学校|普通高中|初中|小学|其他)"))},
    };
    // Maps each code to the index of its band, which also shows when a code meets two conditions.
    QHash<QString, int> bandOf;
    for (int b = 0; b < 4; ++b) {
        db::RowSet rs = q(QStringLiteral("select DmCod, DmCpt, DmAttr from GB4658 where %1").arg(bands[b].condition));
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QString code = rs.at(r, 0).toString();
            EXPECT_FALSE(bandOf.contains(code)) << code.toStdString() << " in two bands";
            bandOf.insert(code, b);
            if (rs.at(r, 2).toInt() == 1) {
                EXPECT_TRUE(bands[b].caption.match(rs.at(r, 1).toString()).hasMatch())
                    << code.toStdString() << " " << rs.at(r, 1).toString().toStdString();
            }
        }
    }
    db::RowSet all = q(QStringLiteral("select DmCod, DmAttr from GB4658"));
    ASSERT_GT(all.recordCount(), 0);
    for (int r = 0; r < all.recordCount(); ++r) {
        const QString code = all.at(r, 0).toString();
        // The bounds are strict, so a code such as 200 belongs to no band. That is accepted for a
        // head but not for a code a clerk can choose, as its holders would be missing from the
        // statistics.
        if (all.at(r, 1).toInt() == 1) {
            EXPECT_TRUE(bandOf.contains(code)) << code.toStdString() << " is choosable but counted in no band";
        }
    }
    // Every band can be chosen into.
    QSet<int> used;
    for (auto it = bandOf.cbegin(); it != bandOf.cend(); ++it)
        used.insert(it.value());
    EXPECT_EQ(used.size(), 4);
}

TEST_F(SeedData, NationalStandardsHoldTheirListedCodes)
{
    // Divisions: provinces, prefectures and counties with six-digit codes.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GB2260 where DmCod like '__0000'").toInt(), 34);
    // In LIKE each underscore stands for one character, so this counts codes ending in two zeros
    // but not in four, such as 130100.
    EXPECT_GT(db::scalar(conn(), "select count(*) from GB2260 where DmCod like '____00' "
                                 "and DmCod not like '__0000'")
                  .toInt(),
              300);
    // What is left are codes that do not end in two zeros, such as 110108.
    EXPECT_GT(db::scalar(conn(), "select count(*) from GB2260 where DmCod not like '____00'").toInt(), 2800);
    // The glob pattern finds a code with any character that is not a digit.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GB2260 where length(DmCod) <> 6 "
                                 "or DmCod glob '*[^0-9]*'")
                  .toInt(),
              0);
    // The province of a code is its first two digits followed by four zeros, so 110108 needs
    // 110000.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GB2260 c where not exists (select 1 from GB2260 p "
                                 "where p.DmCod = substr(c.DmCod, 1, 2) || '0000')")
                  .toInt(),
              0);
    // A few known codes guard against a table that has the right number of rows but shifted or
    // garbled captions.
    const Code samples[] = {{"GB2260", "110108", "海淀区"},
                            {"GB2260", "130100", "石家庄市"},
                            {"GB2260", "440300", "深圳市"},
                            {"GB2659", "156", "中国"},
                            {"GB2659", "840", "美国"},
                            {"GB2659", "276", "德国"},
                            {"GB3304", "01", "汉族"},
                            {"GB3304", "56", "基诺族"},
                            {"GB4658", "21", "大学本科毕业"},
                            {"GB8561", "082", "高级工程师"},
                            {"GB8561", "611", "研究员（自然科学）"},
                            {"GB12403", "001A", "书记"},
                            {"GB12403", "218B", "副司长"},
                            {"GB12403", "221S", "主任科员"}};
    for (const Code &c : samples)
        EXPECT_EQ(q(QStringLiteral("select DmCpt from %1 where DmCod = ?").arg(c.table), {c.code}).text("DmCpt"),
                  QString::fromUtf8(c.caption))
            << c.table << " " << c.code;
    // An exact number, so adding or removing a country means changing it here too.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GB2659").toInt(), 249);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GB2659 where DmCod not glob '[0-9][0-9][0-9]'").toInt(), 0);
    // Text comparison again, which works because the standard writes its numbers with two digits,
    // from 01 to 56.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GB3304 where DmCod between '01' and '56'").toInt(), 56);
    // Post names: three digits for the post, a letter for its rank (A head, B deputy, ...).
    EXPECT_GT(db::scalar(conn(), "select count(*) from GB12403").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GB12403 where DmCod not glob '[0-9][0-9][0-9][A-Z]'").toInt(),
              0);
}

TEST_F(SeedData, InformationSetsAreListedWithTheirShape)
{
    // Sorted by OtherProp, so the first row below shows which set leads the menu.
    db::RowSet sets = q(QStringLiteral("select TblName, Property, OtherProp, orderfield, maxnumber, TblDesc "
                                       "from S_InfoTable order by OtherProp"));
    ASSERT_EQ(sets.recordCount(), 16);
    EXPECT_EQ(sets.at(0, 0).toString(), QStringLiteral("A01"));
    QSet<int> menuOrder;
    // Finds the result row of a set by its name, for the checks further down.
    QHash<QString, int> row;
    for (int r = 0; r < sets.recordCount(); ++r) {
        row.insert(sets.at(r, 0).toString(), r);
        menuOrder.insert(sets.at(r, 2).toInt());
        EXPECT_FALSE(sets.at(r, 5).toString().isEmpty());
    }
    // As many different order numbers as sets, so no two sets share a place in the menu.
    EXPECT_EQ(menuOrder.size(), 16);
    for (const char *set : kOneRowSets) {
        // Has to come before row[set]: on a missing key that operator inserts 0, and the checks
        // would quietly read the first set's row.
        ASSERT_TRUE(row.contains(set)) << set;
        EXPECT_EQ(sets.at(row[set], 1).toInt(), 1) << set;
    }
    for (const char *set : kSeveralRowSets) {
        ASSERT_TRUE(row.contains(set)) << set;
        EXPECT_EQ(sets.at(row[set], 1).toInt(), 0) << set;
        const QString order = sets.at(row[set], 3).toString();
        // The order field is used as a column name, so it must name a real column of that very
        // set.
        EXPECT_TRUE(columnsOf(set).contains(order.toUpper())) << set << " orders by '" << order.toStdString() << "'";
    }
    // The panels that announce a limit of five rows.
    for (const char *set : {"A04", "A11", "A21"})
        EXPECT_EQ(sets.at(row[set], 4).toInt(), 5) << set;
}

// The comparison goes both ways, so a panel field without metadata fails, and so does a metadata
// row without a panel field. Columns that exist only in the table, such as A0126 or B0103, must
// have no row in S_InfoItem.
TEST_F(SeedData, EveryPanelFieldHasItsMetadataRowAndNoOther)
{
    for (const ColumnSpec &panel : kPanelFields) {
        QSet<QString> expected;
        for (const QString &c : words(panel.columns))
            expected.insert(c.toUpper());
        // Sets with several rows also list their record number, for example A0299 for A02. The
        // names are compared with qstrcmp because comparing the pointers would compare addresses
        // and not text.
        if (std::find_if(std::begin(kSeveralRowSets), std::end(kSeveralRowSets),
                         [&](const char *s) { return qstrcmp(s, panel.table) == 0; }) != std::end(kSeveralRowSets))
            expected.insert(QString::fromLatin1(panel.table) + QStringLiteral("99"));
        QSet<QString> have;
        db::RowSet rs = q(QStringLiteral("select ItemName from S_InfoItem where tblname = ?"), {panel.table});
        for (int r = 0; r < rs.recordCount(); ++r)
            have.insert(rs.at(r, 0).toString().toUpper());
        // The set drops repeated names, so a smaller size than the row count reveals a field
        // listed twice, even in different case.
        EXPECT_EQ(have.size(), rs.recordCount()) << panel.table << " lists a field twice";
        EXPECT_EQ(have, expected) << panel.table;
    }
    // The loop above asks only for known sets, so rows that belong to an unknown set have to be
    // looked for separately.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from S_InfoItem where tblname not in "
                                 "(select TblName from S_InfoTable)")
                  .toInt(),
              0);
}

TEST_F(SeedData, FieldRowsFitTheirColumnsAndTheEditor)
{
    const QSet<QString> types = {"varchar", "ntext", "int", "datetime", "bit"};
    // IsNUll is quoted because it is a keyword in SQLite.
    db::RowSet items = q(QStringLiteral("select tblname, ItemName, ItemDesc, FieldType, FieldLength, FldWidth, "
                                        "\"IsNUll\" from S_InfoItem"));
    ASSERT_GT(items.recordCount(), 0);
    // Captions are collected for each set on its own. Within a set they become column aliases of
    // the grid query and must differ, while two sets may use the same one.
    QHash<QString, QSet<QString>> captions;
    for (int r = 0; r < items.recordCount(); ++r) {
        const QString set = items.at(r, 0).toString(), name = items.at(r, 1).toString();
        const QString where = set + QLatin1Char('.') + name;
        EXPECT_TRUE(columnsOf(set).contains(name.toUpper())) << where.toStdString() << " is no column";
        const QString caption = items.at(r, 2).toString();
        EXPECT_FALSE(caption.isEmpty()) << where.toStdString();
        EXPECT_FALSE(captions[set].contains(caption))
            << where.toStdString() << " repeats caption " << caption.toStdString();
        captions[set].insert(caption);
        EXPECT_TRUE(types.contains(items.at(r, 3).toString().toLower())) << where.toStdString();
        const QVariant length = items.at(r, 4);
        // A length is optional, but when present it must be from 1 to 32767. It is read through
        // its text, and a text that is no number becomes 0 and fails.
        if (length.isValid()) {
            EXPECT_TRUE(length.toString().toInt() > 0 && length.toString().toInt() <= 32767) << where.toStdString();
        }
        // Unlike the length, the width is required: a missing one converts to 0 and fails.
        EXPECT_TRUE(items.at(r, 5).toInt() > 0 && items.at(r, 5).toInt() <= 32767) << where.toStdString();
        EXPECT_TRUE(items.at(r, 6).toInt() == 0 || items.at(r, 6).toInt() == 1) << where.toStdString();
    }
    // Record numbers: a captioned row lets a grid row load its record.
    for (const char *set : kSeveralRowSets) {
        const auto it = item(set, QString::fromLatin1(set) + QStringLiteral("99"));
        // An empty map means the row is missing or doubled, and the two checks below would then
        // only repeat that failure.
        ASSERT_FALSE(it.isEmpty()) << set;
        EXPECT_FALSE(it.value("itemdesc").toString().isEmpty()) << set;
        EXPECT_EQ(it.value("fieldtype").toString().toLower(), QStringLiteral("int")) << set;
    }
    // Masked boxes are stored only as text or dates.
    for (const MaskedField &m : kMaskedFields)
        EXPECT_EQ(item(m.set, m.column).value("fieldtype").toString().toLower(), QString::fromLatin1(m.fieldType))
            << m.set << "." << m.column;
    // Long texts whose panels announce a limit carry it in the spelling that sets it.
    for (const auto &[set, column, limit] :
         {std::tuple{"A12", "A1201", "1000"}, {"A13", "A1305", "300"}, {"A14", "A1401", "500"}}) {
        const auto it = item(set, column);
        // Compared without lowering, unlike the other types here, because the capital N is part of
        // what sets the limit.
        EXPECT_EQ(it.value("fieldtype").toString(), QStringLiteral("Ntext")) << column;
        EXPECT_EQ(it.value("fieldlength").toString(), QString::fromLatin1(limit)) << column;
    }
    for (const char *column : {"A1301", "A1302", "A1303", "A1304"})
        EXPECT_EQ(item("A13", column).value("fieldtype").toString(), QStringLiteral("int")) << column;
    for (const char *column : {"A0505", "A1007", "A1104", "A1504"}) {
        // The set is taken from the column name: characters 1 and 2 of A0505 are 05, which gives
        // A05.
        const QString set = QStringLiteral("A") + QString::fromLatin1(column).mid(1, 2);
        EXPECT_EQ(item(set, column).value("fieldtype").toString().toLower(), QStringLiteral("ntext")) << column;
    }
    EXPECT_EQ(item("B01", "B0102").value("fieldtype").toString().toLower(), QStringLiteral("ntext"));
}

// Compares the full list with the metadata in both directions. A new coded field must be entered
// in kCodedFields as well as in S_InfoItem.
TEST_F(SeedData, CodedFieldsNameTheirCodeTables)
{
    QSet<QString> expected;
    for (const CodedField &f : kCodedFields) {
        expected.insert(QStringLiteral("%1.%2=%3").arg(f.set, f.column, f.codeTable));
        // A code table without level rows would leave the picker unable to build its tree.
        EXPECT_EQ(db::scalar(conn(), "select count(*) from S_CodeLevDefine where dmgrp = ?", {f.codeTable}).toInt() > 0,
                  true)
            << f.codeTable;
    }
    // Fields with a NULL or an empty code table are plain fields and are left out.
    QSet<QString> have;
    db::RowSet rs = q(QStringLiteral("select tblname, ItemName, CodeTable from S_InfoItem "
                                     "where CodeTable is not null and CodeTable <> ''"));
    for (int r = 0; r < rs.recordCount(); ++r)
        have.insert(
            QStringLiteral("%1.%2=%3").arg(rs.at(r, 0).toString(), rs.at(r, 1).toString(), rs.at(r, 2).toString()));
    EXPECT_EQ(have, expected);
}

TEST_F(SeedData, RulesAreWellFormed)
{
    // A rule is L or B, one blank, and values separated by commas, with no blanks and no empty
    // value among them. L 15,18 passes, while L 15, 18 does not.
    const QRegularExpression rule(QStringLiteral("^[LB] [^ ,]+(,[^ ,]+)*$"));
    // Check is quoted because it is a keyword in SQL.
    db::RowSet rs = q(QStringLiteral("select tblname, ItemName, \"Check\", style, FieldType from S_InfoItem "
                                     "where \"Check\" is not null and \"Check\" <> ''"));
    ASSERT_GT(rs.recordCount(), 0);
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString where = rs.at(r, 0).toString() + QLatin1Char('.') + rs.at(r, 1).toString();
        const QString check = rs.at(r, 2).toString();
        EXPECT_TRUE(rule.match(check).hasMatch()) << where.toStdString() << " " << check.toStdString();
        if (check.startsWith(u'B')) {
            // A range compares text: both bounds are written as the values are.
            const QStringList bounds = check.mid(2).split(u',');
            // Skipping the letter and the blank leaves the bounds, and a range needs exactly two
            // of them.
            ASSERT_EQ(bounds.size(), 2) << where.toStdString();
            // As text 9 sorts after 10, so bounds of different length would not enclose the values
            // meant.
            EXPECT_EQ(bounds[0].size(), bounds[1].size()) << where.toStdString();
            EXPECT_FALSE(rs.at(r, 3).toString().isEmpty()) << where.toStdString() << " range without a style";
        }
    }
    EXPECT_EQ(item("A01", "A0131").value("check").toString(), QStringLiteral("L 15,18"));
}

// The grid query of a several-row panel, as the editor builds it from the
// metadata: the captions become column aliases, coded columns show captions.
TEST_F(SeedData, EveryGridQueryRunsWithItsCaptionsAsHeadings)
{
    for (const char *set : kSeveralRowSets) {
        // The person key A00 and fields without a name or caption get no column in the grid. A
        // NULL code table is turned into an empty text, which marks a plain field below.
        db::RowSet fields = q(QStringLiteral("select itemname, itemdesc, coalesce(codetable, '') from S_InfoItem "
                                             "where tblname = ? and itemname <> 'A00' and itemname <> '' "
                                             "and itemdesc <> '' order by fldorder"),
                              {set});
        // One field would be the record number alone, so at least one more is needed for a useful
        // grid.
        ASSERT_GT(fields.recordCount(), 1) << set;
        QStringList select;
        QString from = QString::fromLatin1(set);
        int joins = 0;
        for (int r = 0; r < fields.recordCount(); ++r) {
            const QString name = fields.at(r, 0).toString(), desc = fields.at(r, 1).toString();
            const QString code = fields.at(r, 2).toString();
            if (code.isEmpty()) {
                select << QStringLiteral("%1.%2 as %3").arg(set, name, desc);
            } else {
                // The field name is part of the alias, so a set can join the same code table for
                // two fields without the aliases clashing.
                const QString alias = code + QLatin1Char('_') + name;
                select << QStringLiteral("%1.dmcpt as %2").arg(alias, desc);
                // A left join keeps the row when its code is empty or unknown. Each join ends with
                // a closing bracket, whose opening partner is added when the statement is put
                // together.
                from += QStringLiteral(" left join %1 %2 on %3.%4=%2.dmcod)").arg(code, alias, set, name);
                ++joins;
            }
        }
        // The opening brackets match the number of joins. A05 has one coded field, so its from
        // part reads (A05 left join KDTB30 KDTB30_A0506 on A05.A0506=KDTB30_A0506.dmcod).
        const QString sql = QStringLiteral("select %1 from %2 %3 Where %4.A00=?")
                                .arg(select.join(QStringLiteral(", ")), QString(joins, u'('), from, set);
        QSqlQuery query(conn());
        // Preparing is enough, since SQLite then parses the statement and resolves its tables and
        // columns. A caption that cannot stand as an unquoted alias, for example one with a blank
        // in it, fails here.
        EXPECT_TRUE(query.prepare(sql)) << set << ": " << query.lastError().text().toStdString() << "\n"
                                        << sql.toStdString();
    }
}

// The texts are read from the row with the lowest VerCod, and further rows are allowed.
TEST_F(SeedData, VersionRowCarriesTitleAndPackageValue)
{
    db::RowSet rs = q(QStringLiteral("select Ver, VerRemark, VerValue from Version order by VerCod"));
    ASSERT_GE(rs.recordCount(), 1);
    EXPECT_FALSE(rs.text("Ver").isEmpty());
    EXPECT_EQ(rs.text("VerRemark"), QStringLiteral("VelmarArvesh的科学、技术、管理专家评选系统"));
    // Compared as text, so the leading zero counts and a stored 8 would fail.
    EXPECT_EQ(rs.text("VerValue"), QStringLiteral("08"));
}

} // namespace
