#pragma once
// How the benchmark programs time a measurement against its baseline: the two sides
// run by turns (program, baseline, program, baseline, ...), so that a change in the
// machine's load falls on both alike; each side keeps its median and its spread, and
// the ratio is the ratio of the medians. Apart from the rest of the bench support so
// that a test can call it without a window system.

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

// One side's timings, in microseconds.
struct Sample {
    std::vector<double> us; // in the order they were taken

    std::vector<double> sorted() const
    {
        std::vector<double> s = us;
        std::sort(s.begin(), s.end());
        return s;
    }
    // The middle timing; the mean of the two middle ones for an even count.
    double median() const
    {
        if (us.empty())
            return 0;
        const std::vector<double> s = sorted();
        const size_t n = s.size();
        return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    }
    double low() const { return us.empty() ? 0 : *std::min_element(us.begin(), us.end()); }
    double high() const { return us.empty() ? 0 : *std::max_element(us.begin(), us.end()); }
};

// One side of a measurement: `prepare` runs untimed before each timed `work`.
struct Side {
    std::function<void()> work;
    std::function<void()> prepare = {};
};

struct Timings {
    Sample program;
    Sample baseline;
    double ratio() const { return baseline.median() > 0 ? program.median() / baseline.median() : 0; }
};

inline double timeOnce(const Side &side)
{
    if (side.prepare)
        side.prepare();
    QElapsedTimer t;
    t.start();
    side.work();
    return double(t.nsecsElapsed()) / 1000.0;
}

// `runs` timings of each side, taken by turns: program, baseline, program, baseline, ...
inline Timings alternate(int runs, const Side &program, const Side &baseline)
{
    Timings t;
    for (int i = 0; i < runs; ++i) {
        t.program.us.push_back(timeOnce(program));
        t.baseline.us.push_back(timeOnce(baseline));
    }
    return t;
}

// `runs` timings of one side, for a measurement held against a fixed limit.
inline Sample timeRuns(int runs, const Side &side)
{
    Sample s;
    for (int i = 0; i < runs; ++i)
        s.us.push_back(timeOnce(side));
    return s;
}

// "12.3 ms"-style text of a duration given in microseconds.
inline QByteArray durationText(double us)
{
    char text[32];
    if (us < 1000)
        std::snprintf(text, sizeof text, "%.1f us", us);
    else if (us < 1e6)
        std::snprintf(text, sizeof text, "%.2f ms", us / 1000);
    else
        std::snprintf(text, sizeof text, "%.3f s", us / 1e6);
    return text;
}

// "12.3 ms (11.9..14.0)": the median and the spread from the fastest to the slowest run.
inline QByteArray sampleText(const Sample &s)
{
    return durationText(s.median()) + " (" + durationText(s.low()) + ".." + durationText(s.high()) + ")";
}

// A measurement against its baseline.
struct Line {
    QByteArray what;     // what the program does
    QByteArray baseline; // the baseline, in words
    Timings timings;
    double target;         // the largest ratio of the medians allowed
    bool bounded = true;   // false: printed for the record, with no target at this size
};

// Prints the line as "what: MEDIAN (LOW..HIGH), N runs | against the baseline in words:
// MEDIAN (LOW..HIGH) | ratio R  target <= T  ok/MISSED"; false when the target is missed.
inline bool report(const Line &l)
{
    const double ratio = l.timings.ratio();
    const bool ok = !l.bounded || (l.timings.baseline.median() > 0 && ratio <= l.target);
    char target[64];
    if (l.bounded)
        std::snprintf(target, sizeof target, "target <= %.2f  %s", l.target, ok ? "ok" : "MISSED");
    else
        std::snprintf(target, sizeof target, "no target at this size");
    std::printf("%s: %s, %zu runs | against %s: %s | ratio %.2f  %s\n", l.what.constData(),
                sampleText(l.timings.program).constData(), l.timings.program.us.size(), l.baseline.constData(),
                sampleText(l.timings.baseline).constData(), ratio, target);
    std::fflush(stdout);
    return ok;
}

// A measurement against a fixed limit in microseconds; false when its median exceeds it.
inline bool reportLimit(const QByteArray &what, const Sample &s, double limitUs)
{
    const bool ok = !s.us.empty() && s.median() <= limitUs;
    std::printf("%s: %s, %zu runs | limit %s | ratio %.2f  target <= 1.00  %s\n", what.constData(),
                sampleText(s).constData(), s.us.size(), durationText(limitUs).constData(),
                limitUs > 0 ? s.median() / limitUs : 0, ok ? "ok" : "MISSED");
    std::fflush(stdout);
    return ok;
}

} // namespace bench
