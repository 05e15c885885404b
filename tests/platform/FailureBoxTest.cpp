/*
 * Checks how the text of a failure becomes what the user reads: a sentence in Chinese, with the
 * words of a library or database driver kept in the details. Functions that return a text or a
 * FailureMessage are compared directly. Those that show a box run under a ScriptedMessages, which
 * is told the expected text before the call and afterwards gives back the requests it caught.
 * Where a text came from matters throughout: a driver's unknown words are replaced by a general
 * sentence, while the program's own refusals stay as they are.
 */
#include "NoSpaceLeft.h"
#include "ScriptedMessages.h"
#include "TestHome.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>

#include <stdexcept>

using namespace platform;

TEST(FailureBox, TextIsWhatAsUtf8)
{
    // what() carries plain bytes with no encoding attached; read as Latin-1 they would turn this
    // sentence into garbage.
    EXPECT_EQ(failureText(std::runtime_error("数据包“上报.zip”已损坏")), QStringLiteral("数据包“上报.zip”已损坏"));
    EXPECT_EQ(failureText(std::out_of_range("index 3")), QStringLiteral("index 3"));
    EXPECT_EQ(failureText(std::runtime_error("")), QString());
}

TEST(FailureBox, DatabaseErrorGivesItsMessageNotItsBytes)
{
    EXPECT_EQ(failureText(db::DbError(QStringLiteral("UNIQUE 约束失败: A01.A00"))),
              QStringLiteral("UNIQUE 约束失败: A01.A00"));
    // A NUL ends what(), so only the message itself gives the whole text.
    const QString whole = QStringLiteral("约束失败") + QChar(u'\0') + QStringLiteral("附注");
    EXPECT_EQ(failureText(db::DbError(whole)), whole);
}

TEST(FailureBox, ShowsTheTextInAnOkBoxUnderTheCallersTitleAndIcon)
{
    const db::DbError failure(QStringLiteral("磁盘已满"));
    // The last case expects this title in place of an empty one; were it empty too, that case
    // would prove nothing.
    ASSERT_FALSE(applicationTitle().isEmpty());
    MessageRequest withDetails{"磁盘已满", Buttons::Ok, Icon::Information, "导出数据"};
    withDetails.details = QStringLiteral("写入第 3 个文件时");
    const struct {
        QString title;
        Icon icon;
        QString details;
        MessageRequest shown;
    } cases[] = {
        {"导出数据", Icon::Critical, {}, {"磁盘已满", Buttons::Ok, Icon::Critical, "导出数据"}},
        {"导出数据", Icon::Information, withDetails.details, withDetails},
        // An empty title stands for the application title, as in msgBox.
        {{}, Icon::None, {}, {"磁盘已满", Buttons::Ok, Icon::None, applicationTitle()}},
    };
    for (const auto &c : cases) {
        // only() speaks of a single box, so each case gets a ScriptedMessages of its own.
        ScriptedMessages boxes;
        boxes.expect("磁盘已满");
        EXPECT_EQ(showFailure(failure, c.title, c.icon, c.details), Answer::Ok);
        EXPECT_EQ(boxes.only(), c.shown);
    }
}

TEST(FailureBox, LibraryTextsReachTheClerkAsAChineseSentenceWithTheirWordsInTheDetails)
{
    const QString diskFull = QStringLiteral("磁盘已满，数据没有写入。请腾出磁盘空间后再试。");
    const QString readOnly = QStringLiteral("文件或所在文件夹是只读的，或没有访问权限。请检查文件和文件夹的属性与权限后再试。");
    const QString damagedDb = QStringLiteral("数据库文件已损坏，或不是数据库文件。");
    const QString damagedZip = QStringLiteral("压缩文件已损坏，或不是压缩文件。");
    const QString busy = QStringLiteral("文件正被其他程序使用或已被锁定。请关闭使用它的程序后再试。");
    // fromLibrary marks the text as a library's, so that even an unknown one gives way to a
    // general sentence: "no such table: KDTB76" becomes the database's. Without the flag the words
    // must be recognized, which is why "Permission denied" is translated and "Item cannot be found
    // in the collection: A0101" is not. An empty text stays empty even with the flag set.
    const struct {
        const char *libraryText;
        bool fromLibrary;
        QString sentence; // empty: the text stays as it is
    } cases[] = {
        {"database or disk is full", true, diskFull},
        {"attempt to write a readonly database", true,
         QStringLiteral("数据库文件不能写入：数据库文件或程序文件夹是只读的、没有访问权限，或已被移走、删除。")},
        {"disk I/O error", true,
         QStringLiteral("读写磁盘时出错：文件或所在文件夹可能已被移走或删除，或磁盘出了故障。")},
        {"“A08.xml”无法解压：Zlib error: data error", false, damagedZip},
        {"无法写入“a.xml”：No such file or directory", false,
         QStringLiteral("文件无法打开：文件或所在文件夹不存在，或没有访问权限。")},
        {"database disk image is malformed", true, damagedDb},
        {"file is not a database", true, damagedDb},
        {"database is locked", true, busy},
        {"Write error: No space left on device", false, diskFull},
        // A library's words inside the program's own frame are still the library's.
        {"无法写入压缩文件“上报.arj”：Write error: No space left on device", false, diskFull},
        {"无法读取文件“a.jpg”：Permission denied", false, readOnly},
        {"Not a zip archive", false, damagedZip},
        {"Unknown error", false, QStringLiteral("压缩文件操作失败，原因不明。")},
        // Another text of the database comes under the general sentence.
        {"no such table: KDTB76", true, QStringLiteral("数据库操作失败。")},
        {"UNIQUE constraint failed: A01.A00", true, QStringLiteral("数据库操作失败。")},
        // The program's own texts are left alone, whatever their language.
        {"Item cannot be found in the collection: A0101", false, {}},
        {"没有获取合适的人员 ID 号!", false, {}},
        {"", true, {}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.libraryText);
        // Without a sentence the text itself is the message and the details stay empty. With one,
        // the whole original goes to the details, including any frame the program put around it,
        // so the file name is not lost.
        const FailureMessage expected =
            c.sentence.isEmpty() ? FailureMessage{text, {}} : FailureMessage{c.sentence, text};
        EXPECT_EQ(libraryFailureMessage(text, c.fromLibrary), expected) << c.libraryText;
    }
    // An archive's unknown failure gets the archive's general sentence, not the database's.
    EXPECT_EQ(libraryFailureMessage("Zip file closed", true, "压缩失败。"), (FailureMessage{"压缩失败。", "Zip file closed"}));
}

TEST(FailureBox, DriverErrorsAreTranslatedAndTheProgramsDatabaseTextsAreNot)
{
    EXPECT_EQ(failureMessage(db::DbError::fromDriverText("database or disk is full")),
              (FailureMessage{"磁盘已满，数据没有写入。请腾出磁盘空间后再试。", "database or disk is full"}));
    EXPECT_EQ(failureMessage(db::DbError::fromDriverText("no such column: X")),
              (FailureMessage{"数据库操作失败。", "no such column: X"}));
    // The plain constructor marks a text as the program's own, so this one stays in English,
    // whereas fromDriverText() above has its words replaced.
    EXPECT_EQ(failureMessage(db::DbError("Either BOF or EOF is True, or the current record has been deleted.")),
              (FailureMessage{"Either BOF or EOF is True, or the current record has been deleted.", {}}));
    // failureText() gives the sentence alone; a caller that also wants the driver's words has to
    // use failureMessage().
    EXPECT_EQ(failureText(db::DbError::fromDriverText("no such column: X")), "数据库操作失败。");

    // A query that fails in the driver carries the driver's words.
    TestHome home;
    try {
        db::query(home.db(), "select * from NoSuchTable");
        ADD_FAILURE() << "the query ran";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isDriverText());
        EXPECT_EQ(failureMessage(e), (FailureMessage{"数据库操作失败。", "no such table: NoSuchTable"}));
    }
}

TEST(FailureBox, TheLibrarysWordsComeBeforeTheCallersDetails)
{
    ScriptedMessages boxes;
    // The script gives just the start of the text. The sentence shown goes on after it, so
    // expect() is not a check of the whole message.
    boxes.expect("磁盘已满").expect("磁盘已满");
    showFailure(db::DbError::fromDriverText("database or disk is full"), "人员排序");
    showFailure(db::DbError::fromDriverText("database or disk is full"), "人员排序", Icon::Critical, "第 3 行");
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].details, "database or disk is full");
    // The driver's words come first and the caller's follow on a new line; with no details from
    // the caller, as in the first box, no line feed is added.
    EXPECT_EQ(boxes.shown()[1].details, "database or disk is full\n第 3 行");
}

TEST(FailureBox, IconIsCriticalUnlessGiven)
{
    ScriptedMessages boxes;
    boxes.expect("出错了");
    showFailure(std::runtime_error("出错了"), QStringLiteral("人员维护"));
    EXPECT_EQ(boxes.only(), (MessageRequest{"出错了", Buttons::Ok, Icon::Critical, "人员维护"}));
}

TEST(FailureBox, AFramedLibraryTextOfNoKnownCauseKeepsTheFrameAndGivesItsWordsToTheDetails)
{
    // The words after the colon in the first case name no known cause, so no sentence fits. The
    // frame before the colon becomes the message, closed with a full stop, and the whole text goes
    // to the details. The other cases keep their full text, since cutting at the colon would take
    // away the path or value the user needs.
    const struct {
        const char *text;
        FailureMessage expected;
    } cases[] = {
        {"无法保存工作簿“表.xlsx”：Zip file closed", {"无法保存工作簿“表.xlsx”。", "无法保存工作簿“表.xlsx”：Zip file closed"}},
        // Not a library's words: Chinese after the colon, a path, a value, a single word.
        {"数据包中文件 A01.xml 不是合法的数据文件：XML 格式错误。", {"数据包中文件 A01.xml 不是合法的数据文件：XML 格式错误。", {}}},
        {"文件不存在：/home/clerk/a.jpg", {"文件不存在：/home/clerk/a.jpg", {}}},
        {"列“A0104”的值：notadate", {"列“A0104”的值：notadate", {}}},
        {"Item cannot be found in the collection: A0101", {"Item cannot be found in the collection: A0101", {}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(libraryFailureMessage(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(FailureBox, AFailedWriteSaysWhatWasNotDoneWhyAndWhetherTheDataChanged)
{
    // The second member decides whether the message says that the data in the database has not
    // changed. The import says so; the export leaves the sentence out.
    const WriteFailure imported{"人员信息没有导入", true};
    const WriteFailure exported{"数据包没有导出", false};
    // A message is put together from what was not done, a colon, the cause, the sentence on the
    // data if asked for, and the advice. For a full disk the usual sentence is therefore taken
    // apart: "磁盘已满" follows the colon, the advice comes last, and the remark that nothing was
    // written drops out.
    const struct {
        WriteFailure write;
        db::DbError failure;
        FailureMessage expected;
    } cases[] = {
        {imported, db::DbError::fromDriverText("database or disk is full"),
         {"人员信息没有导入：磁盘已满。数据库中的数据没有任何改变。请腾出磁盘空间后再试。", "database or disk is full"}},
        {imported, db::DbError::fromDriverText("attempt to write a readonly database"),
         {"人员信息没有导入：数据库文件不能写入，数据库文件或程序文件夹是只读的、没有访问权限，或已被移走、删除。"
          "数据库中的数据没有任何改变。请检查程序文件夹后再试。",
          "attempt to write a readonly database"}},
        {imported, db::DbError::fromDriverText("database is locked"),
         {"人员信息没有导入：数据库或文件正被其他程序使用，或已被锁定。数据库中的数据没有任何改变。"
          "请关闭使用它的程序后再试。",
          "database is locked"}},
        {imported, db::DbError::fromDriverText("database disk image is malformed"),
         {"人员信息没有导入：数据库文件已损坏，或不是数据库文件。数据库中的数据没有任何改变。",
          "database disk image is malformed"}},
        {imported, db::DbError::fromDriverText("no such table: A01"),
         {"人员信息没有导入：数据库操作失败。数据库中的数据没有任何改变。", "no such table: A01"}},
        {exported, db::DbError("无法写入“A01.xml”：No space left on device"),
         {"数据包没有导出：磁盘已满。请腾出磁盘空间后再试。", "无法写入“A01.xml”：No space left on device"}},
        // The program's own refusal keeps its words.
        {imported, db::DbError("候选人序号超出范围（最大32767）"), {"候选人序号超出范围（最大32767）", {}}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(writeFailureMessage(c.write, c.failure), c.expected) << c.expected.text.toStdString();
        // A plain string cannot say where it came from, so this overload takes the driver flag
        // beside it. Both calls must give the same message.
        EXPECT_EQ(writeFailureMessage(c.write, c.failure.message(), c.failure.isDriverText()), c.expected);
    }

    ScriptedMessages boxes;
    boxes.expect("人员信息没有导入：磁盘已满");
    showWriteFailure(imported, db::DbError::fromDriverText("database or disk is full"), "人员信息导入",
                     Icon::Exclamation, "第 3 个人员");
    EXPECT_EQ(boxes.only().title, "人员信息导入");
    EXPECT_EQ(boxes.only().icon, Icon::Exclamation);
    EXPECT_EQ(boxes.only().details, "database or disk is full\n第 3 个人员");
}

TEST(FailureBox, AMessageThatLeadsIntoAFailureShowsItsReasonAndKeepsTheLibrarysWordsBehind)
{
    ScriptedMessages boxes;
    boxes.expect("更新此人员的照片出错！原因是：磁盘已满").expect("更新此人员的照片出错！原因是：照片文件大于300K");
    // The lead-in ends in a colon, so the reason is joined to it without a line break. The reason
    // may be given as a text, as here, or as an exception, as in the next call.
    showFailureAfter("更新此人员的照片出错！原因是：", "No space left on device", "照片", Icon::Information);
    showFailureAfter("更新此人员的照片出错！原因是：", std::runtime_error("照片文件大于300K"), "照片",
                     Icon::Information);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0], (MessageRequest{"更新此人员的照片出错！原因是：磁盘已满，数据没有写入。请腾出磁盘空间后再试。",
                                                Buttons::Ok, Icon::Information, "照片", 1, "No space left on device"}));
    // The program's own reason already stands whole in the message, which leaves nothing for the
    // details.
    EXPECT_TRUE(boxes.shown()[1].details.isEmpty());
}

TEST(FailureBox, AMessageThatStandsForAnyFailureOfItsStepAddsOnlyACauseTheClerkCanActOn)
{
    struct Case {
        const char *what;
        // Kept as a call to be made later: the box may be shown only once the ScriptedMessages
        // exists and knows the text to expect.
        std::function<void()> show;
        MessageRequest expected;
    };
    // With FailureShown::Cause a recognized cause is added to the message on a new line; the
    // program's own refusal goes to the details alone. In the first case the caller's details come
    // before the reason, which is labelled and followed by the original words in brackets. That is
    // the reverse of the order showFailure() uses.
    const QList<Case> cases = {
        {"a full disk",
         [] {
             showFailureAfter("推荐表输出出错！", std::runtime_error("文档没有保存：No space left on device"), "推荐表",
                              Icon::Information, "候选人：甲\n文件：/d/表.docx", FailureShown::Cause);
         },
         {"推荐表输出出错！\n磁盘已满，数据没有写入。请腾出磁盘空间后再试。", Buttons::Ok, Icon::Information, "推荐表", 1,
          "候选人：甲\n文件：/d/表.docx\n原因：磁盘已满，数据没有写入。请腾出磁盘空间后再试。（文档没有保存：No space left on device）"}},
        {"the program's own refusal",
         [] {
             showFailureAfter("创建报表对象时出错！", std::runtime_error("打印机拒绝了打印作业。"), "一览表输出",
                              Icon::Information, QString(), FailureShown::Cause);
         },
         {"创建报表对象时出错！", Buttons::Ok, Icon::Information, "一览表输出", 1, "打印机拒绝了打印作业。"}},
        {"a text of the system",
         [] {
             showFailureAfter("文件操作失败！", QStringLiteral("无法复制：Permission denied"), "注意", Icon::Exclamation,
                              FailureShown::Cause);
         },
         {"文件操作失败！\n文件或所在文件夹是只读的，或没有访问权限。请检查文件和文件夹的属性与权限后再试。", Buttons::Ok,
          Icon::Exclamation, "注意", 1, "无法复制：Permission denied"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMessages boxes;
        boxes.expect(c.expected.text);
        c.show();
        EXPECT_EQ(boxes.only(), c.expected);
    }
}

TEST(FailureBox, TheSystemsWordsInTheProgramsLanguageAreKnownToo)
{
    // The program runs with Qt's Chinese texts, which say some of the system's errors in Chinese.
    const ChineseSystemTexts chinese;
    // The translation belongs to the Qt installation and not to the program, so its absence skips
    // the test instead of failing it.
    if (!chinese.installed())
        GTEST_SKIP() << "Qt's Chinese translation is not installed";
    struct Case {
        const char *english;
        QString sentence;
    };
    const Case cases[] = {
        {"No space left on device", "磁盘已满，数据没有写入。请腾出磁盘空间后再试。"},
        {"Permission denied", "文件或所在文件夹是只读的，或没有访问权限。请检查文件和文件夹的属性与权限后再试。"},
        {"No such file or directory", "文件无法打开：文件或所在文件夹不存在，或没有访问权限。"},
    };
    for (const Case &c : cases) {
        // Qt files these system errors under the context "QIODevice", so asking for it gives the
        // words a failed file operation would report.
        const QString local = QCoreApplication::translate("QIODevice", c.english);
        // An untranslated text would merely repeat the English cases tested above, so the test
        // stops here if the translation gives the English back.
        ASSERT_NE(local, QString::fromLatin1(c.english)) << c.english;
        const QString text = QStringLiteral("无法写入“/程序/inputTemp/KDTB76.xml”：") + local;
        EXPECT_EQ(libraryFailureMessage(text), (FailureMessage{c.sentence, text})) << c.english;
        // The original text has to reach the details whole, path included, for a failed write as
        // well.
        EXPECT_EQ(writeFailureMessage({"数据包没有解压", false}, text).details, text) << c.english;
    }
}
