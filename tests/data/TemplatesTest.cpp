// The document templates the build puts into the program folder's WordMod/: their
// bookmarks and tables are what the document outputs fill, so each is checked where the
// outputs will look for it. Then the packer that makes them from data/templates.

#include "OfficeConversion.h"
#include "TestFiles.h"
#include "formats/ooxml/Package.h"
#include "formats/ooxml/Xml.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Each name serves twice: as the file name under WordMod/ and as the title that
// ConvertToPdfShowingTheirTitles looks for on the first page. Renaming a template means changing
// its title too.
const QString kRecommendation = QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书");
const QString kExpert = QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书（专家推荐）");
const QString kSummary = QStringLiteral("候选人成果事迹汇总表");

// Test names take ASCII only: each template by a short key.
QString baseName(const std::string &key)
{
    // The keys are also the parameters of the TemplateFile suite and the prefixes of the other
    // generated test names. An unknown key makes at() throw, so a mistyped one fails its test at
    // once and does not lead to an empty path.
    static const std::map<std::string, QString> names = {
        {"recommendation", kRecommendation}, {"expert", kExpert}, {"summary", kSummary}};
    return names.at(key);
}

QString templatePath(const std::string &key)
{
    // The stage folder comes from the build as a string literal; it is joined to its neighbour at
    // compile time, so the macro has to stay a literal.
    return QStringLiteral(QUENDAL_STAGE_DIR "/WordMod/") + baseName(key) + QStringLiteral(".docx");
}

// The main part of a staged template, parsed once per test program.
const pugi::xml_document &document(const std::string &key)
{
    // The cache lives until the program ends, so node handles taken from a document stay valid
    // across tests. A template that fails to load leaves an empty document here: the failure is
    // reported once, and later tests then find no nodes in it.
    static std::map<std::string, std::unique_ptr<pugi::xml_document>> cache;
    // A reference to the map's own slot: a new key starts as a null pointer, and the assignment
    // below fills the cache itself.
    auto &doc = cache[key];
    if (!doc) {
        doc = std::make_unique<pugi::xml_document>();
        ooxml::Package package;
        const QByteArray bytes = readFile(templatePath(key));
        // ADD_FAILURE and not ASSERT_TRUE, because the fatal assertions return without a value and
        // cannot stand in a function that returns a reference.
        if (!package.open(bytes))
            ADD_FAILURE() << templatePath(key).toStdString() << ": " << package.errorString().toStdString();
        else if (!package.readXml(package.relatedPart(QString(), ooxml::kOfficeDocumentRelationship), *doc))
            ADD_FAILURE() << "main part: " << package.errorString().toStdString();
    }
    return *doc;
}

// Bookmarks are looked up without regard to letter case, so duplicates are too.
std::vector<pugi::xml_node> bookmarkStarts(const pugi::xml_document &doc, const QString &name)
{
    // All matches are returned, not just the first, so that callers can tell a missing bookmark
    // (size 0) from a repeated one (size 2 or more) before they use starts[0].
    std::vector<pugi::xml_node> found;
    for (const pugi::xpath_node &n : doc.select_nodes("//w:bookmarkStart"))
        if (QString::fromUtf8(n.node().attribute("w:name").value()).compare(name, Qt::CaseInsensitive) == 0)
            found.push_back(n.node());
    return found;
}

QStringList bookmarkNames(const pugi::xml_document &doc)
{
    // Sorted, so that two documents compare equal whatever the order of their bookmarks. Repeated
    // names are kept and therefore count in the comparison.
    QStringList names;
    for (const pugi::xpath_node &n : doc.select_nodes("//w:bookmarkStart"))
        names << QString::fromUtf8(n.node().attribute("w:name").value());
    names.sort();
    return names;
}

QString textBetween(pugi::xml_node start, pugi::xml_node end)
{
    QString text;
    // Walks the siblings between the two nodes, both excluded. If the end is not a later sibling,
    // the walk runs to the last one. The text sits in w:t elements inside runs, hence the search
    // below each sibling and not in the sibling alone.
    for (pugi::xml_node n = start.next_sibling(); n && n != end; n = n.next_sibling())
        for (const pugi::xpath_node &t : n.select_nodes("descendant-or-self::w:t"))
            text += QString::fromUtf8(t.node().text().get());
    return text;
}

// The bookmarks holding one value each (the picture's too); the tables are below.
const QStringList kRecommendationValues = QStringLiteral(
    "A0101_1 A0115_1 B0101 nowdate "
    "A0101 A0102 A0103 A0104 A0131 A0105 A0106 A0107 A0108 A0140 A0109 A0110 A0112 A0113 A0114 A0115 "
    "A0116 A0117 A0118 A0119 A0120 A0121 A0122 A0123 A0124 A0125 A0127 A0128 A0129 "
    "pic A1201 A1301 A1302 A1303 A1304 A1305 A1401 B0102").split(u' ');
// The split is on single blanks, so a doubled blank would add an empty name to the list. A10 is
// one value here but a table in the recommendation forms: a name has its meaning only together
// with its template.
const QStringList kSummaryValues = QStringLiteral(
    "A0101 A0110 A0112 A0115 B0101 A10 A08Num PeiYang zhuanli1 zhuanli2 zhuanli3 zhuanli4 zhuanli5 zhuanli6")
                                       .split(u' ');

// What a table must offer at the least. Example: {"A09", 10, 3} asks for a caption row of ten or
// more cells and at least three empty rows below it, each with ten or more cells too.
struct TableSpec {
    const char *bookmark;
    int cells; // at least, in every data row
    int rows;  // data rows the template provides, at least
};

const TableSpec kRecommendationTables[] = {
    {"A02", 4, 2}, {"A03", 4, 5}, {"A04", 3, 4}, {"A05", 5, 6}, {"A09", 10, 3},
    {"A08", 7, 4}, {"A10", 8, 5}, {"A21", 7, 4}, {"A11", 5, 4}, {"A15", 6, 3},
};
// A08 also names a table of the recommendation forms, there with at least seven columns and here
// with four, so the two lists cannot be merged by bookmark.
const TableSpec kSummaryTables[] = {{"A091", 3, 2}, {"A092", 3, 2}, {"A08", 4, 5}};

// One template and one bookmark expected in it; each pair becomes a test of its own, so a failure
// names the bookmark.
struct BookmarkCase {
    std::string key;
    QString bookmark;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const BookmarkCase &c, std::ostream *os)
{
    *os << c.key << ' ' << c.bookmark.toStdString();
}

// Both recommendation wordings get the same list, table bookmarks included. With 42 values and 10
// tables for each of the two, and 14 values and 3 tables for the summary, this makes 2 * 52 + 17 =
// 121 cases.
std::vector<BookmarkCase> allBookmarks()
{
    std::vector<BookmarkCase> cases;
    for (const std::string key : {"recommendation", "expert"}) {
        for (const QString &b : kRecommendationValues)
            cases.push_back({key, b});
        for (const TableSpec &t : kRecommendationTables)
            cases.push_back({key, QString::fromLatin1(t.bookmark)});
    }
    for (const QString &b : kSummaryValues)
        cases.push_back({"summary", b});
    for (const TableSpec &t : kSummaryTables)
        cases.push_back({"summary", QString::fromLatin1(t.bookmark)});
    return cases;
}

struct TableCase {
    std::string key;
    TableSpec table;
};

void PrintTo(const TableCase &c, std::ostream *os)
{
    *os << c.key << ' ' << c.table.bookmark;
}

// Like allBookmarks() but for the tables alone, with the expected sizes carried along: 2 * 10 + 3
// = 23 cases.
std::vector<TableCase> allTables()
{
    std::vector<TableCase> cases;
    for (const std::string key : {"recommendation", "expert"})
        for (const TableSpec &t : kRecommendationTables)
            cases.push_back({key, t});
    for (const TableSpec &t : kSummaryTables)
        cases.push_back({"summary", t});
    return cases;
}

// Direct children only: rows or cells of a table nested in a cell are not counted with the outer
// one. The vector gives the callers a size and an index, which the node range lacks.
std::vector<pugi::xml_node> children(pugi::xml_node parent, const char *name)
{
    std::vector<pugi::xml_node> nodes;
    for (pugi::xml_node n : parent.children(name))
        nodes.push_back(n);
    return nodes;
}

} // namespace

// The parameter is the short key, not the file name; templatePath() and document() turn it into
// the file and its parsed main part.
class TemplateFile : public testing::TestWithParam<std::string> {};

TEST_P(TemplateFile, OpensAsAWordProcessingPackage)
{
    ooxml::Package package;
    ASSERT_TRUE(package.open(readFile(templatePath(GetParam())))) << package.errorString().toStdString();
    // Readers of office packages look for the content-type list first.
    ASSERT_FALSE(package.partNames().isEmpty());
    EXPECT_EQ(package.partNames().first(), QStringLiteral("[Content_Types].xml"));
    // The main part is found by following the package's relationship, as a reader would find it,
    // and only then compared with the usual name.
    const QString main = package.relatedPart(QString(), ooxml::kOfficeDocumentRelationship);
    EXPECT_EQ(main, QStringLiteral("word/document.xml"));
    EXPECT_EQ(package.contentType(main),
              QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"));
    pugi::xml_document styles;
    ASSERT_TRUE(package.readXml(QStringLiteral("word/styles.xml"), styles)) << package.errorString().toStdString();

    // Every paragraph style the document names exists, or the filled values lose their look.
    QSet<QString> defined;
    for (const pugi::xpath_node &s : styles.select_nodes("//w:style[@w:type='paragraph']"))
        defined.insert(QString::fromUtf8(s.node().attribute("w:styleId").value()));
    for (const pugi::xpath_node &s : document(GetParam()).select_nodes("//w:pStyle"))
        EXPECT_TRUE(defined.contains(QString::fromUtf8(s.node().attribute("w:val").value())))
            << s.node().attribute("w:val").value();

    // A4 portrait.
    const pugi::xml_node size = document(GetParam()).select_node("//w:body/w:sectPr/w:pgSz").node();
    // Page sizes are in twips, 1440 to the inch: 210 mm / 25.4 * 1440 gives 11906 and 297 mm gives
    // 16838. Width below height makes it portrait.
    EXPECT_STREQ(size.attribute("w:w").value(), "11906");
    EXPECT_STREQ(size.attribute("w:h").value(), "16838");
}

// Walks every bookmark of the document, also those in none of the lists above, so a newly added
// one has to keep the same rules.
TEST_P(TemplateFile, BookmarksHaveUniqueIdsAndOnlyThePictureHoldsText)
{
    const pugi::xml_document &doc = document(GetParam());
    QSet<QString> ids;
    int count = 0;
    for (const pugi::xpath_node &n : doc.select_nodes("//w:bookmarkStart")) {
        const pugi::xml_node start = n.node();
        const QString name = QString::fromUtf8(start.attribute("w:name").value());
        SCOPED_TRACE(name.toStdString());
        ++count;
        const QString id = QString::fromUtf8(start.attribute("w:id").value());
        EXPECT_FALSE(ids.contains(id)) << "id " << id.toStdString();
        ids.insert(id);

        // An end mark carries only the id, not the name, so the pair is matched by id. Looking
        // among the children of the start's own parent also proves that both stand in one
        // paragraph.
        const pugi::xml_node end =
            start.parent().find_child_by_attribute("w:bookmarkEnd", "w:id", start.attribute("w:id").value());
        ASSERT_TRUE(end) << "no end in the same paragraph";
        if (name == u"pic") {
            EXPECT_EQ(textBetween(start, end), QStringLiteral("照片"));
        } else {
            // Collapsed: filling it leaves no placeholder behind.
            EXPECT_EQ(start.next_sibling(), end);
        }
        // Alone in its paragraph: the filled value is all the paragraph says.
        const pugi::xml_node p = start.parent();
        EXPECT_STREQ(p.name(), "w:p");
        // Apart from the two marks only the paragraph properties are allowed. For the picture one
        // more node may stand there, and only if it touches both marks, so the placeholder has to
        // be a single run.
        for (pugi::xml_node n = p.first_child(); n; n = n.next_sibling()) {
            const bool inside = name == u"pic" && n.previous_sibling() == start && n.next_sibling() == end;
            if (n != start && n != end && std::string(n.name()) != "w:pPr" && !inside)
                ADD_FAILURE() << "other content in the paragraph: " << n.name();
        }
    }
    // Without this a document that failed to load, or has no bookmarks, would pass the loop
    // unchecked.
    EXPECT_GT(count, 0);
}

// Takes the value names from the lists, so it also fails when a name is missing or doubled; the
// first such name ends the test, as starts[0] is needed below.
TEST_P(TemplateFile, ValueBookmarksSitOutsideTheGrowingTables)
{
    const pugi::xml_document &doc = document(GetParam());
    for (const QString &name : GetParam() == "summary" ? kSummaryValues : kRecommendationValues) {
        SCOPED_TRACE(name.toStdString());
        const auto starts = bookmarkStarts(doc, name);
        ASSERT_EQ(starts.size(), 1u);
        // A table filled from a bookmark copies its rows; a value bookmark in such a table
        // would be copied with them. Value boxes have no caption row marked to repeat.
        const pugi::xml_node tbl = starts[0].select_node("ancestor::w:tbl[1]").node();
        // A value outside any table is fine. Inside one, the nearest table counts, and only its
        // own rows are searched for the repeat mark, so a growing table elsewhere on the page does
        // not matter.
        if (tbl) {
            EXPECT_TRUE(tbl.select_nodes("w:tr/w:trPr/w:tblHeader").empty());
        }
    }
}

bool keptWithNext(const pugi::xml_node &row)
{
    // Word ties a row to the one below through the paragraphs in it, so each of them needs the
    // mark, those of empty cells too. The check for an empty set matters because all_of is true
    // for no elements: a missing row must not pass as kept.
    const pugi::xpath_node_set paragraphs = row.select_nodes(".//w:p");
    return !paragraphs.empty() && std::all_of(paragraphs.begin(), paragraphs.end(), [](const pugi::xpath_node &p) {
        return bool(p.node().select_node("w:pPr/w:keepNext"));
    });
}

// Rows may break across pages unless they say otherwise, so the absence of the element is what
// allows it.
bool splits(const pugi::xml_node &row) { return !row.select_node("w:trPr/w:cantSplit"); }

// A heading never ends a page: it keeps with its box's first row, and that row either
// keeps with the next or is a long text's row, which may split and so starts right below.
TEST_P(TemplateFile, HeadingsKeepWithTheStartOfTheirBoxes)
{
    const pugi::xml_document &doc = document(GetParam());
    int headings = 0;
    // Only paragraphs standing directly in the body count, in either of the two heading styles;
    // text in table cells is left out.
    for (const pugi::xpath_node &h :
         doc.select_nodes("//w:body/w:p[w:pPr/w:pStyle/@w:val='Heading1' or w:pPr/w:pStyle/@w:val='CompactHeading']")) {
        ++headings;
        const pugi::xml_node heading = h.node();
        SCOPED_TRACE(heading.select_node(".//w:t").node().text().get());
        EXPECT_TRUE(heading.select_node("w:pPr/w:keepNext"));
        // The very next sibling has to be the table: even an empty paragraph between them would
        // take the heading's keep-with-next for itself.
        const pugi::xml_node box = heading.next_sibling();
        ASSERT_STREQ(box.name(), "w:tbl");
        const pugi::xml_node first = box.child("w:tr");
        // Either is enough. A kept row pulls the following row along; a row that may split can
        // begin in whatever space is left under the heading.
        EXPECT_TRUE(keptWithNext(first) || splits(first));
    }
    EXPECT_GT(headings, 0);
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplateFile, testing::Values("recommendation", "expert", "summary"));

// Rows of long free texts may run over a page; every other row of the form stays whole.
// The seal and date line sits in the evaluation's own box, kept with its last lines.
TEST(Templates, OnlyLongTextRowsSplitAndTheSealStaysWithTheEvaluation)
{
    // The value bookmarks whose rows must be able to split, in both wordings. Making another text
    // long in the template means adding it here as well.
    const QStringList longTexts = {"A1201", "A1305", "A1401", "B0102"};
    // The record tables with a long text column, by bookmark, and their data rows: a
    // record's row may run over pages too.
    const QMap<QString, int> longRecords = {{"A05", 6}, {"A10", 5}, {"A11", 4}, {"A15", 3}};
    for (const std::string key : {"recommendation", "expert"}) {
        SCOPED_TRACE(key);
        const pugi::xml_document &doc = document(key);
        int splitting = 0;
        QMap<QString, int> splittingRecords;
        for (const pugi::xpath_node &r : doc.select_nodes("//w:tr")) {
            const pugi::xml_node row = r.node();
            // The row is judged by its first bookmark, so a long text has to be the first marked
            // value of its row to be recognised.
            const pugi::xml_node start = row.select_node(".//w:bookmarkStart").node();
            const bool longText = start && longTexts.contains(QString::fromUtf8(start.attribute("w:name").value()));
            // Names the table by the first bookmark found anywhere in it. For a record table that
            // is the one in its first data cell, so the caption row and the empty rows below get
            // the same name.
            const QString table =
                QString::fromUtf8(row.parent().select_node(".//w:bookmarkStart").node().attribute("w:name").value());
            // The caption row belongs to the table by name as well but must stay whole, hence the
            // exclusion.
            const bool longRecord = longRecords.contains(table) && !row.select_node("w:trPr/w:tblHeader");
            // Checked both ways: a long row that cannot split fails, and so does a short row that
            // can.
            EXPECT_EQ(splits(row), longText || longRecord) << start.attribute("w:name").value() << " in "
                                                           << table.toStdString();
            splitting += splits(row) && longText ? 1 : 0;
            if (splits(row) && longRecord)
                ++splittingRecords[table];
        }
        // The loop only judges rows it meets. These two counts make sure that the four long texts
        // were there and that each record table had its full number of splitting rows.
        EXPECT_EQ(splitting, longTexts.size());
        // An exact comparison, stricter than the minimum in kRecommendationTables: a sixth data
        // row in A10 would satisfy the table test but fail here, so both places change together.
        EXPECT_EQ(splittingRecords, longRecords);

        const auto evaluation = bookmarkStarts(doc, QStringLiteral("B0102"));
        ASSERT_EQ(evaluation.size(), 1u);
        const pugi::xml_node p = evaluation[0].parent();
        EXPECT_TRUE(p.select_node("w:pPr/w:keepNext"));
        // The next paragraph in the same cell. Being a sibling of the evaluation's paragraph is
        // what puts the seal line in the same box.
        const pugi::xml_node seal = p.next_sibling("w:p");
        // Only the signer differs between the wordings. The gaps are full-width blanks and part of
        // the comparison, and the whole line has to sit in the first text element.
        const QString expected = key == "expert" ? QStringLiteral("推荐专家（签名）　　　　年　　月　　日")
                                                 : QStringLiteral("提名单位（盖章）　　　　年　　月　　日");
        EXPECT_EQ(QString::fromUtf8(seal.select_node(".//w:t").node().text().get()), expected);
        EXPECT_STREQ(seal.select_node("w:pPr/w:jc").node().attribute("w:val").value(), "right");
        EXPECT_FALSE(seal.next_sibling("w:p")) << "the seal line closes the box";
        // The caption row above keeps with the evaluation.
        const pugi::xml_node row = p.select_node("ancestor::w:tr[1]").node();
        // A missing row above gives a null node, which keptWithNext() answers with false, so this
        // also requires that there is a caption row.
        EXPECT_TRUE(keptWithNext(row.previous_sibling("w:tr")));
    }
}

// The width a column needs to show a value of the table font (9 pt) on one line: a wide
// character takes 180 twips, a narrow one 90, and the cell margins 85 on either side.
int oneLineWidth(const QString &value)
{
    // Example: "2015.06" has seven narrow characters and needs 170 + 7 * 90 = 800 twips; "主要参加"
    // has four wide ones and needs 170 + 4 * 180 = 890.
    int twips = 2 * 85;
    // Characters from U+2E80 on, where the CJK blocks begin, count as full width; digits, Latin
    // letters and the point lie below.
    for (const QChar c : value)
        twips += c.unicode() >= 0x2E80 ? 180 : 90;
    return twips;
}

// The column of a data table by its caption, in twips; 0 when there is none.
int columnWidth(const pugi::xml_document &doc, const char *bookmark, const QString &caption)
{
    const auto starts = bookmarkStarts(doc, QString::fromLatin1(bookmark));
    // A missing or doubled bookmark gives 0 as well. No caller needs to test for it, since 0 is
    // below every minimum they compare with.
    if (starts.size() != 1)
        return 0;
    const pugi::xml_node tbl = starts[0].select_node("ancestor::w:tbl[1]").node();
    // The width is read from the table's grid and the caption from its first row, paired by
    // position. This holds while no caption cell spans several columns, for then the two lists
    // would run out of step.
    const std::vector<pugi::xml_node> cols = children(tbl.child("w:tblGrid"), "w:gridCol");
    const std::vector<pugi::xml_node> captions = children(tbl.child("w:tr"), "w:tc");
    // The caption must equal the first text element of its cell exactly; a caption split over
    // several runs would not be found.
    for (size_t i = 0; i < captions.size() && i < cols.size(); ++i)
        if (QString::fromUtf8(captions[i].select_node(".//w:t").node().text().get()) == caption)
            return cols[i].attribute("w:w").as_int();
    return 0;
}

// The short columns are as wide as their longest values and no wider; the free texts
// get what they gave up.
TEST(Templates, ShortColumnsHoldTheirValuesOnOneLineAndFreeTextsGetTheRest)
{
    // A column may be listed once for each of its long values. For "序号" the caption itself is the
    // longest text, as the numbers below it are shorter: 170 + 2 * 180 = 530 twips.
    const struct {
        const char *table;
        const char *caption;
        const char *longest;
    } shortColumns[] = {
        {"A09", "序号", "序号"},        {"A09", "等级", "一等奖"},   {"A09", "等级", "特等奖"},
        {"A09", "奖励级别", "省部级"},  {"A09", "排名", "10"},       {"A09", "年份", "2015"},
        {"A08", "完成时间", "2015.06"}, {"A08", "角色", "主要参加"}, {"A10", "发表年份", "2015"},
        {"A10", "角色", "第一作者"},    {"A10", "排名", "10"},       {"A11", "完成年份", "2015"},
    };
    // Lower limits only, so these columns may grow when others shrink. 4500 twips are about 79 mm,
    // 2200 about 39 mm.
    const struct {
        const char *table;
        const char *caption;
        int least; // twips
    } freeTexts[] = {
        {"A10", "情况说明", 2200}, {"A11", "对成果的简要评价", 4500}, {"A15", "技术路线", 2400},
        {"A15", "意义", 2200},     {"A08", "创新性成果", 2200},       {"A08", "经济或社会效益", 2200},
    };
    for (const std::string key : {"recommendation", "expert"}) {
        const pugi::xml_document &doc = document(key);
        for (const auto &c : shortColumns) {
            const int width = columnWidth(doc, c.table, QString::fromUtf8(c.caption));
            EXPECT_GE(width, oneLineWidth(QString::fromUtf8(c.longest))) << key << " " << c.table << " " << c.caption;
            // The widest values listed need 890 twips, so the limit leaves them a little room
            // while keeping a short column from taking space from the free texts.
            EXPECT_LE(width, 1000) << key << " " << c.table << " " << c.caption;
        }
        for (const auto &c : freeTexts)
            EXPECT_GE(columnWidth(doc, c.table, QString::fromUtf8(c.caption)), c.least)
                << key << " " << c.table << " " << c.caption;
    }
}

class TemplateBookmark : public testing::TestWithParam<BookmarkCase> {};

TEST_P(TemplateBookmark, IsPresentExactlyOnce)
{
    EXPECT_EQ(bookmarkStarts(document(GetParam().key), GetParam().bookmark).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplateBookmark, testing::ValuesIn(allBookmarks()),
                         [](const testing::TestParamInfo<BookmarkCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once, so a bookmark listed twice for one template
                             // would clash. Example: "recommendation_A0115_1".
                             return info.param.key + "_" + info.param.bookmark.toStdString();
                         });

class TemplateTable : public testing::TestWithParam<TableCase> {};

TEST_P(TemplateTable, BookmarkStandsInTheFirstDataCellOfItsTable)
{
    const TableSpec &spec = GetParam().table;
    const auto starts = bookmarkStarts(document(GetParam().key), QString::fromLatin1(spec.bookmark));
    ASSERT_EQ(starts.size(), 1u);
    // From the start mark up to its paragraph and on to the cell. The name check that follows
    // fails if the bookmark stands outside a cell or deeper in it.
    const pugi::xml_node tc = starts[0].parent().parent();
    ASSERT_STREQ(tc.name(), "w:tc");
    const pugi::xml_node tr = tc.parent();
    const pugi::xml_node tbl = tr.parent();
    ASSERT_STREQ(tbl.name(), "w:tbl");
    // Nodes compare by identity, not by content, so an equally empty neighbour cell is not taken
    // for this one.
    EXPECT_EQ(tr.child("w:tc"), tc) << "not the row's first cell";

    // The row above holds the column captions; the data rows follow from the bookmark's row.
    const std::vector<pugi::xml_node> rows = children(tbl, "w:tr");
    // Position among the table's direct rows. It must be 1, which means exactly one caption row
    // above the data.
    const auto at = std::find(rows.begin(), rows.end(), tr);
    ASSERT_EQ(at - rows.begin(), 1) << "the bookmark's row is not the one below the captions";
    const pugi::xml_node header = rows.front();
    EXPECT_TRUE(header.child("w:trPr").child("w:tblHeader"));
    EXPECT_GE(int(children(header, "w:tc").size()), spec.cells);
    for (const pugi::xml_node &cell : children(header, "w:tc")) {
        EXPECT_FALSE(cell.select_nodes(".//w:t").empty()) << "a column without a caption";
    }

    // Counted from the bookmark's row, that row included: A02 asks for two data rows, so its table
    // has at least three rows with the captions.
    EXPECT_GE(int(rows.end() - at), spec.rows);
    for (auto row = at; row != rows.end(); ++row) {
        EXPECT_GE(int(children(*row, "w:tc").size()), spec.cells);
        // Template rows are empty: what is not filled must not look like data.
        EXPECT_TRUE(row->select_nodes(".//w:t").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplateTable, testing::ValuesIn(allTables()),
                         [](const testing::TestParamInfo<TableCase> &info) {
                             return info.param.key + "_" + info.param.table.bookmark;
                         });

TEST(Templates, RecommendationWordingsCarryTheSameBookmarksAndTables)
{
    const pugi::xml_document &standard = document("recommendation");
    const pugi::xml_document &expert = document("expert");
    // Compares names and how often each occurs, also for bookmarks that are in none of the lists
    // above.
    EXPECT_EQ(bookmarkNames(standard), bookmarkNames(expert));
    for (const TableSpec &t : kRecommendationTables) {
        SCOPED_TRACE(t.bookmark);
        const auto a = bookmarkStarts(standard, QString::fromLatin1(t.bookmark));
        const auto b = bookmarkStarts(expert, QString::fromLatin1(t.bookmark));
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        const pugi::xml_node ta = a[0].select_node("ancestor::w:tbl[1]").node();
        const pugi::xml_node tb = b[0].select_node("ancestor::w:tbl[1]").node();
        // Rows and then cells are counted in total, for the table around each bookmark. A column
        // added to one wording only shows in the second count.
        EXPECT_EQ(ta.select_nodes("w:tr").size(), tb.select_nodes("w:tr").size());
        EXPECT_EQ(ta.select_nodes("w:tr/w:tc").size(), tb.select_nodes("w:tr/w:tc").size());
    }
    // The wording differs: the two are not the same file under two names.
    EXPECT_NE(readFile(templatePath("recommendation")), readFile(templatePath("expert")));
}

// The forms as a word processor lays them out: each converts to PDF and its title reads
// back from the page.
TEST(Templates, ConvertToPdfShowingTheirTitles)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Both programs are optional on a build machine, so their absence skips the test and does not
    // fail it.
    if (officeProgram().isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "needs soffice and pdftotext (libreoffice-writer-nogui, poppler-utils)";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<std::string> keys = {"recommendation", "expert", "summary"};
    QStringList sources;
    for (const std::string &key : keys)
        sources << templatePath(key);
    // One run converts all three templates; the results land in the temporary folder, which is
    // removed at the end of the test.
    const OfficeConversion convert = convertWithOffice(sources, QStringLiteral("pdf"), dir.path(), 240000);
    ASSERT_TRUE(convert.finished);
    ASSERT_EQ(convert.exitCode, 0) << convert.log.toStdString();

    // Some glyphs read back as their compatibility forms (CJK radicals, full-width
    // parentheses), and the title wraps: compare normalised text without blanks.
    const auto plain = [](const QString &s) {
        // Applied to the page and the expected title alike. The compatibility form turns a
        // full-width "（" into "(" and a CJK radical into its ordinary character, so both sides
        // meet in one spelling.
        QString n = s.normalized(QString::NormalizationForm_KC);
        n.remove(QRegularExpression(QStringLiteral("\\s")));
        return n;
    };
    for (const std::string &key : keys) {
        SCOPED_TRACE(key);
        // The converter keeps the base name of the source and changes only the extension.
        const QString pdf = dir.filePath(baseName(key) + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFileInfo::exists(pdf));
        QProcess text;
        // "-l 1" stops after the first page and "-" sends the text to standard output, so a title
        // pushed to page two counts as missing.
        text.start(pdftotext, {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        ASSERT_EQ(text.exitCode(), 0);
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(plain(page).contains(plain(baseName(key)))) << page.toStdString();
    }
}

// The packer: folders and a form in, one package out, the same bytes every time.
class TemplatePacker : public testing::Test {
protected:
    // Two source folders: a skeleton with the content types and shared styles, and "own", which
    // holds a different word/styles.xml under the same relative path to show which folder wins.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeFile(path("skeleton/[Content_Types].xml"),
                  "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
        writeFile(path("skeleton/word/styles.xml"), "<styles>shared</styles>");
        writeFile(path("skeleton/a/z.xml"), "<z/>");
        writeFile(path("own/word/styles.xml"), "<styles>own</styles>");
    }

    // Creates the parent folders but never the last component itself. So a file can be written at
    // once, while path("nowhere") still names something that does not exist.
    QString path(const QString &relative) const
    {
        const QString p = dir.filePath(relative);
        QDir().mkpath(QFileInfo(p).absolutePath());
        return p;
    }

    // Returns the packer's exit code, or -1 when it did not start or took over 30 seconds; in that
    // case the error text is left untouched. The tests expect 0 for success, 1 for bad input and 2
    // for missing arguments.
    int pack(const QStringList &args, QString *error = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(QUENDAL_TEMPLATE_PACKER), args);
        if (!p.waitForFinished(30000))
            return -1;
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

    // GoogleTest makes a new fixture object for each test, so every test starts with an empty
    // folder of its own.
    QTemporaryDir dir;
};

TEST_F(TemplatePacker, PacksTheSameBytesEveryTimeContentTypesFirstLaterFoldersWinning)
{
    ASSERT_EQ(pack({path("one.zip"), path("skeleton"), path("own")}), 0);
    // A source file touched since: its time must not reach the package.
    QFile touched(path("own/word/styles.xml"));
    // ReadWrite opens the file without emptying it: only the time may differ between the two runs,
    // not the content.
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Three days are far more than the two-second steps of a zip time stamp, so a time that got
    // through would change the bytes.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    touched.close();
    ASSERT_EQ(pack({path("two.zip"), path("skeleton"), path("own")}), 0);
    EXPECT_EQ(readFile(path("one.zip")), readFile(path("two.zip")));

    ooxml::Package package;
    ASSERT_TRUE(package.open(readFile(path("one.zip")))) << package.errorString().toStdString();
    // The list is compared in order, and word/styles.xml appears once although both folders hold
    // it.
    EXPECT_EQ(package.partNames(), QStringList({QStringLiteral("[Content_Types].xml"), QStringLiteral("a/z.xml"),
                                                QStringLiteral("word/styles.xml")}));
    EXPECT_EQ(package.partData(QStringLiteral("word/styles.xml")), QByteArray("<styles>own</styles>"));
}

TEST_F(TemplatePacker, WritesTheFormAsTheMainPartPerVariant)
{
    // The grid has two columns. The photo cell takes two rows, so the third row supplies only its
    // label and the packer has to add the covered cell.
    writeFile(path("form.xml"), R"(<form>
        <title>Form</title>
        <p variant="b">only in b</p>
        <grid widths="1000 2000">
          <row><label>Name</label><field bookmark="name"/></row>
          <row><label>Photo</label><cell bookmark="pic" rows="2">photo</cell></row>
          <row><label>Below</label></row>
        </grid>
        <table bookmark="list" rows="3"><col width="500">No.</col><col width="900">What</col></table>
      </form>)");
    ASSERT_EQ(pack({QStringLiteral("--form"), path("form.xml"), QStringLiteral("--variant"), QStringLiteral("a"),
                    path("a.docx"), path("skeleton")}),
              0);
    ASSERT_EQ(pack({QStringLiteral("--form"), path("form.xml"), QStringLiteral("--variant"), QStringLiteral("b"),
                    path("b.docx"), path("skeleton")}),
              0);
    // The document is an out parameter because ASSERT_TRUE needs a function returning void. A
    // failure leaves only the lambda; the checks after it still run.
    const auto mainPart = [](const QByteArray &zip, pugi::xml_document &doc) {
        ooxml::Package package;
        ASSERT_TRUE(package.open(zip)) << package.errorString().toStdString();
        ASSERT_TRUE(package.readXml(QStringLiteral("word/document.xml"), doc)) << package.errorString().toStdString();
    };
    pugi::xml_document a, b;
    mainPart(readFile(path("a.docx")), a);
    mainPart(readFile(path("b.docx")), b);
    const auto text = [](const pugi::xml_document &doc) {
        QString all;
        // The bar after every text element shows where one ends, so text merged or split
        // differently would be noticed too.
        for (const pugi::xpath_node &t : doc.select_nodes("//w:t"))
            all += QString::fromUtf8(t.node().text().get()) + u'|';
        return all;
    };
    EXPECT_EQ(text(a), QStringLiteral("Form|Name|Photo|photo|Below|No.|What|"));
    EXPECT_EQ(text(b), QStringLiteral("Form|only in b|Name|Photo|photo|Below|No.|What|"));

    // The merged photo cell covers the row below it; the table has its caption row and three rows.
    EXPECT_EQ(a.select_nodes("//w:tbl[1]/w:tr[3]/w:tc").size(), 2u);
    // A vertical merge begins with "restart" in its top cell; the cell below carries the element
    // as well, which is what continues the merge.
    EXPECT_STREQ(a.select_node("//w:tbl[1]/w:tr[2]/w:tc[2]/w:tcPr/w:vMerge").node().attribute("w:val").value(),
                 "restart");
    EXPECT_TRUE(a.select_node("//w:tbl[1]/w:tr[3]/w:tc[2]/w:tcPr/w:vMerge"));
    EXPECT_EQ(a.select_nodes("//w:tbl[2]/w:tr").size(), 4u);
    // The same place that TemplateTable demands of the finished templates: the first cell of the
    // row below the captions.
    EXPECT_TRUE(a.select_node("//w:tbl[2]/w:tr[2]/w:tc[1]/w:p/w:bookmarkStart[@w:name='list']"));
    EXPECT_EQ(bookmarkNames(a), QStringList({"list", "name", "pic"}));
}

TEST_F(TemplatePacker, LongTextRowsMaySplitAndTheirLinesFollowTheValue)
{
    // No variant is given this time and the grid has no widths, so this form also shows that both
    // may be left out.
    writeFile(path("form.xml"), R"(<form>
        <heading>One</heading>
        <grid>
          <row><label>Caption</label></row>
          <row split="yes"><field bookmark="text"><line align="right" space="300">Seal</line></field></row>
        </grid>
        <table bookmark="list" split="yes"><col>No.</col></table>
      </form>)");
    ASSERT_EQ(pack({QStringLiteral("--form"), path("form.xml"), path("a.docx"), path("skeleton")}), 0);
    ooxml::Package package;
    ASSERT_TRUE(package.open(readFile(path("a.docx"))));
    pugi::xml_document doc;
    ASSERT_TRUE(package.readXml(QStringLiteral("word/document.xml"), doc));
    EXPECT_TRUE(doc.select_node("//w:body/w:p[1]/w:pPr/w:keepNext")) << "the heading";
    EXPECT_TRUE(doc.select_node("//w:tbl[1]/w:tr[1]/w:trPr/w:cantSplit"));
    // A row that is not marked to split is kept whole and, as the caption here, tied to the row
    // that follows it.
    EXPECT_TRUE(doc.select_node("//w:tbl[1]/w:tr[1]/w:tc/w:p/w:pPr/w:keepNext"));
    EXPECT_FALSE(doc.select_node("//w:tbl[1]/w:tr[2]/w:trPr/w:cantSplit"));
    const pugi::xpath_node_set cell = doc.select_nodes("//w:tbl[1]/w:tr[2]/w:tc/w:p");
    // One paragraph for the value and one for the line below it, in the same cell: the bookmark's
    // own paragraph holds nothing else, as the template tests require.
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_TRUE(cell[0].node().child("w:bookmarkStart"));
    EXPECT_TRUE(cell[0].node().select_node("w:pPr/w:keepNext")) << "the value keeps with its lines";
    EXPECT_STREQ(cell[1].node().select_node("w:r/w:t").node().text().get(), "Seal");
    // The form's space goes into the paragraph unchanged, in twips: 300 are 15 points.
    EXPECT_STREQ(cell[1].node().select_node("w:pPr/w:spacing").node().attribute("w:before").value(), "300");
    EXPECT_STREQ(cell[1].node().select_node("w:pPr/w:jc").node().attribute("w:val").value(), "right");
    // The last line ends the chain. Kept with the next as well, it would tie the box to whatever
    // follows.
    EXPECT_FALSE(cell[1].node().select_node("w:pPr/w:keepNext"));
    // The caption row of a table keeps with the first record; records may split.
    EXPECT_TRUE(doc.select_node("//w:tbl[2]/w:tr[1]/w:trPr/w:cantSplit"));
    EXPECT_FALSE(doc.select_node("//w:tbl[2]/w:tr[2]/w:trPr/w:cantSplit"));
}

TEST_F(TemplatePacker, RefusesBadInputAndWritesNothing)
{
    struct Case {
        const char *what;
        QByteArray form; // empty: no --form
        QStringList folders;
        const char *says;
    };
    // An open row with one of its two cells filled; each case below completes it in its own way.
    // One more field would fit, so two are too many and none leaves a gap.
    const QByteArray goodGrid = "<grid widths=\"1000 1000\"><row><label>a</label>";
    // The last column is a piece of the message expected for that case. "X" and "x" count as the
    // same bookmark because bookmarks are looked up without regard to letter case.
    const Case cases[] = {
        {"malformed form", "<form><grid>", {"skeleton"}, "not well-formed"},
        {"not a form", "<document/>", {"skeleton"}, "<form>"},
        {"row too long", goodGrid + "<field/><field/></row></grid>", {"skeleton"}, "more cells"},
        {"row too short", goodGrid + "</row></grid>", {"skeleton"}, "empty"},
        {"merge below the grid", goodGrid + "<field rows=\"2\"/></row></grid>", {"skeleton"}, "below"},
        {"bookmark twice", goodGrid + "<field bookmark=\"X\"/></row><row><label/><field bookmark=\"x\"/></row></grid>",
         {"skeleton"}, "twice"},
        {"split neither yes nor no",
         "<form><table bookmark=\"t\" split=\"1\"><col/></table></form>",
         {"skeleton"},
         "yes or no"},
        {"unknown element", "<form><picture/></form>", {"skeleton"}, "picture"},
        {"no content types", "", {"own"}, "[Content_Types].xml"},
        {"missing folder", "", {"nowhere"}, "nowhere"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList args;
        if (!c.form.isEmpty()) {
            QByteArray form = c.form;
            // Grid fragments get the root element they lack. The other forms are complete as
            // written, since a wrong or broken root is what some of them test.
            if (form.startsWith("<grid"))
                form = "<form>" + form + "</form>";
            writeFile(path("bad.xml"), form);
            args << QStringLiteral("--form") << path("bad.xml");
        }
        args << path("out.docx");
        // For "nowhere" path() creates nothing, so the packer is handed a folder that is not
        // there.
        for (const QString &folder : c.folders)
            args << path(folder);
        QString error;
        EXPECT_EQ(pack(args, &error), 1);
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        // The output name is shared by all cases, so a file left behind by one of them would make
        // the later ones fail too.
        EXPECT_FALSE(QFileInfo::exists(path("out.docx")));
    }
    // No folder at all is a mistake in the call and not in the input, hence a different exit code.
    EXPECT_EQ(pack({path("out.docx")}), 2) << "a folder is required";
}
