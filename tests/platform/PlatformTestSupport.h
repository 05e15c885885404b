#pragma once
// Helpers for the platform's own tests: catching the failures a double reports,
// and driving a real modal box or dialog from inside its event loop.

#include "ModalWindow.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Runs f and returns the messages of the failures it reported; they do not fail
// the running test. For checks that a double fails a test, where the statement
// needs the test's own variables (EXPECT_NONFATAL_FAILURE allows none).
inline std::vector<std::string> failuresOf(const std::function<void()> &f)
{
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        f();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i)
        messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}
