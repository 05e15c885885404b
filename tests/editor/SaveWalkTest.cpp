/*
 * Feeds single controls and small panels to SaveWalk::run and compares its result with tables of
 * expected values, without a database. The walk takes the controls in order, finds the field
 * behind each value control, applies the rules for its type and collects the column entries a save
 * would write. Insert and Update differ in what an emptied value becomes: the column is left out
 * of an insert and set to Null by an update. The last test covers the mask helpers of FieldControl
 * that the walk's idea of "filled" rests on.
 */
#include "editor/SaveWalk.h"

#include "editor/FieldModelError.h"
#include "tests/editor/EditorTestData.h"

#include <gtest/gtest.h>

using namespace dossora;
using namespace editortest;
using Mode = SaveWalk::Mode;

namespace {

// The fields of a small candidate record: one of each type and control kind the walk knows.
cFieldItems basicItems(bool identityRequired = false)
{
    // The last argument of addItem tells whether the field may stay empty, so false makes A0101
    // and A0104 required. "Varchar" and "DateTime" are written in mixed case on purpose of
    // coverage: type names have to match regardless of case.
    cFieldItems items;
    addItem(items, "A01", "A0101", "姓名", "Varchar", false);
    addItem(items, "A01", "A0102", "性别", "varchar").setCodeTable("GB2261");
    addItem(items, "A01", "A0131", "身份证号", "varchar", !identityRequired);
    addItem(items, "A01", "A0104", "出生日期", "datetime", false);
    addItem(items, "A01", "A0108", "毕业时间", "DateTime");
    addItem(items, "A01", "A0117", "邮政编码", "varchar");
    addItem(items, "A01", "A0121", "通讯地址", "varchar");
    addItem(items, "A01", "A0136", "人数", "int");
    addItem(items, "A01", "A0116", "日期文本", "datetime");
    addItem(items, "A01", "A0137", "说明", "ntext");
    addItem(items, "A01", "A0130", "是否", "bit");
    addItem(items, "A01", "A0126", "勾选", "bit");
    addItem(items, "A01", "A0115A", "其他", "money");
    return items;
}

// "basic" marks the candidate's own record and switches on the identity checks. Empty messages
// mean that the walk has to pass.
struct MessageCase {
    const char *what;
    QList<FieldControl> controls;
    bool basic;
    QString messages;
};

// The comparison reads the birth date out of the number: 110101 620315 123 gives 1962-03-15 with
// the century added, and 110101 19620315 123X gives the same day with its full year.
const QString kMismatch = QStringLiteral("身份证号中的出生日期与您实际填写的出生日期不对应，请确认。");

} // namespace

TEST(SaveWalk, RefusedRulesGiveTheirLinesVerbatimInOrder)
{
    const QString name = "A01_A0101_v", address = "A01_A0121_v", number = "A01_A0136_v", dateText = "A01_A0116_v";
    const QString birth = "A01_A0104_v", graduated = "A01_A0108_v", postcode = "A01_A0117_v", id = "A01_A0131_v";
    // The order of the lines and their spacing are both fixed. Required and date lines take one
    // space after the caption as the first line and two as a later one, while a number line keeps
    // one space wherever it stands. Numbers are rounded before the range check, half to even:
    // -32768.4 becomes -32768 and passes, 32767.5 becomes 32768 and fails.
    const MessageCase cases[] = {
        {"required, first", {textBox(name, "")}, false, "姓名 为必填项"},
        {"a blank is not empty", {textBox(name, " ")}, false, ""},
        {"required, later",
         {textBox(number, "abc"), textBox(name, "")},
         false,
         "人数 数据应该输入数字\r\n姓名  为必填项"},
        {"255 characters pass", {textBox(address, QString(255, 'x'))}, false, ""},
        {"256 characters fail", {memoBox(address, QString(256, 'x'))}, false, "通讯地址 数据应该小于256个字符长度"},
        {"not a number", {textBox(number, "12a")}, false, "人数 数据应该输入数字"},
        {"out of range", {textBox(number, "40000")}, false, "人数 数据应该在 -32768到32767范围内"},
        {"rounds into range", {textBox(number, "-32768.4")}, false, ""},
        {"rounds half to even out of range",
         {textBox(number, "32767.5")},
         false,
         "人数 数据应该在 -32768到32767范围内"},
        {"not a date, first", {textBox(dateText, "1990年13月")}, false, "日期文本 数据应该是日期型，例如1990年03月"},
        {"not a date, later, even as the first date line",
         {textBox(name, ""), maskedBox(graduated, kMonthMask, "1990年1_月")},
         false,
         "姓名 为必填项\r\n毕业时间  数据应该是日期型，例如1990年03月"},
        {"masked text incomplete", {maskedBox(postcode, "######", "12345_")}, false, "邮政编码 数据数据填写不完整"},
        {"masked text with its empty picture", {maskedBox(postcode, "######", "______")}, false, ""},
        {"masked date required and empty", {maskedBox(birth, kDayMask, kEmptyDay)}, false, "出生日期 为必填项"},
        {"masked date required and empty text", {maskedBox(birth, kDayMask, "")}, false, "出生日期 为必填项"},
        {"one field, several rules",
         {textBox(name, ""), maskedBox(birth, kDayMask, "1962年03月__日"), textBox(number, "x")},
         false,
         "姓名 为必填项\r\n出生日期  数据应该是日期型，例如1990年03月\r\n人数 数据应该输入数字"},
        {"check boxes have no rule", {checkBox("A01_A0126_v", Qt::PartiallyChecked)}, false, ""},
        // identity card, candidate record only
        {"identity outside the candidate record", {textBox(id, "")}, false, ""},
        {"identity empty", {textBox(id, "")}, true, "身份证号码必须为15或18位"},
        {"identity 16 characters", {textBox(id, "1101016203151234")}, true, "身份证号码必须为15或18位"},
        {"15 characters match",
         {maskedBox(birth, kDayMask, "1962年03月15日"), textBox(id, "110101620315123")},
         true,
         ""},
        {"18 characters match",
         {textBox(id, "11010119620315123X"), maskedBox(birth, kDayMask, "1962年03月15日")},
         true,
         ""},
        {"birth date in a text box, new record",
         {textBox(id, "110101620315123"), textBox(birth, "1962年03月15日")},
         true,
         ""},
        {"15 characters differ",
         {maskedBox(birth, kDayMask, "1962年03月16日"), textBox(id, "110101620315123")},
         true,
         kMismatch},
        {"birth date missing",
         {textBox(id, "110101620315123"), maskedBox(birth, kDayMask, kEmptyDay)},
         true,
         "出生日期 为必填项\r\n" + kMismatch},
        {"mismatch follows every field line",
         {textBox(id, "110101620315123"), textBox(name, ""), maskedBox(birth, kDayMask, "1962年03月16日")},
         true,
         "姓名 为必填项\r\n" + kMismatch},
    };
    for (const MessageCase &c : cases) {
        const cFieldItems items = basicItems();
        // The birth date may come before or after the identity number among the controls, so the
        // two can be compared only once both have been seen. That is also why the mismatch line
        // follows the lines of the fields.
        const SaveWalk::Result r = SaveWalk::run(c.controls, items, Mode::Insert, c.basic);
        EXPECT_EQ(r.messages, c.messages) << c.what;
        // passed() has to agree with the messages, because a caller may look at either one.
        EXPECT_EQ(r.passed(), c.messages.isEmpty()) << c.what;
    }
}

// One control breaks two rules here. The length line is added first, which makes the required line
// a later one and gives it two spaces. The identity check applies to updates as well as inserts.
TEST(SaveWalk, AnEmptyRequiredIdentityGivesBothLines)
{
    const cFieldItems items = basicItems(true);
    const SaveWalk::Result r = SaveWalk::run({textBox("A01_A0131_v", "")}, items, Mode::Update, true);
    EXPECT_EQ(r.messages, "身份证号码必须为15或18位\r\n身份证号  为必填项");
}

TEST(SaveWalk, NamesTheControlOfTheFirstRefusedRule)
{
    const cFieldItems items = basicItems();
    // The first control is fine and the other two are refused, so the focus belongs to the second,
    // not to the first or the last.
    SaveWalk::Result r =
        SaveWalk::run({textBox("A01_A0136_v", "1"), textBox("A01_A0101_v", ""), textBox("A01_A0116_v", "x")}, items,
                      Mode::Insert, false);
    EXPECT_EQ(r.focusControl, "A01_A0101_v");
    // A mismatch alone points at the identity number.
    r = SaveWalk::run({textBox("A01_A0131_v", "110101620315123"), maskedBox("A01_A0104_v", kDayMask, "1970年01月01日")},
                      items, Mode::Insert, true);
    EXPECT_EQ(r.messages, kMismatch);
    EXPECT_EQ(r.focusControl, "A01_A0131_v");
}

namespace {

// An empty list means the column does not appear in the statement at all. That differs from a Null
// entry, which overwrites the stored value.
struct EntryCase {
    const char *what;
    FieldControl control;
    QList<ColumnEntry> onInsert;
    QList<ColumnEntry> onUpdate;
};

ColumnEntry written(const QString &column, const QVariant &value) { return {column, false, value}; }

// The flag carries the Null; the value beside it stays an invalid QVariant.
ColumnEntry nulled(const QString &column) { return {column, true, QVariant()}; }

} // namespace

TEST(SaveWalk, WritesConvertedValuesByTypeKindAndMode)
{
    // Empty numbers and dates are left out on insert and nulled on update, but empty text is
    // written as '' in both modes. 2.5 becomes 2 because halves go to the even neighbour. The
    // check box values are not Qt's own: Qt numbers PartiallyChecked 1 and Checked 2, while the
    // column takes 1 for ticked and 2 for grayed, so a plain cast would swap them.
    const EntryCase cases[] = {
        {"text", textBox("A01_A0101_v", "张三"), {written("A0101", "张三")}, {written("A0101", "张三")}},
        {"coded text writes the code", textBox("A01_A0102_v", "男"), {written("A0102", "1")}, {written("A0102", "1")}},
        {"whole number", textBox("A01_A0136_v", " 12 "), {written("A0136", 12LL)}, {written("A0136", 12LL)}},
        {"whole number rounded", textBox("A01_A0136_v", "2.5"), {written("A0136", 2LL)}, {written("A0136", 2LL)}},
        {"empty whole number", textBox("A01_A0136_v", ""), {}, {nulled("A0136")}},
        {"date text",
         textBox("A01_A0116_v", "1985年07月"),
         {written("A0116", "1985-07-01")},
         {written("A0116", "1985-07-01")}},
        {"empty date text", textBox("A01_A0116_v", ""), {}, {nulled("A0116")}},
        {"masked date",
         maskedBox("A01_A0104_v", kDayMask, "1962年03月15日"),
         {written("A0104", "1962-03-15")},
         {written("A0104", "1962-03-15")}},
        {"masked year-month",
         maskedBox("A01_A0108_v", kMonthMask, "1985年07月"),
         {written("A0108", "1985-07-01")},
         {written("A0108", "1985-07-01")}},
        {"masked date, empty picture", maskedBox("A01_A0108_v", kMonthMask, kEmptyMonth), {}, {nulled("A0108")}},
        {"masked text",
         maskedBox("A01_A0117_v", "######", "100083"),
         {written("A0117", "100083")},
         {written("A0117", "100083")}},
        {"masked text, empty picture",
         maskedBox("A01_A0117_v", "######", "______"),
         {written("A0117", "")},
         {written("A0117", "")}},
        {"masked box of another type", maskedBox("A01_A0136_v", "####", "1990"), {}, {}},
        {"ntext", memoBox("A01_A0137_v", ""), {written("A0137", "")}, {written("A0137", "")}},
        {"bit text", textBox("A01_A0130_v", "1"), {written("A0130", 1LL)}, {written("A0130", 1LL)}},
        {"check box clear", checkBox("A01_A0126_v", Qt::Unchecked), {written("A0126", 0)}, {written("A0126", 0)}},
        {"check box ticked", checkBox("A01_A0126_v", Qt::Checked), {written("A0126", 1)}, {written("A0126", 1)}},
        {"check box grayed",
         checkBox("A01_A0126_v", Qt::PartiallyChecked),
         {written("A0126", 2)},
         {written("A0126", 2)}},
        {"another type", textBox("A01_A0115A_v", "9"), {}, {}},
        {"not a value control", textBox("A01_A0101_c", "x"), {}, {}},
        {"value suffix is case-sensitive", textBox("A01_A0101_V", "x"), {}, {}},
    };
    for (const EntryCase &c : cases) {
        cFieldItems items = basicItems();
        // The code is held by the field, not by the control. The walk writes this "1" and does not
        // translate the caption 男 itself.
        items.Item("A01_A0102").setDmcod("1");
        // Each control runs in both modes, so a rule that should depend on the mode, or should
        // not, is pinned down either way.
        for (const Mode mode : {Mode::Insert, Mode::Update}) {
            const SaveWalk::Result r = SaveWalk::run({c.control}, items, mode, false);
            EXPECT_TRUE(r.passed()) << c.what << ": " << r.messages.toStdString();
            EXPECT_EQ(r.entries, mode == Mode::Insert ? c.onInsert : c.onUpdate)
                << c.what << (mode == Mode::Insert ? " (insert)" : " (update)");
            // A null QString compares equal to an empty one, so the comparison of entries above
            // cannot tell them apart. Qt binds a null string as SQL NULL, which makes the
            // difference matter in the database.
            for (const ColumnEntry &e : r.entries) {
                // Empty text is bound as '' and never as Null.
                if (!e.setNull && e.value.typeId() == QMetaType::QString) {
                    EXPECT_FALSE(e.value.toString().isNull()) << c.what;
                }
            }
        }
    }
}

// The field is optional and no code was set, so the walk passes and the column is still written,
// as empty text and not as Null.
TEST(SaveWalk, ACodedFieldWithoutCodeWritesEmptyText)
{
    const cFieldItems items = basicItems();
    const SaveWalk::Result r = SaveWalk::run({textBox("A01_A0102_v", "")}, items, Mode::Insert, false);
    ASSERT_EQ(r.entries.size(), 1);
    EXPECT_EQ(r.entries[0].value.toString(), "");
    EXPECT_FALSE(r.entries[0].value.toString().isNull());
}

// A required coded field counts as filled only by its code: a caption typed but never
// resolved would store nothing, so it is refused like an empty field.
TEST(SaveWalk, ARequiredCodedFieldNeedsItsCode)
{
    struct Case {
        const char *what;
        const char *text;
        const char *code;
        bool required;
        QString messages;
    };
    const Case cases[] = {
        {"caption and code", "女", "2", true, ""},
        {"caption without code", "女", "", true, "性别 为必填项"},
        {"nothing", "", "", true, "性别 为必填项"},
        {"optional caption without code", "女", "", false, ""},
    };
    for (const Case &c : cases) {
        cFieldItems items = basicItems();
        cFieldItem &sex = items.Item("A01_A0102");
        // The flag means "may be empty", hence the negation.
        sex.setIsNUll(!c.required);
        sex.setDmcod(QString::fromUtf8(c.code));
        const SaveWalk::Result r =
            SaveWalk::run({textBox("A01_A0102_v", QString::fromUtf8(c.text))}, items, Mode::Insert, false);
        EXPECT_EQ(r.messages, c.messages) << c.what;
        // An accepted field must store its code, even an empty one, and never the caption. A
        // refused one must be named as the place for the focus.
        if (c.messages.isEmpty()) {
            ASSERT_EQ(r.entries.size(), 1) << c.what;
            EXPECT_EQ(r.entries[0].value.toString(), QString::fromUtf8(c.code)) << c.what;
        } else {
            EXPECT_EQ(r.focusControl, "A01_A0102_v") << c.what;
        }
    }
}

// A misspelled control name has to surface as an exception instead of silently dropping a column.
// Names without the "_v" ending are not looked up, so the same unknown field passes as "_c".
TEST(SaveWalk, AValueControlWithoutItsFieldIsAnError)
{
    const cFieldItems items = basicItems();
    // Looked up before the kind: even a control the walk would skip needs its field.
    FieldControl other;
    other.name = "A01_A9999_v";
    EXPECT_THROW(SaveWalk::run({other}, items, Mode::Insert, false), FieldModelError);
    EXPECT_NO_THROW(SaveWalk::run({textBox("A01_A9999_c", "")}, items, Mode::Insert, false));
}

TEST(FieldControl, FilledMasksAndQtInputMasks)
{
    // The empty picture is the mask with each # replaced by the prompt character. A box counts as
    // filled when its text is neither empty nor equal to that picture.
    FieldControl c = maskedBox("x_v", kDayMask, kEmptyDay);
    EXPECT_EQ(c.emptyPicture(), kEmptyDay);
    EXPECT_FALSE(c.isFilled());
    c.text = "";
    EXPECT_FALSE(c.isFilled());
    // One typed part is enough to count as filled. An incomplete text is thus left for the rules
    // to refuse and is not mistaken for an empty box.
    c.text = "1962年03月__日";
    EXPECT_TRUE(c.isFilled());
    // The picture follows the prompt character, so the blank version is empty now, although it
    // would have counted as filled with "_" as the prompt.
    c.promptChar = ' ';
    c.text = "    年  月  日";
    EXPECT_FALSE(c.isFilled());
    EXPECT_EQ(c.fieldKey(), "x");
    // # becomes Qt's 0, a digit that may be missing, so half-filled text can exist in the box.
    // ";_" sets the character shown for blanks. A literal A has to be escaped, because Qt reads a
    // bare A as a required letter.
    EXPECT_EQ(FieldControl::qtInputMask(kDayMask), "0000年00月00日;_");
    EXPECT_EQ(FieldControl::qtInputMask("####.##"), "0000.00;_");
    EXPECT_EQ(FieldControl::qtInputMask("A-##"), "\\A-00;_");
}
