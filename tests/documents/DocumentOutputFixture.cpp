/*
 * Builds small Word templates as strings of WordprocessingML and sets up a program folder around
 * them for tests of the document outputs. The XML grows from cells to tables to whole bodies, with
 * one running number giving each bookmark its own id. The fixture's constructor writes three
 * templates into "WordMod" and stops the clock, and the destructor lets the clock go again. After
 * an output has run, lastOutput reads back the file that the launcher was last asked to open.
 */
#include "tests/documents/DocumentOutputFixture.h"

#include "TestFiles.h"
#include "tests/formats/docx/DocxFixtures.h"

#include "platform/Clock.h"
#include "platform/Db.h"

#include <QDir>

namespace docfixture {

using namespace fixtures;

// Month, day, minute and second are all below ten, so a padded stamp (05) can be told from an
// unpadded one (5).
QDateTime fixedTime() { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); }

QString mark(const QString &bookmark) { return QStringLiteral("〔%1〕").arg(bookmark); }
QString sample(int row, int cell) { return QStringLiteral("样%1-%2").arg(row).arg(cell); }

namespace {

// Content must be whole paragraphs, because a table cell in WordprocessingML has to hold at least
// one; an empty cell is therefore passed as an empty paragraph.
QString cell(const QString &content)
{
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"1200\" w:type=\"dxa\"/></w:tcPr>%1</w:tc>").arg(content);
}

QString table(const TemplateTable &t, int id)
{
    QString xml = QStringLiteral("<w:tbl><w:tblPr/><w:tr>");
    for (int c = 0; c < t.cells; ++c)
        xml += cell(p(r(QStringLiteral("栏%1").arg(c))));
    xml += QStringLiteral("</w:tr>");
    // Row 0 is the first data row: it is empty apart from the bookmark, so sample numbers start at
    // 1. With 4 cells and 2 rows the table has a header, the bookmark row and one row reading 样1-0
    // to 样1-3.
    for (int row = 0; row < t.rows; ++row) {
        xml += QStringLiteral("<w:tr>");
        for (int c = 0; c < t.cells; ++c) {
            if (row == 0)
                xml += cell(p(c == 0 ? start(id, t.bookmark) + end(id) : QString()));
            else
                xml += cell(p(r(sample(row, c))));
        }
        xml += QStringLiteral("</w:tr>");
    }
    // The empty paragraph keeps neighbouring tables apart; Word would otherwise treat two
    // adjoining tables as one.
    return xml + QStringLiteral("</w:tbl>") + p(QString());
}

} // namespace

QString templateBody(const QStringList &texts, const QList<TemplateTable> &tables, bool withPicture)
{
    // Ids are handed out in document order across texts, picture and tables, since bookmark ids
    // must not repeat. Two texts with a picture take 1 to 3, and the first table gets 4.
    int id = 1;
    QString body;
    for (const QString &name : texts) {
        // The label stands before the bookmark starts, so the mark is the only text inside it.
        body += p(r(name + QStringLiteral("：")) + start(id, name) + r(mark(name)) + end(id));
        ++id;
    }
    if (withPicture) {
        body += QStringLiteral("<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>") +
                p(start(id, QStringLiteral("pic")) + r(QStringLiteral("照片")) + end(id)) +
                QStringLiteral("</w:tc></w:tr></w:tbl>");
        ++id;
    }
    for (const TemplateTable &t : tables)
        body += table(t, id++);
    return body;
}

QString applyTemplateBody(const QString &title)
{
    const QStringList texts = {"A0101_1", "A0115_1", "B0101", "nowdate", "A0101", "A0102", "A0103", "A0104", "A0131",
                               "A0105",   "A0106",   "A0107", "A0108",   "A0140", "A0109", "A0110", "A0112", "A0113",
                               "A0114",   "A0115",   "A0116", "A0117",   "A0118", "A0119", "A0120", "A0121", "A0122",
                               "A0123",   "A0124",   "A0125", "A0127",   "A0128", "A0129", "A1201", "A1301", "A1302",
                               "A1303",   "A1304",   "A1305", "A1401",   "B0102"};
    // Each entry gives bookmark, cells and data rows. {"A05", 5, 6} makes five columns with one
    // bookmark row and five sample rows.
    const QList<TemplateTable> tables = {{"A02", 4, 2}, {"A03", 4, 5}, {"A04", 3, 4}, {"A05", 5, 6}, {"A09", 10, 3},
                                         {"A08", 7, 4}, {"A10", 8, 5}, {"A21", 7, 4}, {"A11", 5, 4}, {"A15", 6, 3}};
    return p(r(title)) + templateBody(texts, tables, true);
}

QString summaryTemplateBody()
{
    // A10 is a plain text bookmark here, although the other template uses the same name for a
    // table.
    const QStringList texts = {"A0101",   "A0110",    "A0112",    "A0115",    "B0101",    "A10",      "A08Num",
                               "PeiYang", "zhuanli1", "zhuanli2", "zhuanli3", "zhuanli4", "zhuanli5", "zhuanli6"};
    return p(r(QStringLiteral("候选人成果事迹汇总表"))) +
           templateBody(texts, {{"A091", 3, 2}, {"A092", 3, 2}, {"A08", 4, 5}}, false);
}

// The initialisers depend on home being declared before db and scopedDocuments in the class, since
// both are made from it.
DocumentOutputTest::DocumentOutputTest() : db(home.db()), scopedDocuments(home.file(QStringLiteral("user")))
{
    state.ProgramDir = home.path();
    state.PhotoPath = home.file(QStringLiteral("QuenPhotos"));
    platform::Clock::set(fixedTime());
    QDir(home.path()).mkdir(QStringLiteral("WordMod"));
    // The two recommendation templates differ only in file name and title, so the title shows
    // which of them an output was filled from.
    writeFile(wordMod(QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书.docx")),
              docxBytes(applyTemplateBody(QStringLiteral("推荐书"))));
    writeFile(wordMod(QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书（专家推荐）.docx")),
              docxBytes(applyTemplateBody(QStringLiteral("推荐书（专家推荐）"))));
    writeFile(wordMod(QStringLiteral("候选人成果事迹汇总表.docx")), docxBytes(summaryTemplateBody()));
}

// The clock is set through a static call and so outlives the fixture; without the reset later
// tests would still see the fixed time.
DocumentOutputTest::~DocumentOutputTest() { platform::Clock::reset(); }

QString DocumentOutputTest::wordMod(const QString &file) const { return home.file(QStringLiteral("WordMod/") + file); }

QString DocumentOutputTest::documentsFolder() const { return scopedDocuments.expectedFolder(); }

QStringList DocumentOutputTest::documents() const { return QDir(documentsFolder()).entryList(QDir::Files, QDir::Name); }

std::unique_ptr<docx::WordDocument> DocumentOutputTest::lastOutput()
{
    auto document = std::make_unique<docx::WordDocument>();
    // A failed expectation does not end the calling test, so an empty document is returned instead
    // of null and the caller can still use the pointer.
    if (launcher.opened.isEmpty()) {
        ADD_FAILURE() << "no document was opened";
        return document;
    }
    EXPECT_TRUE(document->openFile(launcher.opened.last())) << document->errorString().toStdString();
    return document;
}

} // namespace docfixture
