/*
 * Runs one table of column and value pairs through both RowsetValue::check() and
 * RowsetWriter::write() and demands the same verdict from each. The check names a fault, and the
 * writer must succeed exactly when that fault is None. On refusal the writer's message must be the
 * place followed by the text from faultText(), so the wording has a single source.
 */
#include "formats/rowset/RowsetValue.h"
#include "formats/rowset/RowsetWriter.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace rowset;
using Fault = RowsetValue::Fault;
using Kind = RowsetColumn::Kind;

namespace {

struct Case {
    const char *why;
    RowsetColumn column;
    QVariant value;
    Fault fault;
};

// Length counts characters, not bytes: 中文 fills a length of 2 although it takes six bytes in
// UTF-8.
const Case kCases[] = {
    {"text at its length", RowsetColumn::text("t", 2), QString("中文"), Fault::None},
    {"text one over", RowsetColumn::text("t", 2), QString("中文字"), Fault::TooLong},
    {"long text has no length", RowsetColumn::longText("m"), QString(5000, u'x'), Fault::None},
    {"null fits any column", RowsetColumn::text("t", 1), QVariant(), Fault::None},
    {"line break and tab", RowsetColumn::text("t", 10), QString("a\r\n\tb"), Fault::None},
    {"control character", RowsetColumn::longText("m"), QString("a\x01b"), Fault::BadCharacter},
    {"U+FFFF", RowsetColumn::text("t", 5), QString(QChar(0xFFFF)), Fault::BadCharacter},
    {"lone surrogate", RowsetColumn::text("t", 5), QString(QChar(0xD800)), Fault::BadCharacter},
    {"surrogate pair", RowsetColumn::text("t", 5), QString::fromUtf8("\xF0\x9F\x98\x80"), Fault::None},
    // The length is checked first: an over-long text is named for its length.
    {"over-long with a control", RowsetColumn::text("t", 1), QString("a\x01"), Fault::TooLong},
    {"not a number", RowsetColumn::of("i", Kind::Integer), QString("12a"), Fault::WrongKind},
    {"out of the small range", RowsetColumn::of("s", Kind::SmallInt), 40000, Fault::WrongKind},
    {"not a date", RowsetColumn::of("d", Kind::DateTime), QString("yesterday"), Fault::WrongKind},
    {"a stored date", RowsetColumn::of("d", Kind::DateTime), QString("1960-03-01"), Fault::None},
};

class RowsetValueTest : public ::testing::TestWithParam<Case> {};

// The writer refuses exactly what the check refuses, in the same words: whoever
// checks by the rule takes in nothing the writer could not write out.
TEST_P(RowsetValueTest, CheckAndWriterAgree)
{
    const Case &c = GetParam();
    EXPECT_EQ(RowsetValue::check(c.column, c.value), c.fault) << c.why;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    // One column and one row, so a refusal can only be about row 1, which the expected message
    // below relies on.
    const bool written = RowsetWriter::write(&buffer, {c.column}, {{c.value}}, &error);
    EXPECT_EQ(written, c.fault == Fault::None) << c.why;
    if (c.fault != Fault::None)
        EXPECT_EQ(error, QStringLiteral("第 1 行“%1”列").arg(c.column.name) +
                             RowsetValue::faultText(c.fault, c.column, c.value))
            << c.why;
}

// A new entry in kCases becomes a test by itself. Tests are named by their index in the table, so
// the reason text is what identifies a case in a failure.
INSTANTIATE_TEST_SUITE_P(RowsetValue, RowsetValueTest, ::testing::ValuesIn(kCases));

} // namespace
