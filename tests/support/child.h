// Tests that run only in a child process that Run_Self started with a variable set: for drivers
// forced through environment overrides, which a library reads once, when it loads.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testkit {

/// Registers the test `suite`.Run with the body when the environment has `variable`; gives
/// whether it did. Meant for a namespace-scope initialiser, before the tests are listed.
inline bool Register_Child(const char* variable, const char* suite, void (*body)(), const char* file, int line) {
    class Child : public ::testing::Test {
    public:
        explicit Child(void (*body)()) : body(body) {}
        void TestBody() override { body(); }

    private:
        void (*body)();
    };
    if (!std::getenv(variable)) return false;
    ::testing::RegisterTest(suite, "Run", nullptr, nullptr, file, line,
                            [body]() -> ::testing::Test* { return new Child(body); });
    return true;
}

} // namespace testkit
