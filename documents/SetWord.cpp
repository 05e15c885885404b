/*
 * Fills a document template at its bookmarks and saves the result. OpenDoc comes first, then the
 * bookmark operations, then SavetoDoc or saveTo. Opening and saving report failure through fail()
 * and errorString(); the bookmark operations first ask canWrite(), and a write the document
 * refuses is thrown by raise().
 */
#include "documents/SetWord.h"

#include "core/common/ModFilesOrPrinter.h"
#include "core/common/PublicFunction.h"
#include "core/common/cError.h"

#include <QDir>
#include <QFile>

namespace quendal {

bool SetWord::fail(const QString &text)
{
    m_errorString = text;
    return false;
}

bool SetWord::OpenDoc(bool /*visible*/)
{
    if (m_templateDoc.isEmpty())
        return fail(QStringLiteral("没有指定要打开的文档。"));
    // The file is opened in a separate object that replaces m_document only on success, so a
    // failed open loses neither the earlier document nor what was written into it.
    auto opened = std::make_unique<docx::WordDocument>();
    if (!opened->openFile(m_templateDoc))
        return fail(opened->errorString());
    m_document = std::move(opened);
    return true;
}

bool SetWord::canWrite(const QString &name) const
{
    if (!m_document->isOpen())
        throw RunError(ErrObjectNotSet, QStringLiteral("没有打开的文档，无法写入书签“%1”").arg(name));
    return m_document->hasBookmark(name);
}

void SetWord::raise() const { throw RunError(ErrInvalidCall, m_document->errorString()); }

bool SetWord::ReplaceBookmark(const QString &name, const QString &text)
{
    if (!canWrite(name))
        return false;
    if (!m_document->setBookmarkText(name, text))
        raise();
    return true;
}

bool SetWord::ReplaceBookmarkWithPic(const QString &name, const QString &picturePath)
{
    // Both are looked at, as a missing file and a missing bookmark are equally no error.
    const bool hasBookmark = canWrite(name);
    const bool hasFile = FileExists(picturePath);
    if (!hasBookmark || !hasFile)
        return false;
    QFile file(picturePath);
    // The size is tested before readAll(), so that an oversized file is not loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > ooxml::PackageLimits().maxPartSize)
        return false;
    const QByteArray image = file.readAll();
    if (!docx::WordDocument::isPicture(image))
        return false;
    if (!m_document->setBookmarkPicture(name, image))
        raise();
    return true;
}

bool SetWord::InsertDataToTable(const QString &name, platform::db::RowSet &records, int templateRows,
                                bool /*reposition*/)
{
    // Asked before the loop, so a missing bookmark leaves the record set where it stood.
    if (!canWrite(name))
        return false;
    QList<QStringList> rows;
    for (; !records.eof(); records.moveNext()) {
        QStringList values;
        for (int j = 0; j < records.fieldCount(); ++j)
            values << GetFieldStr(records.value(j), FieldStrMode::Trimmed);
        rows << values;
    }
    // Without records rows is empty, and the table is still passed on. If this fails, the record
    // set has already been read to its end.
    if (!m_document->fillTable(name, rows, templateRows))
        raise();
    return true;
}

bool SetWord::SavetoDoc()
{
    if (m_newdoc.isEmpty())
        return fail(QStringLiteral("没有指定保存文档的文件名。"));
    if (!m_document->isOpen())
        return fail(QStringLiteral("没有打开的文档，无法保存“%1”。").arg(QDir::toNativeSeparators(m_newdoc)));
    if (!m_document->saveToFile(m_newdoc))
        return fail(m_document->errorString());
    return true;
}

bool SetWord::saveTo(QIODevice &device)
{
    if (!m_document->isOpen())
        return fail(QStringLiteral("没有打开的文档，无法保存。"));
    if (!m_document->save(&device))
        return fail(m_document->errorString());
    return true;
}

} // namespace quendal
