/*
 * Turns one DocumentJob into a saved, opened document. produceFilledDocument checks the id,
 * prepares the working copy, opens it in a SetWord, lets the caller's fill write into it and
 * streams the result to a new file. Exceptions from these steps meet in one catch block that shows
 * the job's message, while a failed working copy has its own message. Opening the result comes
 * after the try block, so a failure there leaves the saved document and the success result alone.
 */
#include "documents/DocumentOutputFiles.h"

#include "core/common/ModFilesOrPrinter.h"
#include "core/common/ModGetSystemPath.h"
#include "core/common/cError.h"
#include "core/shell/AppState.h"
#include "documents/SetWord.h"

#include "platform/CandidateId.h"
#include "platform/Clock.h"
#include "platform/FailureBox.h"
#include "platform/FileWrites.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quendal {

namespace {

const QString TemplateFolder = QStringLiteral("WordMod");
const QString DocumentExtension = QStringLiteral(".docx");

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Copies the template to a new file, saying why when it cannot (QFile::copy names no
// reason for a full disk). The copy takes its name only once whole, and never a name
// some other file took meanwhile.
bool copyTemplate(const QString &from, const QString &to, QString *why)
{
    // why is written without a null test here, so callers must pass a real string, as
    // prepareWorkingCopy does with its local reason.
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *why = source.errorString();
        return false;
    }
    return platform::writeOutputFileAs(
        to,
        [&](QIODevice &out, QString *failure) {
            char chunk[65536];
            for (;;) {
                // read returns the bytes it got, 0 at the end and -1 on an error. A template of
                // 100000 bytes goes over as 65536 and then 34464 bytes, and the next read returns
                // 0.
                const qint64 got = source.read(chunk, sizeof chunk);
                if (got == 0)
                    return true;
                // The sign is tested first so that a negative length never reaches writeAll; the
                // same test picks which device's error is reported.
                if (got < 0 || !platform::writeAll(out, chunk, got)) {
                    *failure = got < 0 ? source.errorString() : out.errorString();
                    return false;
                }
            }
        },
        why);
}

void showWorkingCopyFailure(const QString &why)
{
    platform::showFailureAfter(QStringLiteral("文件操作失败！个人申请登记表表无法打印，请与管理员联系。"), why,
                               QStringLiteral("注意"), platform::Icon::Exclamation, platform::FailureShown::Cause);
}

} // namespace

// completeBaseName drops only the last extension, so a template named a.b.docx has the base name
// a.b.
DocumentOutputFiles::DocumentOutputFiles(const AppState &state, const QString &templateFile)
    : m_templatePath(state.installedFile(TemplateFolder + QLatin1Char('/') + templateFile)),
      m_documentsFolder(GetMyDocumentsPath()), m_baseName(QFileInfo(templateFile).completeBaseName())
{
    // Without a documents folder the path stays empty; joining it anyway would give a path
    // relative to the current directory. prepareWorkingCopy refuses this case first.
    if (!m_documentsFolder.isEmpty())
        m_workingCopy = QDir(m_documentsFolder).filePath(templateFile);
}

bool DocumentOutputFiles::prepareWorkingCopy(QString *why) const
{
    // Records the reason if the caller wants one and returns false, so each refusal below is a
    // single return.
    const auto failed = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (m_documentsFolder.isEmpty())
        return failed(QStringLiteral("系统没有提供“我的文档”文件夹。"));
    // Looked at before the template, so an existing copy still serves when the template is gone.
    if (FileExists(m_workingCopy)) {
        // A pipe or device there would block the reading for good.
        if (!QFileInfo(m_workingCopy).isFile())
            return failed(QStringLiteral("“%1”不是普通文件，无法作为文档模板打开。").arg(shown(m_workingCopy)));
        return true;
    }
    if (!QDir().mkpath(m_documentsFolder))
        return failed(QStringLiteral("无法创建文件夹“%1”。").arg(shown(m_documentsFolder)));
    if (!FileExists(m_templatePath))
        return failed(QStringLiteral("找不到模板文件“%1”。").arg(shown(m_templatePath)));
    QString reason;
    if (!copyTemplate(m_templatePath, m_workingCopy, &reason))
        return failed(QStringLiteral("无法把模板文件“%1”复制为“%2”：%3")
                          .arg(shown(m_templatePath), shown(m_workingCopy), reason));
    return true;
}

bool produceFilledDocument(const AppState &state, const DocumentJob &job, const std::function<QString(SetWord &)> &fill)
{
    const DocumentOutputFiles files(state, job.templateFile);
    QString saved;
    try {
        // The id is cut to 40 characters in messages so that a malformed one of any length cannot
        // fill the box.
        if (!platform::isCandidateId(job.a00))
            throw RunError(ErrInvalidCall, QStringLiteral("候选人编号“%1”不合法。").arg(job.a00.left(40)));
        QString why;
        if (!files.prepareWorkingCopy(&why)) {
            showWorkingCopyFailure(why);
            return false;
        }
        // word lives inside the try block, so it is destroyed before the failure box appears and
        // before the saved document is opened.
        SetWord word;
        word.setTemplateDoc(files.workingCopy());
        if (!word.OpenDoc(true))
            throw RunError(ErrInvalidCall, word.errorString());

        // Anything fill throws skips the save, so a half-filled document is never written.
        QString name = fill(word);
        // A name that leaves nothing usable for a file name is replaced by the id, so the file
        // still shows whose it is.
        if (platform::safeFileNamePart(name).isEmpty())
            name = job.a00;
        // Written whole beside its name first: a cut-short save leaves no document under it.
        saved = platform::writeOutputFile(
            files.documentsFolder(), files.baseName(), name, platform::Clock::now(), DocumentExtension,
            [&](QIODevice &out, QString *failure) {
                if (word.saveTo(out))
                    return true;
                *failure = word.errorString();
                return false;
            },
            &why);
        // An empty path is the sign that saving failed; throwing sends it to the same box as the
        // other failures.
        if (saved.isEmpty())
            throw RunError(ErrInvalidCall, QStringLiteral("文档没有保存：%1").arg(why));
    } catch (const std::exception &e) {
        // A cause the clerk can act on (a full disk, a folder that cannot be written) is said
        // under the message; the library's words stay in the details.
        platform::showFailureAfter(job.errorText, e, job.title, platform::Icon::Information,
                                   QStringLiteral("候选人：%1\n文件：%2").arg(job.a00.left(40), shown(files.workingCopy())),
                                   platform::FailureShown::Cause);
        return false;
    }

    if (!platform::launcher().openFile(saved))
        platform::msgBox(QStringLiteral("文档已保存为“%1”，但无法自动打开，请手动打开。").arg(shown(saved)),
                         platform::Buttons::Ok, platform::Icon::Information, job.title);
    return true;
}

} // namespace quendal
