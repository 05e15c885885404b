#pragma once
// The word-processor wrapper the document outputs fill their templates through: it opens
// a .docx, writes texts, a picture and table rows at bookmarks, and saves the filled
// document to a new file. The template itself is only read.
//
// A bookmark the document lacks is no error: the operation does nothing. Any other
// failure of a bookmark operation (no document open, a bookmark that spans table cells)
// throws RunError with the reason, for the output's own error report.

#include "formats/docx/WordDocument.h"
#include "platform/Db.h"

#include <QIODevice>
#include <QString>
#include <memory>

namespace quendal {

class SetWord {
public:
    // The document OpenDoc opens.
    QString TemplateDoc() const { return m_templateDoc; }
    void setTemplateDoc(const QString &path) { m_templateDoc = path; }
    // The file SavetoDoc writes.
    QString newdoc() const { return m_newdoc; }
    void setNewdoc(const QString &path) { m_newdoc = path; }

    // Opens TemplateDoc. The document is shown only once it is saved, by the caller, so
    // visible changes nothing here. False, with errorString(), when there is no template
    // or it cannot be read as a document; what was open before stays open.
    bool OpenDoc(bool visible);

    // Puts the text into the bookmark. False, and nothing done, when it is missing.
    bool ReplaceBookmark(const QString &name, const QString &text);
    // Puts the picture in the file at the bookmark, in place of its content. False, and
    // nothing done, when the bookmark or the file is missing, or the file is no JPEG or
    // PNG picture that can be read.
    bool ReplaceBookmarkWithPic(const QString &name, const QString &picturePath);
    // Writes the records from the current one to the last into the table whose cell holds
    // the bookmark: record i into row i from the bookmark's, one field per cell through
    // GetFieldStr mode 0, in the record set's column order; templateRows rows are the
    // table's own, every further record gets a row of its own. Rows are found by number,
    // so reposition changes nothing. The record set is left after its last record.
    // False, and nothing done, when the bookmark is missing.
    bool InsertDataToTable(const QString &name, platform::db::RowSet &records, int templateRows, bool reposition);

    // Saves the document to newdoc, written beside it and renamed. False, with
    // errorString(), when newdoc is empty, no document is open or the file cannot be
    // written; a file already there then stays as it was.
    bool SavetoDoc();
    // Writes the document to an open device. False, with errorString(), when no document
    // is open or the device takes it not whole.
    bool saveTo(QIODevice &device);

    QString errorString() const { return m_errorString; }
    // The open document, for reading it back.
    const docx::WordDocument &document() const { return *m_document; }

private:
    bool fail(const QString &text);
    // Throws when no document is open; false when it has no such bookmark.
    bool canWrite(const QString &name) const;
    // Throws with the document's reason.
    [[noreturn]] void raise() const;

    QString m_templateDoc;
    QString m_newdoc;
    std::unique_ptr<docx::WordDocument> m_document = std::make_unique<docx::WordDocument>();
    QString m_errorString;
};

} // namespace quendal
