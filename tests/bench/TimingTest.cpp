// How a bench times a measurement against its baseline: the sides by turns, each
// prepared untimed before its run, medians and spreads per side, the ratio of the
// medians, and the target's verdict.
#include "bench/Timing.h"

#include <gtest/gtest.h>

#include <QStringList>

using bench::Sample;
using bench::Timings;

namespace {

TEST(BenchTiming, TheSidesRunByTurnsEachPreparedJustBeforeItsRun)
{
    QStringList calls;
    const Timings t = bench::alternate(3, {[&] { calls << "program"; }, [&] { calls << "prepare program"; }},
                                       {[&] { calls << "baseline"; }, [&] { calls << "prepare baseline"; }});
    QStringList expected;
    for (int i = 0; i < 3; ++i)
        expected << "prepare program" << "program" << "prepare baseline" << "baseline";
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(t.program.us.size(), 3u);
    EXPECT_EQ(t.baseline.us.size(), 3u);
}

TEST(BenchTiming, MedianAndSpreadOfASide)
{
    struct Case {
        std::vector<double> us;
        double median, low, high;
    };
    const Case cases[] = {
        {{5, 1, 3}, 3, 1, 5},
        {{10, 1, 3, 2}, 2.5, 1, 10},
        {{7}, 7, 7, 7},
        {{}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const Sample s{c.us};
        EXPECT_DOUBLE_EQ(s.median(), c.median);
        EXPECT_DOUBLE_EQ(s.low(), c.low);
        EXPECT_DOUBLE_EQ(s.high(), c.high);
        EXPECT_EQ(s.us, c.us) << "the timings keep the order they were taken in";
    }
}

// One slow run on a side moves its median, not the ratio of the medians.
TEST(BenchTiming, TheRatioIsThatOfTheMediansAndDecidesTheTarget)
{
    const Timings t{Sample{{10, 10, 1000}}, Sample{{5, 6, 4}}};
    EXPECT_DOUBLE_EQ(t.ratio(), 2.0);
    EXPECT_TRUE(bench::report({"program", "a baseline", t, 2.0}));
    EXPECT_FALSE(bench::report({"program", "a baseline", t, 1.9}));
    // With no target at this size the line only informs.
    EXPECT_TRUE(bench::report({"program", "a baseline", t, 1.9, false}));
    // A baseline that took no time measures nothing.
    EXPECT_FALSE(bench::report({"program", "a baseline", Timings{Sample{{1}}, Sample{{0}}}, 2.0}));
    EXPECT_TRUE(bench::reportLimit("program", Sample{{10, 30, 20}}, 20));
    EXPECT_FALSE(bench::reportLimit("program", Sample{{10, 30, 21}}, 20));
    EXPECT_FALSE(bench::reportLimit("program", Sample{}, 20));
}

} // namespace
