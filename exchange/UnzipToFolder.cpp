#include "exchange/UnzipToFolder.h"

#include "archive/Bundra.h"
#include "core/common/ModFilesOrPrinter.h"
#include "core/common/cError.h"
#include "platform/FailureBox.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QHash>

namespace quendal {

namespace {

bool refuse(const QString &text)
{
    // The archive library's words, where the text carries them, go behind the details button.
    const platform::FailureMessage failure = platform::libraryFailureMessage(text);
    platform::MessageRequest box{failure.text, platform::Buttons::Ok, platform::Icon::Exclamation,
                                 QStringLiteral("文件解压")};
    box.details = failure.details;
    platform::msgBox(std::move(box));
    return false;
}

} // namespace

bool UnzipToFolder(const QString &package, const QString &folder)
{
    try {
        if (FolderExists(folder) && !DeleteFolderAll(folder))
            return refuse(QStringLiteral("无法删除文件夹“%1”。").arg(QDir::toNativeSeparators(folder)));
        if (!QDir().mkpath(folder))
            return refuse(QStringLiteral("无法创建文件夹“%1”。").arg(QDir::toNativeSeparators(folder)));

        bundra::cUnzip unzip;
        unzip.setOverwriteExisting(true);
        unzip.setZipFile(package);
        unzip.setUnzipFolder(folder + u'/');
        if (unzip.Directory() != 0)
            return refuse(unzip.LastError());
        QHash<QString, QString> names; // lower-case file name -> the entry that takes it
        for (int i = 1; i <= unzip.FileCount(); ++i) {
            const QString dir = unzip.FileDirectory(i);
            const QString entry = dir.isEmpty() ? unzip.Filename(i) : dir + u'\\' + unzip.Filename(i);
            const QString key = unzip.Filename(i).toLower();
            if (names.contains(key))
                return refuse(QStringLiteral("数据包中的文件“%1”和“%2”解压后同名，不能解压！")
                                  .arg(names.value(key), entry));
            names.insert(key, entry);
        }
        if (!unzip.Unzip())
            return refuse(unzip.LastError());
        return true;
    } catch (const bundra::ArchiveError &e) {
        return refuse(e.text());
    } catch (const std::exception &e) {
        return refuse(errorText(e));
    }
}

} // namespace quendal
