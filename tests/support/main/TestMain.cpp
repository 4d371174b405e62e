// The test programs' main. CTest runs a program for a whole suite at a time, so a program
// reports "skipped" (77, the code CTest is told) only when every case it ran skipped and none
// failed; one passing case makes the run pass, one failing case makes it fail.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    const auto& unit = *::testing::UnitTest::GetInstance();
    if (failed == 0 && unit.successful_test_count() == 0 && unit.skipped_test_count() > 0) return 77;
    return failed;
}
