// The entry of every test program: GoogleTest's own, except that a filter
// that selects no test fails rather than passing with nothing run. The rows
// of a case table are named Cases/Suite.Test/Row, so a --gtest_filter without
// the Cases/ prefix would otherwise run nothing and report success.

#include <cstdio>

#include <gtest/gtest.h>

// GoogleTest before 1.12 (Debian 11 has 1.10) names its flags only through
// GTEST_FLAG.
#ifndef GTEST_FLAG_GET
#define GTEST_FLAG_GET(name) ::testing::GTEST_FLAG(name)
#endif

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    if (status == 0 && !GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(
            stderr,
            "no test matches --gtest_filter=%s (the rows of a case table are named "
            "Cases/Suite.Test/Row); --gtest_list_tests lists them\n",
            GTEST_FLAG_GET(filter).c_str()
        );
        return 1;
    }
    return status;
}
