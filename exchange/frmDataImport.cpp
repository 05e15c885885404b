/*
 * Takes a received package through four pages into the database. Leaving the file page unpacks the
 * package into a working folder, runs four checks on it and fills the candidate list; the unit
 * chosen on the next page then becomes the level code under which finish() merges the ticked
 * candidates. The folder m_filePath is shared by unpacking, targetLevelCode() and MergePackage(),
 * so it must survive until the merge returns. m_loadedPackage names a package that passed the
 * checks and lets the file page be left again without unpacking. Once the merge is in, the finish
 * is locked and the folder removed.
 */
#include "exchange/frmDataImport.h"

#include "core/common/ModComboBox.h"
#include "core/common/ModFilesOrPrinter.h"
#include "core/common/ModGetSystemPath.h"
#include "core/common/PublicProcess.h"
#include "core/common/SubWindowActivation.h"
#include "core/common/UnitCodes.h"
#include "core/shell/AppState.h"
#include "core/shell/FrmMain.h"
#include "core/shell/ProgramFiles.h"
#include "exchange/InfoCaptions.h"
#include "exchange/PackageColumns.h"
#include "exchange/PackageFolder.h"
#include "exchange/PackageMerge.h"
#include "exchange/PackagePersonList.h"
#include "exchange/UnzipToFolder.h"
#include "formats/rowset/RowsetReader.h"
#include "platform/BusyCursor.h"
#include "platform/CleanText.h"
#include "platform/Db.h"
#include "platform/FailureBox.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quendal {

using platform::Buttons;
using platform::Icon;
using platform::msgBox;
using platform::showFailure;
namespace db = platform::db;

namespace {

const QString kImportTitle = QStringLiteral("数据导入");
const QString kExtension = QStringLiteral(".arj");
// Two level-code groups of the sender: how long a code may be before a target makes it too long.
constexpr int kMaxSenderAndTarget = 18;

DataWizard::Texts importTexts()
{
    return {QStringLiteral("数据接收、数据导入"),
            QStringLiteral("数据导入向导"),
            QStringLiteral("导入"),
            {QStringLiteral("简介"), QStringLiteral("指定要导入信息所在的路径和文件名"), QStringLiteral("选择人员"),
             QStringLiteral("完成！")}};
}

void tellImport(const QString &text) { msgBox(text, Buttons::Ok, Icon::Information, kImportTitle); }

void tellImport(const PackageRefusal &refusal)
{
    platform::MessageRequest box{refusal.text, Buttons::Ok, Icon::Information, kImportTitle};
    box.details = refusal.details;
    msgBox(std::move(box));
}

// The caption of a unit drop-down entry "DmLevCod|DmCpt".
QString entryCaption(const QString &entry) { return entry.mid(entry.indexOf(u'|') + 1).trimmed(); }

} // namespace

frmDataImport::frmDataImport(AppState &state, QWidget *parent) : DataWizard(state, importTexts(), parent)
{
    setObjectName(QStringLiteral("frmDataImport"));
    // Only the workspace's activation of this window counts: a message box or a
    // dialog closing over it must not make the package be unpacked again.
    new SubWindowActivation(this, [this] { Form_Activate(); });

    addStepText(0, QStringLiteral("请点击下一步，进入文件目录选择界面。"), QStringLiteral("lblStep_0"));
    stepLayout(0)->addStretch(1);

    addStepText(1, QStringLiteral("请输入要导入的文件名（包括完整的路径）"), QStringLiteral("lblDataDesc_2"));
    txtFileDir = new QLineEdit;
    txtFileDir->setObjectName(QStringLiteral("txtFileDir"));
    platform::installTextCleaner(txtFileDir);
    cmdBrowse = new QPushButton(QStringLiteral("浏览(&B)..."));
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(txtFileDir, 1);
    pathRow->addWidget(cmdBrowse);
    stepLayout(1)->addLayout(pathRow);
    stepLayout(1)->addStretch(1);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmDataImport::cmdBrowse_Click);

    auto *unitRow = new QHBoxLayout;
    auto *unitLabel = new QLabel(QStringLiteral("推荐单位："));
    unitLabel->setObjectName(QStringLiteral("lblDataDesc_0"));
    cmbUnitGK = new QComboBox;
    cmbUnitGK->setObjectName(QStringLiteral("cmbUnitGK"));
    cmbUnitGK->setEditable(true);
    // With NoInsert, a unit name typed and confirmed with Enter is not added to the list, so the
    // list keeps just the entries FillUnitCombo() put there.
    cmbUnitGK->setInsertPolicy(QComboBox::NoInsert);
    platform::installTextCleaner(cmbUnitGK);
    unitRow->addWidget(unitLabel);
    unitRow->addWidget(cmbUnitGK, 1);
    stepLayout(2)->addLayout(unitRow);
    placeCandidateStep(2);
    lblSta->setText(QStringLiteral("被选中的人数："));

    addStepText(3, QStringLiteral("数据选择已完毕，请导入。"), QStringLiteral("lblStep_3"));
    stepLayout(3)->addStretch(1);
}

// Covers a window destroyed without being closed. After closeEvent() the second call does no harm,
// as the folder is removed only if it is still there.
frmDataImport::~frmDataImport() { discardPackage(); }

void frmDataImport::closeEvent(QCloseEvent *event)
{
    discardPackage();
    DataWizard::closeEvent(event);
}

void frmDataImport::discardPackage()
{
    // Forgetting the path goes with losing the folder: a path kept here would let
    // nextFromFileStep() show step 2 for a package that is no longer unpacked.
    m_loadedPackage.clear();
    // Best effort: what cannot be removed now goes at the program's next start.
    if (!m_filePath.isEmpty() && FolderExists(m_filePath))
        DeleteFolderAll(m_filePath);
}

void frmDataImport::LoadForm()
{
    IsLoadError = false;
    try {
        InitCandidateColumns();
        FillUnitCombo(m_state.DbConn(), cmbUnitGK);
        ShowStep(0);
        CenterForm(this, true);
    } catch (const std::exception &e) {
        IsLoadError = true;
        showFailure(e, windowTitle());
    }
}

// Only the path is forgotten; the folder and the list stay. Leaving the file page then unpacks the
// package again, while finish() from a later page still works on the folder.
void frmDataImport::Form_Activate() { m_loadedPackage.clear(); }

void frmDataImport::cmdBrowse_Click()
{
    try {
        QString folder = GetMyDocumentsPath();
        if (!FolderExists(folder))
            folder = QDir::homePath();
        const QString chosen = platform::askOpenFile(QStringLiteral("打开"), FolderExists(folder) ? folder : QString(),
                                                     QStringLiteral("归口单位(*") + kExtension + u')');
        if (!chosen.isEmpty())
            txtFileDir->setText(chosen);
    } catch (const std::exception &e) {
        showFailure(e, QStringLiteral("选择保存的文件名称"));
    }
}

void frmDataImport::nextFrom(int step)
{
    // Step 1 has its own method; a call for another step is treated as the candidate page, which
    // checks the unit first and then the ticks.
    if (step == 1) {
        nextFromFileStep();
        return;
    }
    if (cmbUnitGK->currentText().trimmed().isEmpty()) {
        msgBox(QStringLiteral("请选择导入人员的推荐单位！"), Buttons::Ok, Icon::Information, windowTitle());
        if (cmbUnitGK->isEnabled())
            cmbUnitGK->setFocus();
        return;
    }
    if (!takeTickedIds())
        return;
    if (PersonCollection.isEmpty()) {
        msgBox(QStringLiteral("请选择要导入的人员"), Buttons::Ok, Icon::Information, QStringLiteral("选择人员"));
        return;
    }
    ShowStep(3);
}

bool frmDataImport::refusePath(const QString &message, bool clear)
{
    msgBox(message, Buttons::Ok, Icon::Information, windowTitle());
    if (clear)
        txtFileDir->clear();
    cmdBrowse->setFocus();
    return false;
}

void frmDataImport::nextFromFileStep()
{
    const QString typed = txtFileDir->text();
    const QString path = typed.trimmed();
    if (path.isEmpty()) {
        tellImport(QStringLiteral("请选择上报文件所在的路径和文件名！"));
        return;
    }
    if (!m_loadedPackage.isEmpty() && path == m_loadedPackage) {
        ShowStep(2); // unpacked and checked already: the list, its ticks and the unit stay
        return;
    }
    QString folder, name, extension;
    if (!SplitFilePath(path, folder, name, extension)) {
        refusePath(QStringLiteral("指定导入的文件名或路径不合法或不存在！"), false);
        return;
    }
    if (!IsValidFileName(name)) {
        refusePath(QStringLiteral("请输入合法的文件名!"), true);
        return;
    }
    if (!FileExists(typed)) {
        refusePath(QStringLiteral("请指定一个存在的文件名!"), true);
        return;
    }
    if ((u'.' + extension).compare(kExtension, Qt::CaseInsensitive) != 0) {
        refusePath(QStringLiteral("请输入合法的文件扩展名！"), true);
        return;
    }

    // Set before unpacking, so that discardPackage() can also remove what a failed unpacking left
    // behind.
    m_filePath = QDir(m_state.ProgramDir).filePath(files::ImportWork);
    m_packageName = QFileInfo(path).fileName();
    bool unpacked = false;
    {
        const platform::BusyCursor busy;
        unpacked = UnzipToFolder(m_state.DbConn(), path, m_filePath);
    }
    if (!unpacked) {
        discardPackage();
        return;
    }
    const PackageFolder package(m_filePath, m_packageName);
    // The checks run left to right and stop at the first that fails, which has told the clerk why.
    // readSender() has to pass before targetLevelCode() can use m_senderLevCod.
    if (!checkVersion(package) || !fillPersonList(package) || !readSender(package) || !checkPackageDepth(package)) {
        discardPackage();
        return;
    }
    chkAllPerson_Click();
    // Set last, so a package that failed a check is not taken for a loaded one.
    m_loadedPackage = path;
    ShowStep(2);
}

bool frmDataImport::checkVersion(const PackageFolder &package)
{
    rowset::RowsetReader reader;
    PackageRefusal error;
    // Starts as a mismatch: an unreadable file, one without rows and another VerValue all end in
    // the same message, after the reading error if there was one.
    bool matches = false;
    if (package.readRowset(QStringLiteral("Version.xml"), reader, &error)) {
        reader.moveFirst();
        matches = !reader.eof() && reader.value(QStringLiteral("VerValue")).toString() == QLatin1String("08");
    } else {
        tellImport(error);
    }
    if (!matches)
        msgBox(QStringLiteral("您所选择的上报文件和本程序的版本不对应,请核实版本信息！"), Buttons::Ok,
               Icon::Information, QStringLiteral("注意"));
    return matches;
}

bool frmDataImport::fillPersonList(const PackageFolder &package)
{
    // A candidate's value is named by the captions the clerk knows; without them, by the column's name.
    InfoCaptions captions;
    try {
        captions = InfoCaptions::load(m_state.DbConn());
    } catch (const db::DbError &) {}
    // The lengths the merge holds the candidates' fields to; without the field table, the list's own.
    PackageColumns candidateKinds;
    try {
        candidateKinds = PackageColumns::forSet(m_state.DbConn(), QStringLiteral("A01"));
    } catch (const db::DbError &) {}
    // The rows are read into rs first and reach the list only when reading succeeds, so a refused
    // package leaves the list as it was.
    db::RowSet rs;
    PackageRefusal error;
    if (!ReadPackagePersonList(package, captions, candidateKinds, rs, &error)) {
        tellImport(error);
        return false;
    }
    clsFillDataToListView::FillLstvData(rs, lvPerson, m_columns, QStringLiteral("A00"));
    return true;
}

bool frmDataImport::readSender(const PackageFolder &package)
{
    rowset::RowsetReader reader;
    PackageRefusal error;
    if (!package.readRowset(QStringLiteral("UnitCod.xml"), reader, &error)) {
        tellImport(error);
        return false;
    }
    reader.moveFirst();
    m_senderLevCod = reader.value(QStringLiteral("DmLevCod")).toString().trimmed();
    m_senderUnitName = reader.value(QStringLiteral("DmCpt")).toString().trimmed();
    // A code of full length, 15 by the message, is refused here; a shorter one, say 12, goes on to
    // the length check in targetLevelCode().
    if (m_senderLevCod.size() >= kUnitCodeLength) {
        msgBox(QStringLiteral("本系统的推选单位编码设置为5级15位。") + QStringLiteral("\n\r") +
                   QStringLiteral("下级报送单位的编码不能大于或等于15位！该上报数据不能导入！"),
               Buttons::Ok, Icon::Information, windowTitle());
        return false;
    }
    // This text is what targetLevelCode() looks up later: left unchanged, it picks a listed unit
    // with that caption, or leads to a new unit code when none has it.
    cmbUnitGK->setEditText(m_senderUnitName.isEmpty() ? m_state.UserUnitName : m_senderUnitName);
    return true;
}

bool frmDataImport::checkPackageDepth(const PackageFolder &package)
{
    rowset::RowsetReader reader;
    PackageRefusal error;
    if (!package.readRowset(QStringLiteral("KDTB76.xml"), reader, &error)) {
        tellImport(error);
        return false;
    }
    // A package without units has no depth to check, and last() must not be called on an empty
    // list.
    if (reader.recordCount() == 0)
        return true;
    // The rows come shallow to deep: the last one is the deepest unit.
    const QVector<QVariant> &last = reader.rows().last();
    const QString levCod = last.value(reader.indexOf(QStringLiteral("DmlevCod"))).toString().trimmed();
    // With the message's limit of 15, a deepest code of 12 passes and one of 15 does not. This
    // looks at the package alone; targetLevelCode() later adds the target's length.
    if (levCod.size() < kUnitCodeLength)
        return true;
    msgBox(QStringLiteral("系统允许的推选单位编码最高为5级15位。") + QStringLiteral("\n\r") +
               QStringLiteral("该上报数据包中含有5级15位的单位信息，数据不能导入！"),
           Buttons::Ok, Icon::Information, windowTitle());
    return false;
}

// Turns the box's text into a level code: an existing unit's when the text matches an entry, else
// a new one from GetNewUnitCode(). An empty result makes finish() stop before the merge.
QString frmDataImport::targetLevelCode()
{
    const QString text = cmbUnitGK->currentText().trimmed();
    // An entry picked from the list puts its whole text into the box: that
    // entry's unit is meant. Otherwise the text names a unit by its caption.
    int entry = -1;
    // The current index can stay on an earlier pick after the text is edited, so it counts only if
    // its text still matches. Checking it first picks the right one of two entries with equal
    // text.
    const int current = cmbUnitGK->currentIndex();
    if (current >= 0 && cmbUnitGK->itemText(current).trimmed() == text)
        entry = current;
    for (int i = 0; i < cmbUnitGK->count() && entry < 0; ++i)
        if (cmbUnitGK->itemText(i).trimmed() == text)
            entry = i;
    // Last comes the caption alone, ignoring case: "alpha" finds "003|Alpha". With equal captions
    // the first entry in the list wins.
    for (int i = 0; i < cmbUnitGK->count() && entry < 0; ++i)
        if (entryCaption(cmbUnitGK->itemText(i)).compare(text, Qt::CaseInsensitive) == 0)
            entry = i;

    const auto tooLong = [] {
        tellImport(QStringLiteral("要导入的数据编码超出系统规定的长度，不能导入！"));
        return QString();
    };
    QString target;
    if (entry >= 0) {
        target = unitEntryCode(cmbUnitGK->itemText(entry));
        // Checked only for an existing unit. A sender code of 3 with a target of 15 makes 18 and
        // passes; 6 with 15 makes 21 and is refused.
        if (m_senderLevCod.size() + target.size() > kMaxSenderAndTarget)
            return tooLong();
    } else {
        try {
            target = GetNewUnitCode(m_state.DbConn(), m_state.UserUnitCode);
        } catch (const std::exception &e) {
            platform::showWriteFailure({QStringLiteral("没有为报送单位取得单位代码，人员信息没有导入"), true}, e,
                                       kImportTitle, Icon::Exclamation);
            return QString();
        }
    }
    if (target.isEmpty())
        return QString();
    // The package's deepest unit lands below the target without its own first group.
    const int longest = LongestPackageLevelCode(m_filePath);
    // A length of 0 skips the check. With groups of 3 and a limit of 15, a target of 6 takes a
    // longest code of 12 (6 + 12 - 3 = 15) but not one of 15 (18).
    if (longest > 0 && target.size() + longest - kUnitGroupLength > kUnitCodeLength)
        return tooLong();
    return target;
}

void frmDataImport::finish()
{
    if (!takeTickedIds())
        return;
    const QString target = targetLevelCode();
    if (target.isEmpty())
        return;
    // The merge shows the hourglass itself, but not over its question.
    const MergeOutcome outcome = MergePackage(m_state, m_filePath, PersonCollection, target, m_packageName);
    if (outcome == MergeOutcome::Declined)
        return; // nothing changed: the clerk may pick another unit
    if (outcome == MergeOutcome::Refused) {
        // The package is gone with its folder: it has to be chosen and checked again.
        discardPackage();
        // discardPackage() has emptied m_loadedPackage, so going on from step 1 unpacks even the
        // same path anew.
        returnToStep(1);
        return;
    }
    // The package is in: merging it again would add its units a second time.
    lockFinish();
    // The merge stands although its photos failed: the folder goes, the window stays open with its
    // finish locked, and no success message is shown.
    if (outcome == MergeOutcome::PhotosFailed) {
        discardPackage();
        return;
    }
    // When the folder cannot be removed the window stays open; closing it tries the removal again
    // through closeEvent().
    if (!DeleteFolderAll(m_filePath)) {
        tellImport(QStringLiteral("在删除临时文件的过程中出错！"));
        return;
    }
    tellImport(QStringLiteral("信息导入成功！"));
    if (m_state.MainForm)
        m_state.MainForm->PersonDataEdit();
    close();
}

} // namespace quendal
