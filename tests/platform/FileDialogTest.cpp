/*
 * Checks the dialog functions askOpenFile, askSaveFile, askFolder and inputBox twice over: against
 * a scripted double that answers from a prepared list, and against the real Qt dialogs. A
 * ScriptedFileDialogs object answers from its construction to the end of its scope and uses up its
 * steps in order. For the real dialogs the installed service is swapped for nullptr, a callback is
 * queued before the blocking call, and the previous service is put back afterwards. Where a
 * failure is the wanted outcome, it is captured so that it does not fail the run.
 */
#include "ScriptedFileDialogs.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "tests/platform/PlatformTestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QTemporaryDir>

using namespace platform;

namespace {

const QString kPhotoFilter = QStringLiteral("图片文件 (*.jpg *.bmp)");

} // namespace

TEST(FileDialog, ScriptedAnswersComeBackInOrderAndEveryRequestIsRecorded)
{
    ScriptedFileDialogs dialogs;
    dialogs.expectOpenFile("/tmp/照片.jpg")
        .expectSaveFile("/tmp/out/名单.xlsx")
        .expectFolder("/tmp/导出")
        .expectInput("第二组");

    EXPECT_EQ(askOpenFile("选择照片文件", "/home/a", kPhotoFilter), "/tmp/照片.jpg");
    EXPECT_EQ(askSaveFile("保存为", "/tmp/out", "Excel 文件 (*.xlsx)", "名单.xlsx"), "/tmp/out/名单.xlsx");
    EXPECT_EQ(askFolder("选择导出文件夹", "/tmp"), "/tmp/导出");
    EXPECT_EQ(inputBox("请输入组名：", "分组", "第一组"), std::optional<QString>("第二组"));

    // The fields are kind, title, folder, filter, proposed text and prompt; those a kind has no
    // use for stay empty. inputBox takes the prompt first and the title second, so "分组" lands in
    // the title and "请输入组名：" in the last field.
    const QList<FileDialogRequest> expected = {
        {FileDialogKind::OpenFile, "选择照片文件", "/home/a", kPhotoFilter, "", ""},
        {FileDialogKind::SaveFile, "保存为", "/tmp/out", "Excel 文件 (*.xlsx)", "名单.xlsx", ""},
        {FileDialogKind::Folder, "选择导出文件夹", "/tmp", "", "", ""},
        {FileDialogKind::Input, "分组", "", "", "第一组", "请输入组名："},
    };
    EXPECT_EQ(dialogs.requests(), expected);
    EXPECT_TRUE(dialogs.allAnswered());
}

// Cancel is empty text for the file dialogs, nullopt for the input box, where
// an emptied box is an answer of its own.
TEST(FileDialog, CancelAndEmptyInputAreTold)
{
    ScriptedFileDialogs dialogs;
    dialogs.expectOpenFile(ScriptedFileDialogs::cancel)
        .expectSaveFile(ScriptedFileDialogs::cancel)
        .expectFolder(ScriptedFileDialogs::cancel)
        .expectInput(ScriptedFileDialogs::cancel)
        .expectInput("");
    // A null QString and an empty one compare equal, so these three lines accept either as the
    // cancelled answer.
    EXPECT_EQ(askOpenFile("选择照片文件", {}, kPhotoFilter), QString());
    EXPECT_EQ(askSaveFile("保存为"), QString());
    EXPECT_EQ(askFolder("选择文件夹"), QString());
    EXPECT_EQ(inputBox("请输入："), std::nullopt);
    const std::optional<QString> emptied = inputBox("请输入：");
    // Stops the test before the optional is dereferenced, which is undefined when it holds
    // nothing.
    ASSERT_TRUE(emptied.has_value());
    EXPECT_TRUE(emptied->isEmpty());
}

TEST(FileDialog, InputBoxWithoutTitleGetsTheApplicationTitle)
{
    ScriptedFileDialogs dialogs;
    dialogs.expectInput("x");
    inputBox("请输入：");
    // The call gives no title, yet the recorded request has one, so it is filled in before the
    // double sees the request.
    EXPECT_EQ(dialogs.only().title, applicationTitle());
    // Without this line the comparison above would also hold if both titles were empty.
    EXPECT_FALSE(dialogs.only().title.isEmpty());
}

TEST(FileDialog, UnscriptedDialogFailsTheTestAndIsCancelled)
{
    // Nothing scripted: the fallback every test program installs answers.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(askOpenFile("选择照片文件", {}, kPhotoFilter), QString()),
                            "unscripted dialog: {FileDialogKind::OpenFile, title \"选择照片文件\"");
    // EXPECT_NONFATAL_FAILURE wants exactly one failure from its statement. The inner EXPECT_EQ
    // therefore has to hold, and the unscripted dialog itself is the one failure.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(inputBox("请输入："), std::nullopt), "unscripted dialog");
    // A scripted double with nothing left to answer.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedFileDialogs dialogs;
            dialogs.expectFolder("/tmp");
            EXPECT_EQ(askFolder("选择文件夹"), "/tmp");
            EXPECT_EQ(askFolder("选择文件夹"), QString());
        },
        "unexpected dialog: {FileDialogKind::Folder");
}

// A dialog of another kind than the next one scripted is not answered from the
// script: the order of the dialogs is part of what a test checks.
TEST(FileDialog, DialogOfAnotherKindFailsAndLeavesTheScriptedStep)
{
    // Both results live outside the lambda because the double must be destroyed inside it: its
    // check for steps never shown then runs while failures are still being collected.
    QString folder;
    QString saved;
    const auto failures = failuresOf([&] {
        ScriptedFileDialogs dialogs;
        dialogs.expectFolder("/tmp/导出");
        // The next step is a folder, so this call fails and comes back empty, while the step stays
        // and answers askFolder below. Nothing is left over at the end of the scope, hence one
        // failure and not two.
        saved = askSaveFile("保存为", "/tmp", {}, "a.docx");
        folder = askFolder("选择文件夹");
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures.front().find("next expected: FileDialogKind::Folder"), std::string::npos) << failures.front();
    EXPECT_EQ(saved, QString());
    EXPECT_EQ(folder, "/tmp/导出");
}

TEST(FileDialog, ExpectedDialogNeverShownFailsAtTheEnd)
{
    // Two dialogs are scripted and one is shown. The input step remains and is reported as the
    // double goes out of scope; the inner braces put that moment inside the macro's statement.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedFileDialogs dialogs;
            dialogs.expectOpenFile("/tmp/a.jpg").expectInput(ScriptedFileDialogs::cancel);
            askOpenFile("选择照片文件");
        },
        "an expected dialog was not shown: FileDialogKind::Input");
}

// The real dialogs, driven from inside their event loops: they get the caption,
// folder, filter and proposed name as given.
TEST(FileDialog, RealFileDialogsGetCaptionFolderFilterAndName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = dir.filePath("照片.jpg");
    // The temporary QFile creates an empty file and closes it when it is destroyed at the end of
    // the statement.
    QFile(photo).open(QIODevice::WriteOnly);
    QDir(dir.path()).mkdir("导出");
    // With no service installed the calls below reach the real dialogs. The old one is kept for
    // the last line, since later tests rely on it.
    FileDialogService *previous = setFileDialogService(nullptr);

    QString title, folder;
    QStringList filters, selected;
    // Copies the state out while the dialog is open, as the expectations run after the asking call
    // has returned. Any other widget leaves the variables as they were; the callers assert the
    // type themselves.
    auto look = [&](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        if (!d)
            return;
        title = d->windowTitle();
        folder = d->directory().absolutePath();
        filters = d->nameFilters();
        selected = d->selectedFiles();
    };

    // Queued first, because askOpenFile does not return until its dialog is closed. An ASSERT in
    // this lambda leaves the lambda only, not the test.
    whenModalShown([&](QWidget *w) {
        look(w);
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_TRUE(d);
        d->selectFile(photo);
        static_cast<QDialog *>(d)->accept(); // QFileDialog's own accept() is protected
    });
    EXPECT_EQ(askOpenFile("选择照片文件", dir.path(), kPhotoFilter), photo);
    EXPECT_EQ(title, "选择照片文件");
    EXPECT_EQ(folder, dir.path());
    EXPECT_EQ(filters, QStringList{kPhotoFilter});

    whenModalShown([&](QWidget *w) {
        look(w);
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_TRUE(d);
        // Accepted untouched, so the returned path comes from the given folder and the proposed
        // name alone.
        static_cast<QDialog *>(d)->accept();
    });
    EXPECT_EQ(askSaveFile("保存为", dir.path(), "Word 文档 (*.docx)", "推荐书.docx"), dir.filePath("推荐书.docx"));
    EXPECT_EQ(title, "保存为");
    EXPECT_EQ(selected, QStringList{dir.filePath("推荐书.docx")});

    whenModalShown([&](QWidget *w) {
        look(w);
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_TRUE(d);
        d->reject();
    });
    EXPECT_EQ(askFolder("选择导出文件夹", dir.filePath("导出")), QString());
    EXPECT_EQ(title, "选择导出文件夹");
    EXPECT_EQ(folder, dir.filePath("导出"));

    setFileDialogService(previous);
}

TEST(FileDialog, RealInputBoxTellsCancelFromEmptyText)
{
    struct Case {
        const char *typed; // nullptr: Cancel
        std::optional<QString> answer;
    };
    // The second case expects an optional holding empty text, the third an optional holding
    // nothing. The two compare unequal, so mixing up an emptied box with Cancel fails one of them.
    const Case cases[] = {{"第二组", QString("第二组")}, {"", QString()}, {nullptr, std::nullopt}};
    FileDialogService *previous = setFileDialogService(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        QString title, label, startText;
        whenModalShown([&](QWidget *w) {
            auto *d = qobject_cast<QInputDialog *>(w);
            ASSERT_TRUE(d);
            title = d->windowTitle();
            label = d->labelText();
            // Read before setTextValue replaces it: this is the proposed text, not the answer.
            startText = d->textValue();
            // The box still holds "第一组" at this point, so the Cancel case also shows that the
            // proposed text is not handed back.
            if (!c.typed)
                return d->reject();
            d->setTextValue(QString::fromUtf8(c.typed));
            d->accept();
        });
        EXPECT_EQ(inputBox("请输入组名：", "分组", "第一组"), c.answer);
        EXPECT_EQ(title, "分组");
        EXPECT_EQ(label, "请输入组名：");
        EXPECT_EQ(startText, "第一组");
    }
    setFileDialogService(previous);
}
