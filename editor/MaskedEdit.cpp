#include "editor/MaskedEdit.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QValidator>

namespace dossora {

namespace {

// Characters that Qt's input masks read as instructions; literals of ours are escaped.
bool isQtMaskMeta(QChar c) { return QStringLiteral("AaNnXx9D0d#HhBb><!{}[]\\;").contains(c); }

// A digit place takes "0" to "9" only. Qt's mask would take a digit of any script
// (full-width "１", "٣"), which no postal code or date is stored as: a keystroke or a
// paste that brings one is not taken at all. A stored text shown in such digits may
// still be cut down or replaced, never added to.
int otherDigits(const QString &text)
{
    int n = 0;
    for (QChar c : text)
        if (c.isNumber() && !MaskedEdit::isPlaceDigit(c))
            ++n;
    return n;
}

class AsciiDigitPlaces : public QValidator {
public:
    explicit AsciiDigitPlaces(QLineEdit *box) : QValidator(box)
    {
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { m_shown = otherDigits(text); });
    }
    State validate(QString &input, int &) const override { return otherDigits(input) > m_shown ? Invalid : Acceptable; }

private:
    int m_shown = 0; // other digits in what the box shows now
};

} // namespace

MaskedEdit::MaskedEdit(QWidget *parent) : QLineEdit(parent) { setValidator(new AsciiDigitPlaces(this)); }

bool MaskedEdit::isPlaceDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool MaskedEdit::placesHoldDigits() const
{
    const QString shown = displayText();
    for (qsizetype i = 0; i < m_mask.size() && i < shown.size(); ++i)
        if (m_mask[i] == u'#' && shown[i] != m_prompt && !isPlaceDigit(shown[i]))
            return false;
    return true;
}

void MaskedEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Entering the box starts at its first place; the window getting the activation back is no entering.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        setCursorPosition(0);
    m_focusByMouse = event->reason() == Qt::MouseFocusReason;
}

void MaskedEdit::mousePressEvent(QMouseEvent *event)
{
    const bool toStart = m_focusByMouse || displayText() == emptyMask();
    m_focusByMouse = false;
    QLineEdit::mousePressEvent(event);
    if (toStart)
        setCursorPosition(0);
}

void MaskedEdit::setMask(const QString &mask)
{
    m_mask = mask;
    QString qt;
    for (QChar c : mask) {
        if (c == u'#')
            qt += u'0';
        else if (isQtMaskMeta(c))
            qt += u'\\' + QString(c);
        else
            qt += c;
    }
    setInputMask(qt + u';' + m_prompt);
}

QString MaskedEdit::emptyMask() const
{
    QString empty = m_mask;
    empty.replace(u'#', m_prompt);
    return empty;
}

void MaskedEdit::setBoxText(const QString &text)
{
    // The places take the digits in order; literals of the text are skipped.
    if (text.isEmpty() || text == emptyMask()) {
        setText(QString());
        setCursorPosition(0);
        return;
    }
    QString placed;
    qsizetype next = 0;
    for (QChar c : m_mask) {
        if (c != u'#')
            continue;
        while (next < text.size() && !text[next].isDigit() && text[next] != m_prompt)
            ++next;
        placed += next < text.size() ? (text[next] == m_prompt ? QChar(u' ') : text[next]) : QChar(u' ');
        ++next;
    }
    // Qt's mask takes the characters of the places only, literals left out.
    setText(placed);
    setCursorPosition(0);
}

} // namespace dossora
