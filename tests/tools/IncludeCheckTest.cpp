/*
 * Tests the include checker from three sides. The table of cases writes small source trees to a
 * temporary folder, runs the reader and the rules over them, and compares every reported line in
 * order. A second test reads the repository's own includes, requires them to pass, and then adds
 * single include records in memory to see each one caught. The last test feeds short component
 * lists to the parser and looks at what it accepts and how it words a fault.
 */
#include "tools/includecheck/IncludeCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using includecheck::Component;

namespace {

// A small tree: every file named by its path from the root, with its text.
using Files = std::map<std::string, std::string>;

// Each entry gives name, folder, public headers and the places allowed to use inner headers. Such
// a place may be a folder or one file: bench/editor_bench.cpp admits that benchmark alone, so
// bench/other_bench.cpp is still reported.
const std::vector<Component> kComponents = {
    {"dossora", "editor", {"editor/Dossora.h"}, {"tests/editor", "bench/editor_bench.cpp"}},
    {"bundra", "archive", {"archive/Bundra.h"}, {"tests/archive"}},
};

// The headers every planted tree has, so that includes of them resolve.
const Files kHeaders = {
    {"platform/MessageBox.h", ""},     {"formats/ooxml/Package.h", ""}, {"formats/docx/WordDocument.h", ""},
    {"core/shell/AppState.h", ""},     {"core/common/Twips.h", ""},     {"editor/Dossora.h", ""},
    {"core/output/OutputFrame.h", ""}, {"editor/FieldModel.h", ""},     {"archive/Bundra.h", ""},
    {"archive/ZipSupport.h", ""},      {"admin/frmPersonWh.h", ""},     {"lists/CountLabel.h", ""},
    {"tests/support/TestHome.h", ""},  {"app/FeatureWiring.h", ""},     {"core/common/UnitCodes.h", ""},
};

// Writes the common headers and the case's files to disk, reads the includes back and returns each
// violation flattened to "file:line: text". Real files are needed because the reader walks folders
// and the checker asks the file system whether a target exists.
std::vector<std::string> violationsOf(const Files &files)
{
    // The folder is deleted when dir goes out of scope, so the check must finish inside this
    // function. What is returned is plain text and does not depend on the tree.
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    Files all = kHeaders;
    // A case file with the path of a common header replaces that header's empty text.
    for (const auto &[path, text] : files)
        all[path] = text;
    for (const auto &[path, text] : all) {
        fs::create_directories((root / path).parent_path());
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the reader opens the file.
        std::ofstream(root / path) << text;
    }
    std::vector<std::string> found;
    for (const auto &v : includecheck::check(root, includecheck::readIncludes(root), kComponents))
        found.push_back(v.file + ":" + std::to_string(v.line) + ": " + v.text);
    return found;
}

// One row of the table: a tree and the complete list of violations it must give. An empty list
// means that the tree must pass.
struct Case {
    // Also the source of the test's name, which keeps just the letters and digits. Two cases must
    // therefore differ in more than spaces and punctuation.
    const char *what;
    Files files;
    // The order is the checker's own: by file, then by line, and for one line in the order in
    // which the rules reported it.
    std::vector<std::string> expected; // each: the start of one violation line, in order
};

// gtest calls this to show the parameter; without it the struct would be printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

class IncludeRules : public testing::TestWithParam<Case> {};

TEST_P(IncludeRules, ReportsExactlyTheBrokenIncludes)
{
    const Case &c = GetParam();
    const std::vector<std::string> found = violationsOf(c.files);
    // Stops here on a wrong count, so that the loop below can index both lists. The message prints
    // everything found, which shows the extra or absent line.
    ASSERT_EQ(found.size(), c.expected.size()) << testing::PrintToString(found);
    // rfind with position 0 matches at the very start or not at all. An expected text may thus
    // stop early: "lists/L.cpp:1: TestHome.h does not resolve" accepts the longer line ending in
    // "from the repository root".
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i].rfind(c.expected[i], 0), 0u) << found[i] << "\nexpected to start with " << c.expected[i];
}

INSTANTIATE_TEST_SUITE_P(
    Trees, IncludeRules,
    testing::Values(
        Case{"every arrow points down",
             {{"admin/A.cpp", "#include \"admin/frmPersonWh.h\"\n#include \"core/shell/AppState.h\"\n"
                              "#include \"editor/Dossora.h\"\n#include \"platform/MessageBox.h\"\n"},
              {"formats/docx/B.cpp", "#include \"formats/ooxml/Package.h\"\n"},
              {"app/main.cpp", "#include \"admin/frmPersonWh.h\"\n#include \"lists/CountLabel.h\"\n"}},
             {}},
        Case{"an inner header of a component from a subsystem",
             {{"admin/A.cpp", "// x\n#include \"editor/FieldModel.h\"\n"}},
             {"admin/A.cpp:2: editor/FieldModel.h is an inner header of dossora; use its public headers "
              "(editor/Dossora.h)"}},
        Case{"inner headers from the component itself, its tests and its benchmark",
             {{"editor/X.cpp", "#include \"editor/FieldModel.h\"\n"},
              {"tests/editor/T.cpp", "#include \"editor/FieldModel.h\"\n#include \"TestHome.h\"\n"},
              {"bench/editor_bench.cpp", "#include \"editor/FieldModel.h\"\n"},
              {"tests/archive/T.cpp", "#include \"archive/ZipSupport.h\"\n"}},
             {}},
        Case{"inner headers from another component's tests and another benchmark",
             {{"tests/exchange/T.cpp", "#include \"archive/ZipSupport.h\"\n"},
              {"bench/other_bench.cpp", "#include \"editor/FieldModel.h\"\n"}},
             {"bench/other_bench.cpp:1: editor/FieldModel.h is an inner header of dossora",
              "tests/exchange/T.cpp:1: archive/ZipSupport.h is an inner header of bundra"}},
        Case{"arrows up and sideways",
             {{"core/shell/S.cpp", "#include \"admin/frmPersonWh.h\"\n"},
              {"platform/P.cpp", "#include \"formats/ooxml/Package.h\"\n"},
              {"admin/A.cpp", "#include \"lists/CountLabel.h\"\n"},
              {"core/common/C.cpp", "#include \"editor/Dossora.h\"\n"}},
             {"admin/A.cpp:1: lists/CountLabel.h lies in lists/, beside admin/",
              "core/common/C.cpp:1: editor/Dossora.h lies in editor/, beside core/",
              "core/shell/S.cpp:1: admin/frmPersonWh.h lies in admin/, a room above core/",
              "platform/P.cpp:1: formats/ooxml/Package.h lies in formats/, a room above platform/"}},
        Case{"two rooms of one folder that include each other",
             {{"core/common/C.cpp", "#include \"core/shell/AppState.h\"\n"},
              {"core/shell/S.cpp", "\n#include \"core/common/Twips.h\"\n"}},
             {"core/common/C.cpp:1: core/common/ and core/shell/ include each other (also core/shell/S.cpp:2)"}},
        Case{"core's rooms in their order",
             {{"core/output/O.cpp", "#include \"core/shell/AppState.h\"\n#include \"core/common/Twips.h\"\n"},
              {"core/shell/S.cpp", "#include \"core/common/Twips.h\"\n"}},
             {}},
        Case{"core's rooms upward",
             {{"core/common/C.cpp", "#include \"core/shell/AppState.h\"\n"},
              {"core/common/D.cpp", "#include \"core/output/OutputFrame.h\"\n"},
              {"core/shell/S.cpp", "#include \"core/output/OutputFrame.h\"\n"}},
             {"core/common/C.cpp:1: core/shell/AppState.h lies in core/shell/, a room above core/common/",
              "core/common/D.cpp:1: core/output/OutputFrame.h lies in core/output/, a room above core/common/",
              "core/shell/S.cpp:1: core/output/OutputFrame.h lies in core/output/, a room above core/shell/"}},
        Case{"the angle form of project headers",
             {{"admin/A.cpp", "#include <editor/FieldModel.h>\n#include <vector>\n#include <QString>\n"
                              "#include <gtest/gtest.h>\n#include <sys/resource.h>\n"},
              {"core/common/C.cpp", "#  include <core/shell/AppState.h>\n"},
              {"core/shell/S.cpp", "#include <admin/frmPersonWh.h>\n"},
              {"lists/L.cpp", "#include <lists/Missing.h>\n"}},
             {"admin/A.cpp:1: editor/FieldModel.h is an inner header of dossora",
              "core/common/C.cpp:1: core/shell/AppState.h lies in core/shell/, a room above core/common/",
              "core/shell/S.cpp:1: admin/frmPersonWh.h lies in admin/, a room above core/",
              "lists/L.cpp:1: lists/Missing.h does not resolve"}},
        Case{"names that do not resolve from the root",
             {{"admin/A.cpp", "#include \"frmPersonWh.h\"\n"},
              {"lists/L.cpp", "#include \"TestHome.h\"\n"},
              {"tests/lists/T.cpp", "#include \"TestHome.h\"\n#include \"report/ReportInstance.h\"\n"}},
             {"admin/A.cpp:1: frmPersonWh.h does not resolve from the repository root",
              "lists/L.cpp:1: TestHome.h does not resolve",
              "tests/lists/T.cpp:2: report/ReportInstance.h does not resolve"}},
        Case{"spellings with . and .. segments, refused and still held to the rules in their normal form",
             {{"core/common/C.cpp", "#include \"core/common/../shell/AppState.h\"\n"},
              {"admin/A.cpp", "#include \"./core/shell/AppState.h\"\n#include <admin/../editor/FieldModel.h>\n"
                              "#include <./core/common/UnitCodes.h>\n#include \"../outside/Other.h\"\n"},
              {"platform/P.cpp", "#include \"platform/../app/FeatureWiring.h\"\n"},
              {"tests/admin/T.cpp", "#include \"../support/TestHome.h\"\n#include <../../core/shell/AppState.h>\n"}},
             {"admin/A.cpp:1: ./core/shell/AppState.h has a \".\" or \"..\" segment; name the header from the "
              "repository root (core/shell/AppState.h)",
              "admin/A.cpp:2: admin/../editor/FieldModel.h has a \".\" or \"..\" segment",
              "admin/A.cpp:2: editor/FieldModel.h is an inner header of dossora",
              "admin/A.cpp:3: ./core/common/UnitCodes.h has a \".\" or \"..\" segment",
              "admin/A.cpp:4: ../outside/Other.h has a \".\" or \"..\" segment",
              "core/common/C.cpp:1: core/common/../shell/AppState.h has a \".\" or \"..\" segment",
              "core/common/C.cpp:1: core/shell/AppState.h lies in core/shell/, a room above core/common/",
              "platform/P.cpp:1: platform/../app/FeatureWiring.h has a \".\" or \"..\" segment",
              "platform/P.cpp:1: app/FeatureWiring.h lies in app/, a room above platform/",
              "tests/admin/T.cpp:1: ../support/TestHome.h has a \".\" or \"..\" segment",
              "tests/admin/T.cpp:2: ../../core/shell/AppState.h has a \".\" or \"..\" segment"}},
        Case{"build trees, hidden folders and generated moc files are left alone",
             {{"build/x/Y.cpp", "#include \"Nowhere.h\"\n"},
              {".git/Z.cpp", "#include \"Nowhere.h\"\n"},
              {"admin/A.cpp", "#include \"moc_A.cpp\"\n#include \"A.moc\"\n"}},
             {}}),
    [](const testing::TestParamInfo<Case> &info) {
        // gtest takes letters, digits and underscores in a parameter name, so the rest is dropped:
        // "core's rooms upward" becomes "coresroomsupward".
        std::string name;
        for (const char *c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// Works on include records instead of files: check() treats the including file as text, so
// admin/Planted.cpp need not exist. The targets are looked up under the root and must exist, or
// the answer would be an unresolved name.
TEST(IncludeCheck, APlantedIncludeOfAnInnerHeaderFailsTheRepository)
{
    const fs::path root = QUENDAL_SOURCE_DIR;
    const auto components = includecheck::readComponents(QUENDAL_COMPONENT_FACES);
    auto includes = includecheck::readIncludes(root);
    // The repository must be free of violations first. This makes any unruly include in the tree
    // fail here, and it lets the counts below be put down to the planted record alone.
    ASSERT_TRUE(includecheck::check(root, includes, components).empty());

    // One inner header from each of three components. All three folders lie a floor below admin/,
    // so the order of the floors has no objection and just the public header rule can speak.
    for (const char *inner : {"editor/FieldModel.h", "spreadsheet/CellInput.h", "archive/ZipSupport.h"}) {
        // A fresh copy for each round; plants left over from earlier rounds would raise the count
        // above one.
        auto planted = includes;
        planted.push_back({"admin/Planted.cpp", 3, inner});
        const auto violations = includecheck::check(root, planted, components);
        ASSERT_EQ(violations.size(), 1u) << inner;
        EXPECT_EQ(violations[0].file, "admin/Planted.cpp");
        EXPECT_NE(violations[0].text.find("is an inner header of"), std::string::npos) << violations[0].text;
    }

    // Spellings the compiler resolves that reach around the rules: each fails, naming its file.
    for (const char *roundabout : {"core/common/../shell/AppState.h", "./core/shell/AppState.h",
                                   "platform/../app/FeatureWiring.h", "admin/../editor/FieldModel.h",
                                   "./core/common/UnitCodes.h"}) {
        SCOPED_TRACE(roundabout);
        auto planted = includes;
        planted.push_back({"admin/Planted.cpp", 2, roundabout});
        const auto violations = includecheck::check(root, planted, components);
        // No exact count here, since it depends on the spelling: admin/../editor/FieldModel.h is
        // reported for its segment and again as an inner header. The assertion also guards the
        // access to violations[0] below.
        ASSERT_FALSE(violations.empty());
        for (const auto &v : violations) {
            EXPECT_EQ(v.file, "admin/Planted.cpp");
            EXPECT_EQ(v.line, 2);
        }
        // The segment message comes first because check() adds it in its first pass and its stable
        // sort keeps that order for equal file and line.
        EXPECT_EQ(violations[0].text.rfind(std::string(roundabout) + " has a \".\" or \"..\" segment", 0), 0u)
            << violations[0].text;
    }

    auto planted = includes;
    planted.push_back({"core/common/Planted.cpp", 1, "core/shell/AppState.h"});
    const auto violations = includecheck::check(root, planted, components);
    // One violation, not two: the upward include is dropped when the opposite arrow exists, and
    // the pair is reported once. It is placed at the planted file because core/common/ sorts
    // before core/shell/ and the passing check above rules out an earlier include in that
    // direction.
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0].file, "core/common/Planted.cpp");
    // core/shell/ includes core/common/, so the planted arrow closes a circle.
    EXPECT_NE(violations[0].text.find("core/common/ and core/shell/ include each other"), std::string::npos)
        << violations[0].text;
}

// Rewrites one temporary file for each list. Opening an ofstream truncates it, so nothing of the
// previous list remains.
TEST(IncludeCheck, TheComponentListNamesItsFaultyLine)
{
    QTemporaryDir dir;
    const fs::path file = dir.filePath("components.txt").toStdString();
    std::ofstream(file) << "component dossora editor\npublic editor/Dossora.h\ninside tests/editor\n";
    const auto components = includecheck::readComponents(file);
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].publicHeaders, std::vector<std::string>{"editor/Dossora.h"});
    EXPECT_EQ(components[0].insideUsers, std::vector<std::string>{"tests/editor"});

    // A public line belongs to the component above it, so one with no component before it must be
    // refused.
    std::ofstream(file) << "public editor/Dossora.h\n";
    EXPECT_THROW(includecheck::readComponents(file), std::runtime_error);
    std::ofstream(file) << "component dossora editor\nexport editor/Dossora.h\n";
    // Caught by hand instead of with EXPECT_THROW because the wording counts too. The search is
    // for a part of the message, since the text starts with the temporary folder's path.
    try {
        includecheck::readComponents(file);
        FAIL() << "an unknown keyword was taken";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("components.txt:2: unknown keyword export"), std::string::npos)
            << e.what();
    }
    // A list that cannot be opened must throw; an empty result would switch off the public header
    // rule unnoticed.
    EXPECT_THROW(includecheck::readComponents(dir.filePath("missing.txt").toStdString()), std::runtime_error);
}

} // namespace
