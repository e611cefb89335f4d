// The shapes of the case tables both editions' tests are written in, and the
// scenes they start from.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "sandbox.hpp"

namespace cases {

// A fixture at one of the fixed paths and the value its row must show.
struct FileCase {
    std::string name;
    sandbox::Entry entry;
    std::string expected;
};

// A login-shell field of the password entry and the shell row it gives.
struct ShellCase {
    std::string name;
    std::string loginShell;
    std::string expected;
};

// A whole scene and the values of the report it gives.
template <typename Values>
struct SceneCase {
    std::string name;
    sandbox::Scene scene;
    Values expected;
};

// Test names come from the cases; gtest prints them in place of raw bytes.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info) {
    return info.param.name;
}
inline void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }
inline void PrintTo(const ShellCase &c, std::ostream *os) { *os << c.name; }
template <typename Values>
void PrintTo(const SceneCase<Values> &c, std::ostream *os) {
    *os << c.name;
}

inline sandbox::Scene withFakes(std::map<std::string, std::string> env) {
    sandbox::Scene scene;
    scene.env = std::move(env);
    return scene;
}

inline sandbox::Scene withHost(std::string hostname, std::map<std::string, std::string> env = {}) {
    sandbox::Scene scene = withFakes(std::move(env));
    scene.hostname = std::move(hostname);
    return scene;
}

inline sandbox::Scene withAccount(uid_t uid, std::string passwd = std::string(sandbox::kDefaultPasswd)) {
    sandbox::Scene scene;
    scene.uid = uid;
    scene.passwd = std::move(passwd);
    return scene;
}

inline sandbox::Scene withLoginShell(const std::string &loginShell) {
    return withAccount(sandbox::kUser1, "user1:x:1000:1000:User One:/home/user1:" + loginShell + "\n");
}

inline const std::string kLongestHostName(64, 'h');  // the longest Linux allows
inline const std::string kLongestUtsField(64, 'r');  // uname's fields hold 64 bytes

}  // namespace cases
