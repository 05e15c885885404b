// How the filled forms fall on pages in the office program: no heading ends a page
// without the start of its box, the seal and date line never starts a page alone, and a
// summary of any generated candidate is one page. Each needs LibreOffice and poppler.
#include "tests/documents/DocumentOutputFixture.h"

#include "OfficeConversion.h"

#include "bench/DossierGenerator.h"
#include "core/output/OutputObject.h"
#include "documents/clsReportPersonHZ.h"
#include "documents/clsReportTJ.h"
#include "platform/Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

using namespace docfixture;

namespace {

const QString kRecommendation = QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书.docx");
const QString kExpert = QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书（专家推荐）.docx");
const QString kSummary = QStringLiteral("候选人成果事迹汇总表.docx");

// Glyphs may read back in their compatibility forms (full-width parentheses, radicals).
QString plain(const QString &s)
{
    QString n = s.normalized(QString::NormalizationForm_KC);
    n.remove(QRegularExpression(QStringLiteral("\\s")));
    return n;
}

// The documents as the office program lays them out: per document, per page, the page's
// lines that hold text, normalised. Empty when the tools are missing.
class OfficePages {
public:
    OfficePages()
        : m_office(officeProgram()),
          m_toText(QStandardPaths::findExecutable(QStringLiteral("pdftotext")))
    {}
    bool available() const { return !m_office.isEmpty() && !m_toText.isEmpty(); }

    QList<QList<QStringList>> pages(const QStringList &documents)
    {
        const OfficeConversion convert = convertWithOffice(documents, QStringLiteral("pdf"), m_dir.path(), 600000);
        EXPECT_TRUE(convert.finished) << "LibreOffice did not finish";
        QList<QList<QStringList>> all;
        for (const QString &pdf : convert.outputs) {
            QProcess text;
            text.start(m_toText, {"-layout", pdf, "-"});
            EXPECT_TRUE(text.waitForFinished(60000));
            QList<QStringList> pages;
            QStringList pageTexts = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
            if (!pageTexts.isEmpty() && pageTexts.last().trimmed().isEmpty())
                pageTexts.removeLast();
            for (const QString &page : pageTexts) {
                QStringList lines;
                for (const QString &line : page.split(QLatin1Char('\n')))
                    if (!plain(line).isEmpty())
                        lines << plain(line);
                pages << lines;
            }
            EXPECT_FALSE(pages.isEmpty()) << pdf.toStdString() << " " << convert.log.toStdString();
            all << pages;
        }
        return all;
    }

private:
    QString m_office, m_toText;
    QTemporaryDir m_dir;
};

class DocumentPagesTest : public DocumentOutputTest {
public:
    DocumentPagesTest()
    {
        for (const QString &name : {kRecommendation, kExpert, kSummary}) {
            QFile::remove(wordMod(name));
            const QString staged = QStringLiteral(QUENDAL_STAGE_DIR "/WordMod/") + name;
            EXPECT_TRUE(QFile::copy(staged, wordMod(name))) << staged.toStdString();
        }
    }

    // A candidate whose texts run long: the main achievements over a page, a long remark
    // on a paper, a first prize, and an evaluation of the given length.
    QString longCandidate(int n, int evaluation)
    {
        const auto text = [](const QString &words, int length) {
            QString t;
            while (t.size() < length)
                t += words;
            return t.left(length);
        };
        const QString id = addCandidate(n, {{"A0101", QStringLiteral("候选人%1").arg(n)}, {"A0115", "第二研究所"}});
        insert("A12", {{"A00", id}, {"A1201", text("在复杂系统的建模与控制方面取得了系统性成果。", 2600)}});
        insert("A13", {{"A00", id}, {"A1305", text("培养青年骨干，建设创新团队。", 600)}});
        insert("A14", {{"A00", id}, {"A1401", text("该领域正处在由跟跑到并跑的转变之中。", 900)}});
        insert("A09", {{"A00", id},
                       {"A0999", 1},
                       {"A0910", "1"},
                       {"A0902", "科学技术进步奖"},
                       {"A0906", "一等奖"},
                       {"A0905", "1"},
                       {"A0907", "2015"}});
        insert("A10", {{"A00", id},
                       {"A1099", 1},
                       {"A1001", "论复杂系统"},
                       {"A1002", "2018"},
                       {"A1007", text("该文被多次引用并获优秀论文奖。", 200)}});
        insert("B01", {{"A00", id}, {"B0101", "01"}, {"B0102", text("该同志业绩突出，贡献显著。", evaluation)}});
        return id;
    }

    // A generated program folder in dir, its database open under the connection name (the
    // test closes and removes it); the test fails when either fails.
    static gendb::GenerateReport openGenerated(const QTemporaryDir &dir, int count, quint64 seed, bool realTexts,
                                               const QString &connection)
    {
        gendb::GenerateOptions options;
        options.outDir = dir.filePath("home");
        options.count = count;
        options.seed = seed;
        options.awkward.realTexts = realTexts;
        gendb::GenerateReport report = gendb::DossierGenerator::run(options);
        EXPECT_TRUE(report.ok) << report.error.toStdString();
        QString error;
        if (report.ok && !platform::db::openDatabase(QDir(options.outDir).filePath("Quenbase.db"), connection, &error)) {
            ADD_FAILURE() << error.toStdString();
            report.ok = false;
        }
        return report;
    }

    QStringList fill(quendal::OutputObject &out, const QStringList &ids)
    {
        QStringList documents;
        for (const QString &id : ids) {
            out.setA00Lst(QStringLiteral("('%1')").arg(id));
            EXPECT_TRUE(out.PrinterOut());
            documents << launcher.opened.last();
        }
        return documents;
    }
};

bool isHeading(const QString &line)
{
    static const QRegularExpression heading(QStringLiteral("^十?[一二三四五六七八九十]、"));
    return heading.match(line).hasMatch();
}

TEST_F(DocumentPagesTest, NoPageOfTheRecommendationEndsWithAHeadingOrStartsWithTheSeal)
{
    OfficePages office;
    if (!office.available())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    // Evaluations from a few lines to most of a page, so that the box ends at every height
    // of the page and, for the longer ones, has to move to the next page with its seal.
    QStringList ids;
    for (int i = 0; i < 12; ++i)
        ids << longCandidate(i + 1, 300 + 120 * i);
    quendal::clsReportTJ standard(state);
    standard.setClsName("推荐书输出");
    standard.setDbsConnection(db);
    QStringList documents = fill(standard, ids);
    state.UnitKind = quendal::UnitKind::SectorGroup;
    quendal::clsReportTJ expert(state);
    expert.setClsName("推荐书输出");
    expert.setDbsConnection(db);
    documents += fill(expert, ids.mid(0, 3));

    const QList<QList<QStringList>> all = office.pages(documents);
    ASSERT_EQ(all.size(), documents.size());
    for (qsizetype d = 0; d < all.size(); ++d) {
        const QString seal = plain(d < 12 ? QStringLiteral("提名单位（盖章）") : QStringLiteral("推荐专家（签名）"));
        bool sealSeen = false;
        bool prizeSeen = false;
        for (qsizetype p = 0; p < all[d].size(); ++p) {
            const QStringList &lines = all[d][p];
            SCOPED_TRACE(
                QStringLiteral("document %1, page %2:\n%3").arg(d).arg(p + 1).arg(lines.join('\n')).toStdString());
            EXPECT_FALSE(lines.isEmpty()) << "an empty page";
            if (lines.isEmpty())
                continue;
            EXPECT_FALSE(isHeading(lines.last())) << "a heading ends the page";
            EXPECT_FALSE(lines.first().startsWith(seal)) << "the seal line starts the page";
            sealSeen = sealSeen || lines.join(QString()).contains(seal);
            prizeSeen = prizeSeen || std::any_of(lines.begin(), lines.end(), [](const QString &line) {
                            return line.contains(QStringLiteral("一等奖"));
                        });
        }
        EXPECT_TRUE(sealSeen) << d;
        EXPECT_TRUE(prizeSeen) << "the grade reads on one line in document " << d;
    }
}

TEST_F(DocumentPagesTest, TheSummaryOfEveryGeneratedCandidateIsOnePage)
{
    OfficePages office;
    if (!office.available())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    QTemporaryDir generated;
    constexpr int count = 40;
    ASSERT_TRUE(openGenerated(generated, count, 7, false, "pages-gendb").ok);
    {
        QSqlDatabase folder = QSqlDatabase::database("pages-gendb");
        const platform::db::RowSet rs =
            platform::db::query(folder, QStringLiteral("select A00 from A01 order by A0199"));
        QStringList ids;
        for (int r = 0; r < rs.recordCount(); ++r)
            ids << rs.at(r, 0).toString();
        ASSERT_EQ(ids.size(), count);
        quendal::clsReportPersonHZ summary(state);
        summary.setClsName("候选人成果事迹汇总表输出");
        summary.setDbsConnection(folder);
        const QStringList documents = fill(summary, ids);
        const QList<QList<QStringList>> all = office.pages(documents);
        for (qsizetype d = 0; d < all.size(); ++d)
            EXPECT_EQ(all[d].size(), 1) << ids[d].toStdString() << ":\n" << all[d].value(1).join('\n').toStdString();
        folder.close();
    }
    QSqlDatabase::removeDatabase("pages-gendb");
}

// Deeds as clerks write them: many short paragraphs with Windows line ends, links of
// hundreds of characters, Latin names. Every paragraph reads on the pages in its order, and
// the pages still keep headings with their boxes and the seal with its text.
TEST_F(DocumentPagesTest, RealTextsReadOnTheRecommendationInTheirParagraphs)
{
    OfficePages office;
    if (!office.available())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    QTemporaryDir generated;
    constexpr int count = 6;
    const gendb::GenerateReport report = openGenerated(generated, count, 36, true, "pages-real");
    ASSERT_TRUE(report.ok);
    ASSERT_GE(report.linkedTexts, 1);
    {
        QSqlDatabase folder = QSqlDatabase::database("pages-real");
        const platform::db::RowSet rs = platform::db::query(
            folder, QStringLiteral("select A01.A00, A0101, B0102 from A01 join B01 on B01.A00 = A01.A00 "
                                   "order by A0199"));
        ASSERT_EQ(rs.recordCount(), count);
        QStringList ids, names, deeds;
        for (int r = 0; r < rs.recordCount(); ++r) {
            ids << rs.at(r, 0).toString();
            names << rs.at(r, 1).toString();
            deeds << rs.at(r, 2).toString();
        }
        quendal::clsReportTJ standard(state);
        standard.setClsName("推荐书输出");
        standard.setDbsConnection(folder);
        const QStringList documents = fill(standard, ids);
        const QList<QList<QStringList>> all = office.pages(documents);
        ASSERT_EQ(all.size(), documents.size());
        bool linkSeen = false;
        for (qsizetype d = 0; d < all.size(); ++d) {
            SCOPED_TRACE(names[d].toStdString());
            QStringList lines;
            for (const QStringList &page : all[d]) {
                lines += page;
                if (!page.isEmpty()) {
                    EXPECT_FALSE(isHeading(page.last())) << "a heading ends the page:\n" << page.join('\n').toStdString();
                    EXPECT_FALSE(page.first().startsWith(plain(QStringLiteral("提名单位（盖章）"))))
                        << page.join('\n').toStdString();
                }
            }
            const QString text = lines.join(QString());
            EXPECT_TRUE(text.contains(plain(names[d]))) << "the name reads whole";
            // The start of every paragraph, in order; a link's site where a paragraph cites one.
            qsizetype at = 0;
            for (const QString &paragraph : deeds[d].split(QStringLiteral("\r\n"))) {
                const QString start = plain(paragraph.left(12));
                const qsizetype found = text.indexOf(start, at);
                EXPECT_GE(found, 0) << "paragraph " << paragraph.toStdString();
                if (found >= 0)
                    at = found + start.size();
                const qsizetype link = paragraph.indexOf(QStringLiteral("https://"));
                if (link >= 0) {
                    linkSeen = true;
                    EXPECT_TRUE(text.contains(plain(paragraph.mid(link, 20)))) << paragraph.toStdString();
                }
            }
        }
        EXPECT_TRUE(linkSeen) << "no deeds cited a link";
        folder.close();
    }
    QSqlDatabase::removeDatabase("pages-real");
}

} // namespace
