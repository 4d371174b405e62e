/*
 * Sends one message through each of four logging calls and checks that the capture files it under
 * the matching level, with an exception written as its type name, message and parameter.
 */
#include "engine/base/Exceptions.h"
#include "engine/log/Log.h"
#include "tests/support/ScopedRegistries.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Log, CaptureSeesEveryLevelAndExceptionKind) {
    LogCapture capture;
    {
        // Silences the console only inside this block; the capture outlives it and is read
        // afterwards.
        testkit::QuietConsole quiet;
        Debug::Log("hello");
        Debug::LogWarning("careful");
        Debug::LogError("broken");
        Debug::LogException(ArgumentNullException("Value cannot be null.", "source"));
    }
    EXPECT_TRUE(capture.Contains(LogType::Log, "hello"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "careful"));
    EXPECT_TRUE(capture.Contains(LogType::Error, "broken"));
    ASSERT_EQ(capture.Count(LogType::Exception), 1u);
    EXPECT_EQ(capture.Messages(LogType::Exception)[0],
              "ArgumentNullException: Value cannot be null. (Parameter 'source')");
}
