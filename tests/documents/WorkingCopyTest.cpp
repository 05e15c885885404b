// A working copy in the documents folder that is no regular file: both document outputs
// refuse it with the file-operation message instead of waiting on it.

#include "tests/documents/DocumentOutputFixture.h"

#include "documents/clsReportPersonHZ.h"
#include "documents/clsReportTJ.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace docfixture;

namespace {

// Watches a pipe while the output runs. Whoever opens it for reading would wait for a
// writer for good; the watcher notices such a reader, counts it and lets it go by
// opening and closing the writing end, so that a failing test fails instead of hanging.
class PipeWatch {
public:
    explicit PipeWatch(const QString &path)
        : m_path(QFile::encodeName(path).toStdString()), m_thread([this] { watch(); })
    {}
    ~PipeWatch() { stop(); }
    // Stops watching; true when somebody opened the pipe for reading meanwhile.
    bool stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_readers > 0;
    }

private:
    void watch()
    {
        while (!m_done) {
            // Without a reader a non-blocking open for writing fails at once (ENXIO).
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ++m_readers;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string m_path;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_readers{0};
    std::thread m_thread;
};

struct OutputCase {
    const char *label;
    QString templateFile;
    std::function<std::unique_ptr<quendal::DocumentOutput>(const quendal::AppState &)> make;
};

void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.label; }

class WorkingCopyTest : public DocumentOutputTest, public testing::WithParamInterface<OutputCase> {};

TEST_P(WorkingCopyTest, APipeInPlaceOfTheWorkingCopyIsRefusedWithoutWaitingOnIt)
{
    const OutputCase &c = GetParam();
    const QString id = addCandidate(1, {{"A0101", "张三"}});
    ASSERT_TRUE(QDir().mkpath(documentsFolder()));
    const QString copy = QDir(documentsFolder()).filePath(c.templateFile);
    ASSERT_EQ(::mkfifo(QFile::encodeName(copy).constData(), 0600), 0);

    PipeWatch watch(copy);
    boxes.expect("文件操作失败！");
    const std::unique_ptr<quendal::DocumentOutput> out = c.make(state);
    out->setClsName(QStringLiteral("输出"));
    out->setDbsConnection(db);
    out->setA00Lst(QStringLiteral("('%1')").arg(id));
    EXPECT_TRUE(out->PrinterOut()) << "the loop goes on";
    EXPECT_FALSE(watch.stop()) << "the pipe was opened for reading";

    const platform::MessageRequest box = boxes.only();
    EXPECT_EQ(box.text, "文件操作失败！个人申请登记表表无法打印，请与管理员联系。");
    EXPECT_EQ(box.icon, platform::Icon::Exclamation);
    EXPECT_EQ(box.title, "注意");
    EXPECT_TRUE(box.details.contains(QDir::toNativeSeparators(copy))) << box.details.toStdString();
    EXPECT_TRUE(box.details.contains("不是普通文件")) << box.details.toStdString();
    EXPECT_EQ(QDir(documentsFolder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{c.templateFile})
        << "the pipe stays, nothing is made beside it";
    struct stat status {};
    EXPECT_TRUE(::stat(QFile::encodeName(copy).constData(), &status) == 0 && S_ISFIFO(status.st_mode))
        << "the pipe is left as it is";
    EXPECT_TRUE(launcher.opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WorkingCopyTest,
    testing::Values(OutputCase{"recommendation", QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书.docx"),
                               [](const quendal::AppState &s) { return std::make_unique<quendal::clsReportTJ>(s); }},
                    OutputCase{"summary", QStringLiteral("候选人成果事迹汇总表.docx"), [](const quendal::AppState &s) {
                                   return std::make_unique<quendal::clsReportPersonHZ>(s);
                               }}));

} // namespace
