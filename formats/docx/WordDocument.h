#pragma once
// A word-processing document (.docx) as the document outputs fill it: bookmarks found
// without regard to letter case, their text set, a picture put at one, and a table filled
// row by row from a bookmark's cell; and the same read back. Only the main document, its
// relationships, the content-type list and new picture parts change: every other part is
// written back byte for byte.
//
// A document from outside is untrusted: it is read within the package's limits, and XML
// with a document type declaration is refused (see ooxml::Package).
//
// Operations report failure by returning false with errorString() saying why; a failed
// operation changes nothing. A bookmark that is missing is no failure of the document,
// but the operation on it does nothing and returns false: callers that treat it as no
// error ask hasBookmark() first.

#include "formats/ooxml/Package.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QIODevice;

namespace docx {

namespace detail {
struct BookmarkRange;
} // namespace detail

// A picture shown inline in the document.
struct Picture {
    QString part;        // the part that holds its bytes ("word/media/image1.png")
    QByteArray data;     // the bytes of that part
    qint64 widthEmu = 0; // the size it is shown in, 914400 to the inch
    qint64 heightEmu = 0;
    quint32 drawingId = 0; // wp:docPr id
};

class WordDocument {
public:
    WordDocument();
    ~WordDocument();
    WordDocument(const WordDocument &) = delete;
    WordDocument &operator=(const WordDocument &) = delete;

    // The caps on a document read from outside; the package's defaults unless set.
    void setLimits(const ooxml::PackageLimits &limits) { m_limits = limits; }

    // Reads a whole document. On failure (a damaged package, no main document) the
    // document keeps what it held before.
    bool open(QIODevice *device);
    bool open(const QByteArray &bytes);
    // The same for a file; a path that is no regular file (a pipe, a device) is refused
    // unread.
    bool openFile(const QString &path);
    bool isOpen() const;

    // Writes the document; saveToFile writes beside path and renames, so a failed save
    // leaves no half-written file and an earlier file as it was.
    bool save(QIODevice *device);
    bool saveToFile(const QString &path);

    QString errorString() const { return m_errorString; }

    // The package as it would be saved now.
    const ooxml::Package &package() const;

    bool hasBookmark(const QString &name) const;
    QStringList bookmarkNames() const;

    // Replaces the bookmark's content (or inserts at a collapsed bookmark) by text, in the
    // formatting of the first run replaced, or of the run before the bookmark. A CR LF
    // pair, a lone CR or a lone LF becomes a line break, TAB a tab; characters XML does
    // not allow are dropped. The bookmark then encloses the text. Fails when the
    // bookmark's ends stand in different cells.
    bool setBookmarkText(const QString &name, const QString &text);

    // Replaces the bookmark's content by a JPEG or PNG picture shown inline, as wide as
    // the cell that holds the bookmark (and no higher than a set row height), aspect
    // ratio kept; outside a table at its own size, no wider than the page's text. The
    // bytes go unchanged into a new part. Fails, changing nothing, for other bytes.
    bool setBookmarkPicture(const QString &name, const QByteArray &image);
    // Whether setBookmarkPicture takes these bytes as a picture.
    static bool isPicture(const QByteArray &image);

    // Fills the table whose cell holds the bookmark: record i goes to the i-th row from the
    // bookmark's, its values to that row's cells from the bookmark's on (values beyond the
    // row's last cell are left out). The templateRows rows from the bookmark's (at least
    // one) are the table's own; each further record gets a copy of the row written last,
    // inserted after it, with its formatting but without text or bookmarks. Rows the
    // records do not reach stay as they are. Fails when the bookmark is in no cell or
    // spans cells.
    bool fillTable(const QString &name, const QList<QStringList> &records, int templateRows);

    // Reading back. Paragraph texts show a tab as TAB and a line break as LF.
    QStringList paragraphs() const;
    // Every paragraph of the body, tables included, joined by LF.
    QString text() const;
    // The text between the bookmark's ends, paragraphs joined by LF; null when missing.
    QString bookmarkText(const QString &name) const;
    // The texts of the cells of the bookmark's table, from its row down and from its cell
    // on; empty when the bookmark is missing or in no cell.
    QList<QStringList> tableCells(const QString &name) const;
    // The pictures of the body in document order, or those between a bookmark's ends.
    QList<Picture> pictures(const QString &bookmark = QString()) const;

private:
    struct State;

    bool fail(const QString &text);
    bool findForEdit(const QString &name, detail::BookmarkRange *range);
    bool openPackage(ooxml::Package package);

    std::unique_ptr<State> m_state;
    ooxml::PackageLimits m_limits;
    QString m_errorString;
};

} // namespace docx
