#include "exchange/RowPipe.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

using namespace quendal;

namespace {

// A reader that puts rows 1..rows, then ends as `end` says.
struct Case {
    const char *what;
    int rows;
    std::function<bool()> end;         // after the last row: returns the reader's answer or throws
    int writerFailsAt = 0;             // the row the writer throws at (0: never)
    bool accepted = true;              // what pipeRows returns, when nothing is thrown
    const char *thrown = nullptr;      // the text of the std::runtime_error pipeRows throws
    bool thrownInt = false;            // pipeRows throws the int the reader threw
    bool allWritten = true;            // every row reached the writer, in order
    bool throwsWhenStopped = false;    // the reader throws when put() tells it to stop
};

} // namespace

TEST(RowPipeTest, RowsReachTheWriterInOrderAndAFailureOnEitherSideReachesTheCaller)
{
    // More rows than the batches the pipe holds, so that the reader waits for the writer.
    constexpr int kMany = 5000;
    const QList<Case> cases{
        {"all rows", kMany, [] { return true; }},
        {"no row", 0, [] { return true; }},
        {"a refusal after the rows", 300, [] { return false; }, 0, false},
        {"the reader throws after the rows", kMany, []() -> bool { throw std::runtime_error("reader failed"); }, 0,
         true, "reader failed", false, false},
        {"the reader throws something else", 10, []() -> bool { throw 7; }, 0, true, nullptr, true, false},
        {"the writer throws", kMany, [] { return true; }, 700, true, "writer failed", false, false},
        {"both throw: the writer's goes first", kMany, [] { return true; }, 700, true, "writer failed", false, false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::thread::id caller = std::this_thread::get_id();
        bool readOffCaller = false;
        bool readerStopped = true; // put() said false and the reader stopped putting
        QList<int> written;
        bool accepted = !c.accepted;
        QString thrown;
        int thrownInt = 0;
        try {
            accepted = pipeRows(
                [&](RowPipe &pipe) {
                    readOffCaller = std::this_thread::get_id() != caller;
                    for (int r = 1; r <= c.rows; ++r) {
                        if (!pipe.put({QVariant(r)})) {
                            readerStopped = true;
                            if (c.throwsWhenStopped)
                                throw std::runtime_error("reader failed");
                            return true;
                        }
                    }
                    readerStopped = false;
                    return c.end();
                },
                [&](QVector<QVariant> &values) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    written << values.at(0).toInt();
                    if (written.size() == c.writerFailsAt)
                        throw std::runtime_error("writer failed");
                });
        } catch (const std::runtime_error &e) {
            thrown = QString::fromUtf8(e.what());
        } catch (int n) {
            thrownInt = n;
        }
        EXPECT_TRUE(readOffCaller);
        EXPECT_EQ(thrown, c.thrown ? QString::fromUtf8(c.thrown) : QString());
        EXPECT_EQ(thrownInt, c.thrownInt ? 7 : 0);
        if (!c.thrown && !c.thrownInt)
            EXPECT_EQ(accepted, c.accepted);
        for (int i = 0; i < written.size(); ++i)
            ASSERT_EQ(written.at(i), i + 1);
        if (c.allWritten)
            EXPECT_EQ(written.size(), c.rows);
        if (c.writerFailsAt > 0) {
            EXPECT_EQ(written.size(), c.writerFailsAt);
            EXPECT_TRUE(readerStopped);
        }
    }
}
