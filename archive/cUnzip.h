#pragma once
#include "archive/ArchiveError.h"
#include "archive/BundraExport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace bundra {

enum EUZMsgLevel : int { euzAllMessages = 0, euzPartialMessages = 1, euzNoMessages = 2 };

enum EUZOverWriteResponse : int {
    euzDoNotOverwrite = 100,
    euzOverwriteThisFile = 102,
    euzOverwriteAllFiles = 103,
    euzOverwriteNone = 104
};

// Lists a zip archive into a table and extracts all entries, or the selected ones, into
// UnzipFolder.
//
// Entry names are read as UTF-8 when flagged so; a name without the flag is read as UTF-8
// when its entry was made on Unix and the name is valid UTF-8 (as Info-ZIP's zip writes
// them there), and as GBK otherwise (as Windows peers write them).
//
// Extraction stays inside UnzipFolder: without folder names every entry is written under its
// base name; with them, a leading "/" or drive is dropped and a name with a ".." part is
// refused. Links are never created, nothing is written through a link found in the folder,
// and an archive whose entries would unpack to more than kMaxEntries files or kMaxTotalSize
// bytes is refused before anything is written. A file is written beside its target and put
// in place only after its data checked out.
class BUNDRA_EXPORT cUnzip {
public:
    static constexpr qint64 kMaxEntries = 65535;
    static constexpr qint64 kMaxTotalSize = qint64(4) << 30;

    cUnzip();

    // Extract an entry over an existing file only when the entry is newer.
    bool ExtractOnlyNewer() const { return m_extractOnlyNewer; }
    void setExtractOnlyNewer(bool on) { m_extractOnlyNewer = on; }
    bool SpaceToUnderScore() const { return m_spaceToUnderscore; }
    void setSpaceToUnderScore(bool on) { m_spaceToUnderscore = on; }
    // Ask OverwritePrompt before replacing a file; without it (and without OverwriteExisting)
    // existing files are kept.
    bool PromptToOverwrite() const { return m_promptToOverwrite; }
    void setPromptToOverwrite(bool on) { m_promptToOverwrite = on; }
    // euzAllMessages: Progress for every entry and every problem; euzPartialMessages: only
    // problems; euzNoMessages (or more): none. Stored as given.
    EUZMsgLevel MessageLevel() const { return m_messageLevel; }
    void setMessageLevel(EUZMsgLevel level) { m_messageLevel = level; }
    // Unzip only reads every entry through and checks it; nothing is written.
    bool TestZip() const { return m_testZip; }
    void setTestZip(bool on) { m_testZip = on; }
    bool UseFolderNames() const { return m_useFolderNames; }
    void setUseFolderNames(bool on) { m_useFolderNames = on; }
    bool OverwriteExisting() const { return m_overwriteExisting; }
    void setOverwriteExisting(bool on) { m_overwriteExisting = on; }
    // Kept for clients; entries are written byte for byte.
    bool ConvertCRToCRLF() const { return m_convertCrToCrlf; }
    void setConvertCRToCRLF(bool on) { m_convertCrToCrlf = on; }
    // Kept for clients; the selection is taken from the table's own entries, so no name
    // matching happens.
    bool CaseSensitiveFileNames() const { return m_caseSensitive; }
    void setCaseSensitiveFileNames(bool on) { m_caseSensitive = on; }
    // The most bytes Unzip writes for one entry (0: no cap of its own). An entry recorded larger
    // is not extracted, and one whose data runs past the cap is stopped there and not kept.
    qint64 MaxFileSize() const { return m_maxFileSize; }
    void setMaxFileSize(qint64 bytes) { m_maxFileSize = bytes; }

    // The entry table filled by Directory; indexes are 1-based, ArchiveError 9 outside it.
    // Folder entries are not listed; FileDirectory separates folders with "\".
    int FileCount() const { return int(m_entries.size()); }
    QString Filename(int lIndex) const { return entry(lIndex).name; }
    QString FileDirectory(int lIndex) const { return entry(lIndex).folder; }
    qint64 FileSize(int lIndex) const { return entry(lIndex).size; }
    qint64 FilePackedSize(int lIndex) const { return entry(lIndex).packedSize; }
    // The packed size as a percentage of the size.
    int FileCompressionRatio(int lIndex) const { return entry(lIndex).ratio; }
    QDateTime FileDate(int lIndex) const { return entry(lIndex).date; }
    quint32 FileCRC(int lIndex) const { return entry(lIndex).crc; }
    QString FileCompressionMethod(int lIndex) const { return entry(lIndex).method; }
    bool FileEncrypted(int lIndex) const { return entry(lIndex).encrypted; }
    bool FileSelected(int lIndex) const { return entry(lIndex).selected; }
    void setFileSelected(int lIndex, bool selected);

    // Appends the archive's entries to the table (all selected). A name with a folder keeps it in
    // FileDirectory; one that starts at the root has the folder "\". 0 when listed; otherwise
    // 1, the table is unchanged and LastError says why.
    int Directory();
    // Extracts every entry, or, when some but not all table entries are selected, those.
    // True only when every requested entry was extracted (an existing file kept by the
    // overwrite rules counts as done); otherwise LastError says what failed.
    bool Unzip();

    // Created when missing; "\" and "/" both separate folders; blank means the current folder.
    QString UnzipFolder() const { return m_unzipFolder; }
    void setUnzipFolder(const QString &folder) { m_unzipFolder = folder; }
    QString ZipFile() const { return m_zipFile; }
    // Also empties the entry table.
    void setZipFile(const QString &path);

    // The version of the zip library underneath; dDate is left as given.
    void GetVersion(int &lMajor, int &lMinor, int &lRevision, QDateTime &dDate, QString &sExtraInfo) const;

    // Why the last Directory or Unzip failed; empty after a success.
    QString LastError() const { return m_lastError; }

    // Events; each may be left unset. Errors thrown by a handler are ignored.
    std::function<void(const QString &sMsg, bool &bCancel)> Cancel;
    std::function<void(const QString &sFIle, EUZOverWriteResponse &eResponse)> OverwritePrompt;
    std::function<void(QString &sPassword, bool &bCancel)> PasswordRequest;
    std::function<void(int lCount, const QString &sMsg)> Progress;

private:
    struct Entry {
        QString name;
        QString folder;
        qint64 size = 0;
        qint64 packedSize = 0;
        int ratio = 0;
        QString method;
        QDateTime date;
        quint32 crc = 0;
        bool encrypted = false;
        bool selected = true;
        quint64 index = 0;
        QByteArray rawName;
    };
    struct Operation;

    const Entry &entry(int lIndex) const;

    QString m_zipFile;
    QString m_unzipFolder;
    QList<Entry> m_entries;
    QString m_lastError;
    bool m_extractOnlyNewer = false;
    bool m_spaceToUnderscore = false;
    bool m_promptToOverwrite = false;
    EUZMsgLevel m_messageLevel = euzAllMessages;
    bool m_testZip = false;
    bool m_useFolderNames = false;
    bool m_overwriteExisting = false;
    bool m_convertCrToCrlf = false;
    bool m_caseSensitive = false;
    qint64 m_maxFileSize = 0;
};

} // namespace bundra
