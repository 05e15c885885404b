#include "platform/CleanText.h"

#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace platform {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

// The offsets of the code units of text that cleanText drops, in ascending order.
QList<qsizetype> unsafeOffsets(const QString &text)
{
    QList<qsizetype> dropped;
    bool atStart = true; // nothing kept yet: a byte-order mark here is read as one
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            atStart = false;
            continue;
        }
        if (c.isSurrogate() || isUnsafeTextChar(c) || (atStart && c.unicode() == kByteOrderMark)) {
            dropped.append(i);
            continue;
        }
        atStart = false;
    }
    return dropped;
}

// The text without the dropped units; caret, when given, moves back by those before it.
QString withoutOffsets(const QString &text, const QList<qsizetype> &dropped, int *caret = nullptr)
{
    QString out;
    out.reserve(text.size() - dropped.size());
    qsizetype from = 0;
    int before = 0;
    for (qsizetype at : dropped) {
        out += QStringView(text).mid(from, at - from);
        from = at + 1;
        if (caret && at < *caret)
            ++before;
    }
    out += QStringView(text).mid(from);
    if (caret)
        *caret -= before;
    return out;
}

// Pasting with the paste key inserts the clipboard's text cleaned, as one edit: the
// field's length limit counts only what is kept, and undo takes the paste back whole.
// Other ways in (the context menu, a drop, composed input) are cleaned after the fact.
class PasteCleaner : public QObject {
public:
    explicit PasteCleaner(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress || m_edit->isReadOnly())
            return false;
        if (!static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            return false;
        const QString clip = QGuiApplication::clipboard()->text();
        const QString clean = cleanText(clip);
        if (clean == clip)
            return false;
        if (!clean.isEmpty() || m_edit->hasSelectedText())
            m_edit->insert(clean);
        return true;
    }

private:
    QLineEdit *m_edit;
};

void cleanLineEdit(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        const QList<qsizetype> dropped = unsafeOffsets(text);
        if (dropped.isEmpty())
            return;
        int caret = edit->cursorPosition();
        const QString clean = withoutOffsets(text, dropped, &caret);
        edit->setText(clean);
        edit->setCursorPosition(caret);
    });
    edit->installEventFilter(new PasteCleaner(edit));
}

// The document loses the characters in one edit joined to the change that brought
// them, so that undo takes both back together. Carets in it move with the text.
void cleanDocument(QTextDocument *document)
{
    const QList<qsizetype> dropped = unsafeOffsets(document->toRawText());
    if (dropped.isEmpty())
        return;
    QTextCursor cursor(document);
    cursor.joinPreviousEditBlock();
    for (qsizetype i = dropped.size() - 1; i >= 0;) {
        // A run of neighbours goes in one removal.
        qsizetype first = i;
        while (first > 0 && dropped.at(first - 1) == dropped.at(first) - 1)
            --first;
        cursor.setPosition(int(dropped.at(first)));
        cursor.setPosition(int(dropped.at(i) + 1), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        i = first - 1;
    }
    cursor.endEditBlock();
}

template <typename TextEdit>
void cleanTextEdit(TextEdit *edit)
{
    // The removal changes the text again; that second round finds nothing.
    QObject::connect(edit, &TextEdit::textChanged, edit, [edit] { cleanDocument(edit->document()); });
}

} // namespace

bool isUnsafeTextChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\r')
        return false;
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0xFFFE || u == 0xFFFF;
}

QString cleanText(const QString &text)
{
    const QList<qsizetype> dropped = unsafeOffsets(text);
    return dropped.isEmpty() ? text : withoutOffsets(text, dropped);
}

void installTextCleaner(QWidget *input)
{
    if (auto *combo = qobject_cast<QComboBox *>(input)) {
        if (QLineEdit *edit = combo->lineEdit())
            cleanLineEdit(edit);
    } else if (auto *edit = qobject_cast<QLineEdit *>(input)) {
        cleanLineEdit(edit);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(input)) {
        cleanTextEdit(plain);
    } else if (auto *rich = qobject_cast<QTextEdit *>(input)) {
        cleanTextEdit(rich);
    }
}

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

} // namespace

QString oneLine(const QString &text)
{
    if (std::none_of(text.begin(), text.end(), isLineBreak))
        return text;
    QString out;
    out.reserve(text.size());
    bool inBreak = false;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            if (!inBreak)
                out += u' ';
            inBreak = true;
        } else {
            out += c;
            inBreak = false;
        }
    }
    return out;
}

QString withLineFeeds(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && (text.at(i + 1) == u'\n' || text.at(i + 1) == QChar::LineSeparator))
            continue;
        out += isLineBreak(c) ? QChar(u'\n') : c;
    }
    return out;
}

} // namespace platform
