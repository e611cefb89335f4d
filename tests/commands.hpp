// Running a command of this machine from a test, and a scratch directory to
// run it in.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sandbox.hpp"

extern char **environ;

namespace commands {

struct Result {
    int status = -1;  // exit status, or -1 when the command did not exit normally
    std::string out;
    std::string err;
};

// A directory of its own under /tmp, removed with everything in it.
class ScratchDir {
public:
    explicit ScratchDir(const std::string &prefix = "sysglint-install") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs argv, found on PATH, with the environment of the tests plus extra
// settings and no standard input; output is collected through files, so
// neither stream can block the other.
inline Result runCommand(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv = {}) {
    const ScratchDir scratch;
    const std::string outPath = (scratch.path() / "out").string();
    const std::string errPath = (scratch.path() / "err").string();
    std::vector<std::string> env(extraEnv);
    for (char **setting = environ; *setting != nullptr; ++setting)
        env.emplace_back(*setting);
    std::vector<char *> argvPointers;
    for (const auto &argument : argv)
        argvPointers.push_back(const_cast<char *>(argument.c_str()));
    argvPointers.push_back(nullptr);
    std::vector<char *> envPointers;
    for (const auto &setting : env)
        envPointers.push_back(const_cast<char *>(setting.c_str()));
    envPointers.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int input = open("/dev/null", O_RDONLY);
        const int output = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int error = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || output < 0 || error < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(error, 2) < 0)
            _exit(126);
        execvpe(argvPointers[0], argvPointers.data(), envPointers.data());
        _exit(127);
    }
    Result result;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return result;
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    result.out = sandbox::readFile(outPath);
    result.err = sandbox::readFile(errPath);
    return result;
}

// The full path of a program found on this machine's PATH, or empty.
inline std::string onPath(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return dir + "/" + name;
    return "";
}

inline ::testing::AssertionResult succeeded(const std::vector<std::string> &argv, const Result &result) {
    if (result.status == 0)
        return ::testing::AssertionSuccess();
    std::string command;
    for (const auto &argument : argv)
        command += argument + " ";
    return ::testing::AssertionFailure() << command << "exited with " << result.status << "\n"
                                         << result.out << result.err;
}

}  // namespace commands
