/*
 * Checks the conversions between QDate and the date texts used in masked fields, in storage and on
 * display. Reading a text gives a QDate, which is invalid when the text is no complete date;
 * writing goes through a mask, ISO text or a display style translated to Qt's notation. When read,
 * a year and month without a day become day one of that month. The tests share no state.
 */
#include "editor/DateCodec.h"

#include "tests/editor/EditorTestData.h"

#include <gtest/gtest.h>

using namespace dossora;

TEST(DateCodec, ReadsTheTextsOfMasksAndStorage)
{
    struct Case {
        const char *text;
        QDate date;
    };
    const Case cases[] = {
        {"1962年03月15日", QDate(1962, 3, 15)},
        {"1962年03月", QDate(1962, 3, 1)},
        {" 1962年3月5日 ", QDate(1962, 3, 5)},
        {"1962-03-15", QDate(1962, 3, 15)},
        {"1962-03", QDate(1962, 3, 1)},
        {"1962.03.15", QDate(1962, 3, 15)},
        {"1990.03", QDate(1990, 3, 1)},
        {"1962/3/15", QDate(1962, 3, 15)},
        {"1962年02月30日", QDate()}, // no such day
        {"1962年13月", QDate()},
        {"1962年03月日", QDate()}, // an incomplete mask with its prompts removed
        {"1962", QDate()},
        {"1962-03.15", QDate()}, // mixed separators
        {"", QDate()},
        {"abc", QDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateCodec::parse(QString::fromUtf8(c.text)), c.date) << c.text;
}

TEST(DateCodec, MaskedTextsComeAndGoWithTheirPromptsAndLiterals)
{
    EXPECT_EQ(DateCodec::fromMasked("1962年03月15日"), QDate(1962, 3, 15));
    EXPECT_EQ(DateCodec::fromMasked("1985年07月"), QDate(1985, 7, 1));
    // A prompt left anywhere makes the date invalid, whether the mask is untouched or lacks a
    // single digit, as in "196_".
    EXPECT_FALSE(DateCodec::fromMasked("____年__月__日").isValid());
    EXPECT_FALSE(DateCodec::fromMasked("196_年03月").isValid());
    EXPECT_EQ(DateCodec::toMasked(QDate(1962, 3, 5), "####年##月##日"), "1962年03月05日");
    EXPECT_EQ(DateCodec::toMasked(QDate(1985, 7, 20), "####年##月"), "1985年07月");
    // An invalid date gives an empty text, not a mask full of prompts.
    EXPECT_EQ(DateCodec::toMasked(QDate(), "####年##月"), "");
}

TEST(DateCodec, StoresIsoTextAndYearMonthWithDayOne)
{
    EXPECT_EQ(DateCodec::isoFromText("1962年03月15日"), "1962-03-15");
    EXPECT_EQ(DateCodec::isoFromText("1985年07月"), "1985-07-01");
    EXPECT_EQ(DateCodec::isoFromText("1985.07"), "1985-07-01");
    EXPECT_EQ(DateCodec::isoFromText("not a date"), "");
    EXPECT_EQ(DateCodec::fromIso("1962-03-15"), QDate(1962, 3, 15));
    EXPECT_EQ(DateCodec::fromIso("1962-03-15 00:00:00"), QDate(1962, 3, 15));
    // Stricter than parse, which reads this dotted text as 15 March 1962.
    EXPECT_FALSE(DateCodec::fromIso("1962.03.15").isValid());
    EXPECT_EQ(DateCodec::toIso(QDate()), "");
}

TEST(DateCodec, TranslatesDisplayStylesToQtFormats)
{
    struct Case {
        const char *vb;
        const char *qt;
        const char *shown; // 1962-03-05 14:07 written in the format
    };
    const Case cases[] = {
        {"yyyy年mm月dd日", "yyyy年MM月dd日", "1962年03月05日"},
        {"yyyy.mm", "yyyy.MM", "1962.03"},
        {"yyyy-mm", "yyyy-MM", "1962-03"},
        {"yyyy.mm.dd", "yyyy.MM.dd", "1962.03.05"},
        {"yyyy-mm-dd", "yyyy-MM-dd", "1962-03-05"},
        {"YYYY.MM", "yyyy.MM", "1962.03"},
        {"yyyy", "yyyy", "1962"},
        {"yyyymmdd", "yyyyMMdd", "19620305"},
        {"yyyy-mm-dd hh:mm", "yyyy-MM-dd hh:mm", "1962-03-05 14:07"},
        {"hh:nn", "hh:mm", "14:07"},
    };
    // Month 3 and minute 7 differ, so a month written where minutes belong shows: "hh:mm" must
    // give "14:07", not "14:03".
    const QDateTime when(QDate(1962, 3, 5), QTime(14, 7));
    for (const Case &c : cases) {
        EXPECT_EQ(DateCodec::qtFormat(QString::fromUtf8(c.vb)), QString::fromUtf8(c.qt)) << c.vb;
        EXPECT_EQ(when.toString(DateCodec::qtFormat(QString::fromUtf8(c.vb))), QString::fromUtf8(c.shown)) << c.vb;
    }
    // The day is dropped when the style has no place for it.
    EXPECT_EQ(DateCodec::format(QDate(1990, 3, 9), "yyyy.mm"), "1990.03");
}
