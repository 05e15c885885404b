/*
 * Runs the export as four pages: introduction, candidates, file name and finish. LoadForm() fills
 * the candidate list, nextFrom() lets the clerk leave a page only once its input holds, and
 * finish() hands the ticked ids and the path to PersonDataEmport(). The ticks pass through
 * takeTickedIds() into PersonCollection, which belongs to the base wizard, and the path lives in
 * txtFileDir until finish() copies it to m_filePath. The path is checked on leaving step 2 and not
 * again at the finish.
 */
#include "exchange/frmDataEmport.h"

#include "core/common/ModFilesOrPrinter.h"
#include "core/common/ModGetSystemPath.h"
#include "core/common/ModTreeViewOrListView.h"
#include "core/common/PublicProcess.h"
#include "core/shell/AppState.h"
#include "exchange/DataPackage.h"
#include "platform/CleanText.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendal {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::MessageRequest;
using platform::msgBox;
using platform::showFailure;
namespace db = platform::db;

namespace {

const QString kExtension = QStringLiteral("arj");

DataWizard::Texts exportTexts()
{
    // The four page titles stand in the order of steps 0 to 3, the numbers the constructor and
    // nextFrom() use.
    return {QStringLiteral("数据上报、数据导出"),
            QStringLiteral("数据导出向导"),
            QStringLiteral("导出"),
            {QStringLiteral("简介"), QStringLiteral("选择人员"), QStringLiteral("指定导出人员要保存的文件名"),
             QStringLiteral("数据选择完毕，请导出！")}};
}

} // namespace

frmDataEmport::frmDataEmport(AppState &state, QWidget *parent) : DataWizard(state, exportTexts(), parent)
{
    setObjectName(QStringLiteral("frmDataEmport"));

    addStepText(0, QStringLiteral("请点击下一步，进入人员选择界面。"));
    stepLayout(0)->addStretch(1);

    placeCandidateStep(1);

    addStepText(2, QStringLiteral("请输入或选择要保存的文件名（包括完整的路径）"));
    txtFileDir = new QLineEdit;
    txtFileDir->setObjectName(QStringLiteral("txtFileDir"));
    platform::installTextCleaner(txtFileDir);
    cmdBrowse = new QPushButton(QStringLiteral("浏览(&B)"));
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(txtFileDir, 1);
    pathRow->addWidget(cmdBrowse);
    stepLayout(2)->addLayout(pathRow);
    stepLayout(2)->addStretch(1);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmDataEmport::cmdBrowse_Click);

    addStepText(3, QStringLiteral("数据选择已完毕，请导出数据。"));
    stepLayout(3)->addStretch(1);
}

void frmDataEmport::LoadForm()
{
    // Cleared first so that a second load does not keep an earlier failure. The columns must be
    // set up before the list is filled, as FillCandidateList() passes m_columns on.
    IsLoadError = false;
    try {
        InitCandidateColumns();
        FillCandidateList();
        chkAllPerson_Click();
        ShowStep(0);
        CenterForm(this, true);
    } catch (const std::exception &e) {
        IsLoadError = true;
        showFailure(e, windowTitle());
    }
}

void frmDataEmport::FillCandidateList()
{
    // A failure is reported here and goes no further, so LoadForm() carries on and IsLoadError
    // stays false.
    try {
        QVariantList params;
        QString where;
        // No ids in PersonCollection means no condition, so every candidate is listed. Otherwise
        // bindInList() adds the ids to params, which has to happen before the cursor takes them.
        if (!PersonCollection.isEmpty())
            where = QStringLiteral(" where A01.A00 in ") + db::bindInList(PersonCollection, params);
        // Left joins keep a candidate whose A0102 or A0115A has no entry in its code table; the
        // caption then comes back null.
        db::Cursor rows(
            m_state.DbConn(),
            QStringLiteral("select A01.A0199,A01.A00,A01.A0101,A01.A0115,A01.A0104,GB2261_A0102.DmCpt as A0102,"
                           "KDTB76_A0115A.DmCod as dmCod,KDTB76_A0115A.DmCpt as A0115A from (A01"
                           " left join GB2261 as GB2261_A0102 on A01.A0102 = GB2261_A0102.DmCod)"
                           " left join KDTB76 as KDTB76_A0115A on A01.A0115A = KDTB76_A0115A.DmCod") +
                where + QStringLiteral(" order by A01.A0199"),
            params);
        clsFillDataToListView::FillLstvData(rows, lvPerson, m_columns, QStringLiteral("A00"));
    } catch (const std::exception &e) {
        showFailure(e, windowTitle());
    }
}

void frmDataEmport::nextFrom(int step)
{
    if (step == 1) {
        if (!takeTickedIds())
            return;
        if (PersonCollection.isEmpty())
            msgBox(QStringLiteral("请选择要导出的人员"), Buttons::Ok, Icon::Information, QStringLiteral("选择人员"));
        // Only an empty box gets a suggestion, so going back to tick other candidates does not
        // overwrite a path the clerk has typed.
        if (txtFileDir->text().trimmed().isEmpty())
            SuggestPackagePath();
        if (!PersonCollection.isEmpty())
            ShowStep(2);
    } else if (step == 2) {
        if (CheckPackagePath())
            ShowStep(3);
    }
}

void frmDataEmport::SuggestPackagePath()
{
    try {
        QString name = m_state.UserUnitName;
        if (name.isEmpty())
            name = m_state.RunMode == RunMode::NominatingUnit ? QStringLiteral("推选单位名称")
                                                              : QStringLiteral("自荐人姓名");
        // No floppy drive to offer here: the documents folder, else the home folder.
        QString folder = GetMyDocumentsPath();
        if (!FolderExists(folder))
            folder = QDir::homePath();
        txtFileDir->setText(QDir(folder).filePath(name + u'.' + kExtension));
    } catch (const std::exception &e) {
        showFailure(e, QStringLiteral("初始化导出文件要保存的路径"));
    }
}

void frmDataEmport::cmdBrowse_Click()
{
    try {
        QString folder, name, extension;
        // A path that does not split is no obstacle here: an empty name falls back to the unit's,
        // and a folder that does not exist is not passed to the dialog.
        SplitFilePath(txtFileDir->text().trimmed(), folder, name, extension);
        if (name.isEmpty())
            name = m_state.UserUnitName.isEmpty() ? QStringLiteral("推荐单位") : m_state.UserUnitName;
        const QString chosen = platform::askSaveFile(QStringLiteral("保存"), FolderExists(folder) ? folder : QString(),
                                                     QStringLiteral("推荐单位(*.") + kExtension + u')', name);
        if (chosen.isEmpty())
            return;
        if (FileExists(chosen) && msgBox(QStringLiteral("是否覆盖现有文件"), Buttons::YesNo, Icon::Question,
                                         QStringLiteral("提示")) == Answer::Yes)
            QFile::remove(chosen);
        txtFileDir->setText(chosen);
    } catch (const std::exception &e) {
        showFailure(e, QStringLiteral("选择保存的文件名称"));
    }
}

bool frmDataEmport::refusePath(const QString &message, bool clear)
{
    // The result is false in every case, so CheckPackagePath() can tell the reason and fail in one
    // statement. Clearing the box also lets nextFrom() suggest a path again when the clerk passes
    // step 1.
    msgBox(message, Buttons::Ok, Icon::Information, windowTitle());
    if (clear)
        txtFileDir->clear();
    cmdBrowse->setFocus();
    return false;
}

bool frmDataEmport::CheckPackagePath()
{
    const QString path = txtFileDir->text().trimmed();
    if (path.isEmpty())
        return refusePath(QStringLiteral("请指定导出的文件需存放的地方！"), false);
    // Splitting comes before the other checks because they work on its parts. A path that does not
    // split stays in the box to be corrected; a wrong folder, name or extension clears it.
    QString folder, name, extension;
    if (!SplitFilePath(path, folder, name, extension))
        return refusePath(QStringLiteral("指定导出的文件名或路径不合法！"), false);
    if (folder.isEmpty() || !FolderExists(folder))
        return refusePath(QStringLiteral("请指定一个存在的文件夹!"), true);
    if (!IsValidFileName(name))
        return refusePath(QStringLiteral("请输入合法的文件名!"), true);
    if (extension.compare(kExtension, Qt::CaseInsensitive) != 0)
        return refusePath(QStringLiteral("请输入合法的文件扩展名！"), true);
    return true;
}

void frmDataEmport::finish()
{
    // The ticks are taken again, as the clerk can go back and change them after step 1.
    if (!takeTickedIds())
        return;
    // Set before the writing starts, so FilePath() also gives the path of an export that failed.
    m_filePath = txtFileDir->text().trimmed();
    if (!PersonDataEmport(m_state, m_filePath, PersonCollection))
        return; // the writer has said why; the user may go back and change the path
    // The clerk has to find the package to send it on: its full path is in the details.
    MessageRequest done{QStringLiteral("信息导出成功！"), Buttons::Ok, Icon::Information, QStringLiteral("数据导出")};
    done.details = QDir::toNativeSeparators(QFileInfo(m_filePath).absoluteFilePath());
    msgBox(std::move(done));
    close();
}

} // namespace quendal
