#pragma once
#include "archive/ArchiveError.h"
#include "archive/BundraExport.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace bundra {

namespace detail {
class DeflateQueue;
}

enum EZPMsgLevel : int { ezpAllMessages = 0, ezpPartialMessages = 1, ezpNoMessages = 2 };

// Packs files into a zip archive, or deletes entries from one.
//
// FileSpec entries are a file, a folder, or a pattern with "*" and "?" in its last part
// ("*.*" takes every file); "\" and "/" both separate folders. Relative entries are
// taken from BasePath (or the current folder when BasePath is blank).
//
// File names on disk are read as UTF-8, else as GBK (as left by tools that unpacked a GBK
// archive), and the files are opened by their own bytes; a file to be stored under a name
// that neither reads makes Zip fail naming it. Entries are written as a Windows peer writes
// them: made on MS-DOS, names in GBK without the UTF-8 flag; a name GBK cannot hold is
// stored as flagged UTF-8.
//
// JPEG files (".jpg", ".jpeg") are stored as they are, every other file is deflated, several
// at a time on worker threads (QThread::idealThreadCount()), each entry as libzip deflates it.
//
// Zip and Delete build the new archive in a temporary file beside ZipFile and put it in
// place only when it is complete; on any failure ZipFile is left as it was and ArchiveError
// is thrown with a message for the user.
class BUNDRA_EXPORT cZip {
public:
    cZip();

    QString ZipFile() const { return m_zipFile; }
    void setZipFile(const QString &path) { m_zipFile = path; }
    QString BasePath() const { return m_basePath; }
    void setBasePath(const QString &path) { m_basePath = path; }

    // Encryption (traditional PKWARE, which old peers read); the password is asked through
    // PasswordRequest once per operation. The read side keeps its historical spelling.
    bool Encrpyt() const { return m_encrypt; }
    void setEncrypt(bool on) { m_encrypt = on; }

    // Without it, hidden (dot) files are left out of patterns and recursion.
    bool IncludeSystemAndHiddenFiles() const { return m_includeHidden; }
    void setIncludeSystemAndHiddenFiles(bool on) { m_includeHidden = on; }
    // Kept for clients; volumes have no labels here.
    bool StoreVolumeLabel() const { return m_storeVolumeLabel; }
    void setStoreVolumeLabel(bool on) { m_storeVolumeLabel = on; }
    // Folder entries of their own (only where folder names are stored).
    bool StoreDirectories() const { return !m_noDirectoryEntries; }
    void setStoreDirectories(bool on) { m_noDirectoryEntries = !on; }
    bool StoreFolderNames() const { return !m_junkFolderNames; }
    void setStoreFolderNames(bool on) { m_junkFolderNames = !on; }
    bool RecurseSubDirs() const { return m_recurse != 0; }
    void setRecurseSubDirs(bool on) { m_recurse = on ? 2 : 0; }
    // Replace an existing entry only by a newer file; new files are added.
    bool UpdateOnlyIfNewer() const { return m_update; }
    void setUpdateOnlyIfNewer(bool on) { m_update = on; }
    // Replace existing entries only, and only by newer files; nothing new is added.
    bool FreshenFiles() const { return m_freshen; }
    void setFreshenFiles(bool on) { m_freshen = on; }
    // ezpNoMessages: Progress once per entry; ezpAllMessages: also while the archive is
    // written; ezpPartialMessages: no Progress. Other values change nothing.
    EZPMsgLevel MessageLevel() const;
    void setMessageLevel(EZPMsgLevel level);
    // Kept for clients; files are stored byte for byte.
    bool ConvertCRLFToLF() const { return m_crlfToLf; }
    void setConvertCRLFToLF(bool on) { m_crlfToLf = on; }
    bool ConvertLFToCRLF() const { return m_lfToCrlf; }
    void setConvertLFToCRLF(bool on) { m_lfToCrlf = on; }

    void ClearFileSpecs() { m_specs.clear(); }
    int AddFileSpec(const QString &sSpec);
    int FileSpecCount() const { return int(m_specs.size()); }
    QString FileSpec(int nIndex) const; // 1-based; ArchiveError 9 outside the list

    // False: the archive holds exactly the files found now. True: its present entries are
    // kept and files of the same name replace them (UpdateOnlyIfNewer and FreshenFiles
    // also keep them). Where another tool stored a name twice, the file replaces every copy
    // and the name is left once; Delete likewise removes every copy.
    bool AllowAppend() const { return m_append; }
    void setAllowAppend(bool on) { m_append = on; }

    // Files other than JPEGs are deflated on worker threads before the archive is written, and
    // held in memory until it is: about the deflated size of the files zipped.
    void Zip();
    // Starts deflating the file now, on a worker thread, for a caller that writes its files one
    // after another and zips them at the end: the next Zip() copies what was deflated instead of
    // deflating the file again, and forgets what it did not take. A file changed since, or one
    // that could not be read, is deflated by Zip() as any other (and fails it as any other).
    // Encrypted archives deflate every file themselves. What is deflated is held in memory
    // until the archive is written: about the deflated size of the files.
    void DeflateAhead(const QString &path);
    // Removes the entries the FileSpec list names (patterns allowed) from ZipFile. When none
    // matches, ZipFile is left untouched and that is no error.
    void Delete();

    // Events; each may be left unset. Errors thrown by a handler are ignored.
    std::function<void(const QString &sMsg, bool &bCancel)> Cancel;
    std::function<void(QString &sPassword, bool &bCancel)> PasswordRequest;
    std::function<void(int lCount, const QString &sMsg)> Progress;

private:
    struct Operation;
    void run(bool deleting);

    QString m_zipFile;
    QString m_basePath;
    QStringList m_specs;
    bool m_encrypt = false;
    bool m_includeHidden = false;
    bool m_storeVolumeLabel = false;
    bool m_noDirectoryEntries = true;
    bool m_junkFolderNames = true;
    int m_recurse = 0;
    bool m_update = false;
    bool m_freshen = false;
    bool m_verbose = false;
    bool m_quiet = false;
    bool m_crlfToLf = false;
    bool m_lfToCrlf = false;
    bool m_append = false;
    std::shared_ptr<detail::DeflateQueue> m_deflateAhead;
};

} // namespace bundra
