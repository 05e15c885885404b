/*
 * Checks text cleaning at two levels: the plain functions on strings, and the cleaner installed on
 * Qt input widgets. The widget tests install the cleaner, show the input in a window with the
 * focus, bring dirty text in, and then compare text, caret or undo result. The paste and input
 * method helpers act on whatever widget has the focus, so an InputWindow must exist before they
 * are called.
 */
#include "platform/CleanText.h"

#include "Utf16.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

using platform::cleanText;
using platform::installTextCleaner;
using platform::isUnsafeTextChar;

namespace {

// A window holding one input; the input has the focus, as the keyboard would find it.
struct InputWindow {
    // Adding the input to the layout makes this window its parent, so the input is deleted with
    // the InputWindow; the tests create inputs with new and never delete them.
    QWidget window;
    explicit InputWindow(QWidget *input)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(input);
        window.show();
        window.activateWindow();
        // Focus belongs to the active window: before activation QApplication::focusWidget() could
        // still be null, and the helpers send their events straight to it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        input->setFocus();
    }
};

void pasteIntoFocus(const QString &text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

void dropInto(QWidget *target, const QString &text)
{
    QMimeData mime;
    mime.setText(text);
    const QPointF at(target->width() - 2, 4);
    // QApplication hands a drop to the widget that accepted the drag when it entered, so the drop
    // below would reach nothing without this event.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

void commitIntoFocus(const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
}

} // namespace

TEST(CleanText, DropsWhatXmlCannotCarryAndTheC1ControlsButKeepsTabAndLineBreaks)
{
    // Three of the 32 codes stay. With u = 0x09 the string a, tab, b comes back as it went in;
    // with u = 0x0B it comes back as "ab".
    for (char16_t u = 0; u < 0x20; ++u) {
        const bool kept = u == u'\t' || u == u'\n' || u == u'\r';
        EXPECT_EQ(cleanText(utf16({u'a', u, u'b'})), kept ? utf16({u'a', u, u'b'}) : QStringLiteral("ab")) << int(u);
        EXPECT_EQ(isUnsafeTextChar(QChar(u)), !kept) << int(u);
    }
    // The range starts at 0x7F, so DEL goes together with the C1 controls; 0xA0, right after the
    // range, is kept by a case further down.
    for (char16_t u = 0x7F; u <= 0x9F; ++u)
        EXPECT_EQ(cleanText(utf16({u'a', u, u'b'})), QStringLiteral("ab")) << int(u);

    struct Case {
        QString text;
        QString clean;
    };
    const Case cases[] = {
        {QStringLiteral("张三\u000B丰"), QStringLiteral("张三丰")}, // a word processor's manual line break
        {utf16({0xFFFE, u'张', u'三', u'丰'}), QStringLiteral("张三丰")},
        {utf16({u'张', 0xFFFF, u'三', 0xFFFE}), QStringLiteral("张三")},
        {utf16({0xFEFF, 0xFEFF, u'张'}), QStringLiteral("张")},         // marks at the start are read as byte order
        {utf16({0x0B, 0xFEFF, u'张'}), QStringLiteral("张")},           // also once what came before is dropped
        {utf16({u'张', 0xFEFF, u'三'}), utf16({u'张', 0xFEFF, u'三'})}, // inside, it is an ordinary character
        {utf16({u'a', 0xD840, 0xDC00, u'b'}), utf16({u'a', 0xD840, 0xDC00, u'b'})}, // 𠀀, a pair
        {utf16({u'a', 0xD840, u'b'}), QStringLiteral("ab")},                        // a high surrogate alone
        {utf16({u'a', 0xDC00, u'b'}), QStringLiteral("ab")},                        // a low surrogate alone
        {utf16({0xDC00, 0xD840}), QString()},                                       // a pair the wrong way round
        {utf16({u'a', 0xD840}), QStringLiteral("a")},                               // cut off at the end
        {utf16({0xA0, 0xFFFD, 0x3000, 0x2028}), utf16({0xA0, 0xFFFD, 0x3000, 0x2028})},
        {QStringLiteral("一\r\n二\t三"), QStringLiteral("一\r\n二\t三")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cleanText(c.text), c.clean) << c.text.toStdU16String().size();
}

TEST(CleanText, OneLineShowsEachRunOfLineBreaksAsOneBlankAndATooltipKeepsTheLines)
{
    struct Case {
        QString text, oneLine, lines;
    };
    // A carriage return with its line feed is one break. In the third case the breaks come as one,
    // then two in a row: withLineFeeds() gives one line feed, then two, while oneLine() gives one
    // blank for each run. A carriage return before U+2028 also counts as a single break, and a tab
    // is left alone.
    const QList<Case> cases = {
        {"甲\r\n乙", "甲 乙", "甲\n乙"},
        {"甲\n\n\n乙", "甲 乙", "甲\n\n\n乙"},
        {"甲\r乙\r\n\r\n丙", "甲 乙 丙", "甲\n乙\n\n丙"},
        {QStringLiteral("甲\u2028乙\u2029丙\v丁"), "甲 乙 丙 丁", "甲\n乙\n丙\n丁"},
        {QStringLiteral("甲\r\u2028乙"), "甲 乙", "甲\n乙"},
        {"\r\n首行前有空行", " 首行前有空行", "\n首行前有空行"},
        {"Quintessa Holloway\tOK", "Quintessa Holloway\tOK", "Quintessa Holloway\tOK"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(platform::oneLine(c.text), c.oneLine) << c.text.toStdString();
        EXPECT_EQ(platform::withLineFeeds(c.text), c.lines) << c.text.toStdString();
    }
}

TEST(TextCleaner, PastingIntoALineEditKeepsTheCleanTextTheCaretAndOneUndoStep)
{
    auto *edit = new QLineEdit;
    installTextCleaner(edit);
    InputWindow w(edit);
    edit->setText(QStringLiteral("甲乙"));
    edit->setCursorPosition(1);
    pasteIntoFocus(QStringLiteral("张\u000B三丰"));
    EXPECT_EQ(edit->text(), QStringLiteral("甲张三丰乙"));
    // The caret starts at 1 and three of the four pasted characters stay, so it ends at 1 + 3 = 4;
    // counting the dropped one would give 5.
    EXPECT_EQ(edit->cursorPosition(), 4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    // One undo has to reach the text from before the paste. Cleaning done as an edit of its own
    // would need a second step.
    EXPECT_EQ(edit->text(), QStringLiteral("甲乙"));
}

TEST(TextCleaner, ALengthLimitCountsOnlyThePastedCharactersKept)
{
    auto *edit = new QLineEdit;
    edit->setMaxLength(3);
    installTextCleaner(edit);
    InputWindow w(edit);
    // Five code units are pasted against a limit of 3. Cut first and cleaned afterwards, only
    // 0xFFFE, 张 and 0x0B would be left, giving one character, so the cleaning has to come before
    // the limit.
    pasteIntoFocus(utf16({0xFFFE, u'张', 0x0B, u'三', u'丰'}));
    EXPECT_EQ(edit->text(), QStringLiteral("张三丰"));
}

TEST(TextCleaner, EveryWayIntoALineEditEndsClean)
{
    struct Way {
        const char *name;
        std::function<void(QLineEdit *)> put;
    };
    const QString dirty = QStringLiteral("张\u0001三\u000B丰");
    // Each way brings in the same five characters, two of them controls, so each has to end with
    // three characters and the caret at 3.
    const Way ways[] = {
        {"shift+insert",
         [&](QLineEdit *) {
             QApplication::clipboard()->setText(dirty);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"context menu paste",
         [&](QLineEdit *e) {
             QApplication::clipboard()->setText(dirty);
             e->paste();
         }},
        {"drop", [&](QLineEdit *e) { dropInto(e, dirty); }},
        {"input method", [&](QLineEdit *) { commitIntoFocus(dirty); }},
        {"set by the program", [&](QLineEdit *e) { e->setText(dirty); }},
    };
    for (const Way &way : ways) {
        auto *edit = new QLineEdit;
        installTextCleaner(edit);
        InputWindow w(edit);
        way.put(edit);
        EXPECT_EQ(edit->text(), QStringLiteral("张三丰")) << way.name;
        EXPECT_EQ(edit->cursorPosition(), 3) << way.name;
    }
}

TEST(TextCleaner, MultiLineBoxesKeepTheirLineBreaksAndLoseTheRest)
{
    const std::function<QWidget *()> kinds[] = {[] { return new QPlainTextEdit; }, [] { return new QTextEdit; }};
    for (const auto &make : kinds) {
        QWidget *box = make();
        installTextCleaner(box);
        InputWindow w(box);
        auto text = [box] {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
                return plain->toPlainText();
            return qobject_cast<QTextEdit *>(box)->toPlainText();
        };
        QTest::keyClicks(QApplication::focusWidget(), "ab");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        // Eight code units go in between a and b. 0x0B, 0x0C and 0xFFFF are dropped; the other
        // five, line feed and tab among them, stay.
        pasteIntoFocus(utf16({u'一', 0x0B, u'二', u'\n', 0x0C, u'三', u'\t', 0xFFFF}));
        EXPECT_EQ(text(), QStringLiteral("a一二\n三\tb")) << box->metaObject()->className();
        QTest::keyClicks(QApplication::focusWidget(), "x");
        EXPECT_EQ(text(), QStringLiteral("a一二\n三\txb")) << "the caret stays after the paste";
        // The first undo takes back the typed x, the second the paste.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(), QStringLiteral("ab")) << "undo takes the cleaned paste back whole";
        commitIntoFocus(utf16({0x1F, u'四'}));
        // A scroll area receives its drops through its viewport, the child widget that shows the
        // text, so the events go there and not to the box.
        dropInto(static_cast<QAbstractScrollArea *>(box)->viewport(), utf16({0x07, u'五'}));
        EXPECT_FALSE(text().contains(QChar(0x1F)) || text().contains(QChar(0x07))) << text().toStdString();
        EXPECT_TRUE(text().contains(u'四') && text().contains(u'五')) << text().toStdString();
    }
}

TEST(TextCleaner, AnEditableDropDownIsCleanedThroughItsLineEdit)
{
    auto *combo = new QComboBox;
    combo->setEditable(true);
    combo->addItems({QStringLiteral("001|本单位"), QStringLiteral("001001|下属单位")});
    installTextCleaner(combo);
    InputWindow w(combo);
    // Adding items to an empty combo box makes the first one current and copies its text into the
    // line edit, so that text is cleared before the paste.
    combo->setEditText(QString());
    pasteIntoFocus(QStringLiteral("下属\u000B单位"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("下属单位"));
}
