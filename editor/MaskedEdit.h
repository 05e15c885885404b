#pragma once
// A masked edit box with the mask syntax of the panels: "#" a digit place, any
// other character a literal ("####年##月##日"), "_" shown in empty places. A digit
// place takes "0" to "9" only, whether typed or pasted. Its
// text is what it shows, prompt characters and literals included, and it keeps
// the display format its dates are shown in ("yyyy年mm月dd日").

#include "editor/DossoraExport.h"

#include <QLineEdit>

class QFocusEvent;
class QMouseEvent;

namespace dossora {

class DOSSORA_EXPORT MaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedEdit(QWidget *parent = nullptr);

    void setMask(const QString &mask);
    QString mask() const { return m_mask; }
    QChar promptChar() const { return m_prompt; }
    void setDisplayFormat(const QString &format) { m_format = format; }
    QString displayFormat() const { return m_format; }

    // What the box shows: "1990年03月__日".
    QString Text() const { return displayText(); }
    // The mask with every "#" replaced by the prompt character: the text of an empty box.
    QString emptyMask() const;
    // Shows the text, a character per place; an empty text shows the empty mask.
    void setBoxText(const QString &text);
    // True when every filled place holds "0" to "9". Typing and pasting put nothing
    // else there; a stored text shown by setBoxText may.
    bool placesHoldDigits() const;
    // What a digit place takes: "0" to "9".
    static bool isPlaceDigit(QChar c);

protected:
    // The caret goes to the start whenever the box is entered.
    void focusInEvent(QFocusEvent *event) override;
    // A click that brings the focus, or one into an empty box, leaves the caret at the start too.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_mask;
    QString m_format;
    QChar m_prompt = QLatin1Char('_');
    bool m_focusByMouse = false;
};

} // namespace dossora
