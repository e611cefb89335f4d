// Tests of what the install rules and the packages put in place. Each way of
// installing stages its files in a scratch root; what lands there must be the
// two programs and their manual pages and nothing else, and the programs found
// there must run and write the golden reports.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "architectures.hpp"
#include "commands.hpp"
#include "pattern.hpp"
#include "reports.hpp"
#include "sandbox.hpp"

namespace fs = std::filesystem;

namespace {

const std::string kBuildDir = SYSGLINT_BUILD_DIR;
const std::string kPackageDir = SYSGLINT_PACKAGE_DIR;
const std::string kSourceDir = SYSGLINT_SOURCE_DIR;
const std::string kVersion = SYSGLINT_VERSION;
const std::string kManSuffix = SYSGLINT_MAN_SUFFIX;              // ".gz", or empty without gzip
const std::string kArchitecture = SYSGLINT_DEBIAN_ARCHITECTURE;  // the package's, as configured

// --- Helpers -----------------------------------------------------------------

using commands::Result;
using commands::runCommand;
using commands::ScratchDir;
using commands::succeeded;

// Every file or link under root, as a path relative to root.
std::set<std::string> filesUnder(const fs::path &root) {
    std::set<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory() || entry.is_symlink())
            files.insert(fs::relative(entry.path(), root).string());
    return files;
}

std::string joined(const std::set<std::string> &names) {
    std::string text;
    for (const auto &name : names)
        text += "  " + name + "\n";
    return text;
}

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The text of a manual page as installed: compressed or not.
std::string manualText(const fs::path &page) {
    if (kManSuffix.empty())
        return sandbox::readFile(page.string());
    const std::vector<std::string> argv{"gzip", "-dc", page.string()};
    const auto result = runCommand(argv);
    EXPECT_TRUE(succeeded(argv, result));
    return result.out;
}

std::string debPath() { return kPackageDir + "/sysglint_" + kVersion + "_" + kArchitecture + ".deb"; }
std::string tarballTopDir() { return "sysglint-" + kVersion + "-linux-" + kArchitecture; }
std::string tarballPath() { return kPackageDir + "/" + tarballTopDir() + ".tar.gz"; }

// Fails the test at once when a package has not been built.
#define PACKAGE_REQUIRED(path) ASSERT_TRUE(fs::exists(path)) << path << " is missing: build the packages first (cpack)"

// --- Ways of installing ------------------------------------------------------

struct Way {
    std::string name;
    std::string prefix;                    // where bin/ and share/ land, relative to the root
    std::set<std::string> extraFiles;      // beyond the programs and manual pages
    bool fromThisBuild;                    // the programs are the build's own bytes
    bool directoriesByUmask;               // it brings no directories: they are made by the umask
    std::function<std::string()> package;  // the package it unpacks, if any
    std::function<std::vector<std::string>(const fs::path &root)> command;
    std::function<std::vector<std::string>(const fs::path &root)> env;
};

// Test output names the way, not the bytes of its record.
void PrintTo(const Way &way, std::ostream *out) { *out << way.name; }

std::vector<std::string> noEnv(const fs::path &) { return {}; }

std::vector<Way> ways() {
    const auto cmakeInstall = [](const std::string &prefix) {
        return [prefix](const fs::path &) {
            return std::vector<std::string>{SYSGLINT_CMAKE_COMMAND, "--install", kBuildDir, "--prefix", prefix};
        };
    };
    const auto destdir = [](const fs::path &root) { return std::vector<std::string>{"DESTDIR=" + root.string()}; };
    const std::string doc = "usr/share/doc/sysglint/";
    return {
        {"CMakeInstallToUsr", "usr", {}, true, false, nullptr, cmakeInstall("/usr"), destdir},
        {"CMakeInstallToOpt", "opt/sysglint", {}, true, false, nullptr, cmakeInstall("/opt/sysglint"), destdir},
        {"DebianPackage",
         "usr",
         {doc + "copyright", doc + "changelog.gz", doc + "README.md.gz"},
         false,
         false,
         debPath,
         [](const fs::path &root) {
             return std::vector<std::string>{"dpkg", "-x", debPath(), root.string()};
         },
         noEnv},
        {"Tarball",
         tarballTopDir(),
         {},
         false,
         true,
         tarballPath,
         [](const fs::path &root) {
             return std::vector<std::string>{"tar", "-xzf", tarballPath(), "-C", root.string()};
         },
         noEnv},
    };
}

class Installed : public ::testing::TestWithParam<Way> {
protected:
    void SetUp() override {
        THIS_BUILD_REQUIRED();
        if (GetParam().package)
            PACKAGE_REQUIRED(GetParam().package());
        const auto argv = GetParam().command(scratch_.path());
        const auto result = runCommand(argv, GetParam().env(scratch_.path()));
        ASSERT_TRUE(succeeded(argv, result));
    }
    fs::path at(const std::string &relative) const { return scratch_.path() / GetParam().prefix / relative; }
    const fs::path &root() const { return scratch_.path(); }

private:
    ScratchDir scratch_;
};

TEST_P(Installed, HoldsTheProgramsAndTheirManualPagesAlone) {
    const auto &way = GetParam();
    std::set<std::string> expected = way.extraFiles;
    for (const std::string file :
         {"bin/sysglint", "bin/sysglint.new", "share/man/man1/sysglint.1", "share/man/man1/sysglint.new.1"})
        expected.insert(way.prefix + "/" + file + (file.starts_with("share/") ? kManSuffix : ""));
    const auto found = filesUnder(root());
    EXPECT_EQ(found, expected) << "installed:\n" << joined(found) << "expected:\n" << joined(expected);

    // Whatever the umask of whoever built or installed; but the tarball's
    // directories are made by the umask of whoever unpacks it.
    const auto directoryMode = way.directoriesByUmask ? fs::perms(0777 & ~currentUmask()) : fs::perms(0755);
    for (const auto &entry : fs::recursive_directory_iterator(root() / way.prefix))
        if (entry.is_directory() && !entry.is_symlink())
            EXPECT_EQ(entry.status().permissions() & fs::perms::all, directoryMode) << entry.path();
    for (const std::string program : {"bin/sysglint", "bin/sysglint.new"}) {
        const auto permissions = fs::status(at(program)).permissions();
        EXPECT_EQ(permissions & fs::perms::all, fs::perms(0755)) << program;
    }
    if (way.fromThisBuild) {
        EXPECT_EQ(sandbox::readFile(at("bin/sysglint").string()), sandbox::readFile(sandbox::compactProgram()));
        EXPECT_EQ(sandbox::readFile(at("bin/sysglint.new").string()), sandbox::readFile(sandbox::fullProgram()));
    }
    for (const std::string page : {"sysglint.1", "sysglint.new.1"}) {
        const auto installed = at("share/man/man1/" + page + kManSuffix);
        EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, fs::perms(0644)) << page;
        EXPECT_EQ(manualText(installed), sandbox::readFile(kSourceDir + "/man/" + page)) << page;
    }
}

// No sandbox: the programs run straight from the scratch root, on this
// machine's facts, so only the shape of each report is known.
TEST_P(Installed, ProgramsRunFromThere) {
    struct Program {
        std::string path;
        std::string greetingEnd;  // what ends the greeting line
        int lines;
    };
    for (const Program &program :
         {Program{"bin/sysglint.new", "\033[0m \n", 11}, Program{"bin/sysglint", "\033[0m\n", 10}}) {
        const std::vector<std::string> argv{at(program.path).string()};
        const auto result = runCommand(argv);
        EXPECT_EQ(result.status, 0) << program.path;
        EXPECT_EQ(result.err, "") << program.path;
        EXPECT_TRUE(result.out.starts_with("\n\033[1m\033[37mwelcome, ")) << sandbox::visible(result.out);
        EXPECT_NE(result.out.find("\u2665" + program.greetingEnd), std::string::npos) << sandbox::visible(result.out);
        EXPECT_TRUE(result.out.ends_with("\n\n")) << sandbox::visible(result.out);
        EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), program.lines)
            << sandbox::visible(result.out);
    }
}

TEST_P(Installed, ProgramsWriteTheGoldenReports) {
    SANDBOX_REQUIRED();
    sandbox::Scene scene;
    scene.env = {{"FAKESYS_SYSNAME", "Linux"}, {"FAKESYS_RELEASE", "6.1.0"}, {"FAKESYS_PROCS", "123"}};
    for (const auto &[program, golden] : std::map<std::string, std::string>{
             {"bin/sysglint.new", "golden/full-sample.txt"}, {"bin/sysglint", "golden/compact-sample.txt"}}) {
        const auto outcome = sandbox::run(at(program).string(), scene);
        EXPECT_TRUE(sandbox::cleanExit(outcome)) << program;
        EXPECT_TRUE(sandbox::sameReport(sandbox::readFile(reports::sourcePath(golden)), outcome.out)) << program;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, Installed, ::testing::ValuesIn(ways()), [](const ::testing::TestParamInfo<Way> &info) {
    return info.param.name;
});

// --- The README's tarball lines over a private ~/.local ---------------------

// A line of the README that unpacks the tarball into ~/.local: taken by its
// name (tools/readme-line) and run as printed, with VERSION and ARCH put in,
// from a folder that holds the tarball where the line looks for it.
struct TarballLine {
    std::string name;
    std::string readmeName;
    std::string tarballFolder;  // relative to the folder the line runs in
};

// The tar the line finds: the machine's GNU tar, or busybox's, as in a bare
// system of busybox alone.
struct Tar {
    std::string name;
    std::string program;  // looked up on PATH, and run as tar
    std::string package;  // Debian's, that brings it
};

void PrintTo(const TarballLine &line, std::ostream *out) { *out << line.name; }
void PrintTo(const Tar &tar, std::ostream *out) { *out << tar.name; }

const std::vector<TarballLine> kTarballLines = {
    {"Download", "untar", "."},
    {"Install", "built-untar", "build/release/packages"},
};
const std::vector<Tar> kTars = {{"GnuTar", "tar", "tar"}, {"BusyboxTar", "busybox", "busybox-static"}};

// Not 022, so that a folder made with the mode of a tarball's entry (755) in
// place of the umask's shows.
constexpr mode_t kUnpackUmask = 027;
// As root, ~/.local belongs to another account, so that a tar that hands a
// directory to the tarball's owner shows too.
constexpr uid_t kHomeOwner = 4321;

std::string modeAndOwner(mode_t mode, uid_t uid, gid_t gid) {
    std::ostringstream text;
    text << std::oct << mode << std::dec << " " << uid << ":" << gid;
    return text.str();
}

std::string modeAndOwner(const fs::path &path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return "missing";
    return modeAndOwner(status.st_mode & 07777, status.st_uid, status.st_gid);
}

std::string described(const std::map<std::string, std::string> &directories) {
    std::string text;
    for (const auto &[path, state] : directories)
        text += "  " + path + ": " + state + "\n";
    return text;
}

class TarballIntoHome : public ::testing::TestWithParam<std::tuple<TarballLine, Tar>> {};

// The existing folders of ~/.local keep their mode and owner; those the
// tarball needs are made by the umask, the user's own.
TEST_P(TarballIntoHome, LeavesAPrivateLocalAsItWas) {
    THIS_BUILD_REQUIRED();
    PACKAGE_REQUIRED(tarballPath());
    const auto &[line, tar] = GetParam();
    const std::string tarProgram = commands::onPath(tar.program);
    if (tarProgram.empty()) {
        const std::string why = tar.program + " is not installed (apt-get install " + tar.package + ")";
        if (sandbox::skipIsFailure())
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    const std::vector<std::string> find{kSourceDir + "/tools/readme-line", line.readmeName};
    const auto found = runCommand(find);
    ASSERT_TRUE(succeeded(find, found));
    std::string command = found.out.substr(0, found.out.find('\n'));
    for (const auto &[placeholder, value] :
         std::vector<std::pair<std::string, std::string>>{{"VERSION", kVersion}, {"ARCH", kArchitecture}})
        for (auto at = command.find(placeholder); at != std::string::npos; at = command.find(placeholder, at))
            command.replace(at, placeholder.size(), value);

    const ScratchDir scratch;
    const fs::path home = scratch.path() / "home";
    const fs::path local = home / ".local";
    const bool root = geteuid() == 0;
    const uid_t owner = root ? kHomeOwner : geteuid();
    const gid_t group = root ? kHomeOwner : getegid();
    const auto named = [](const fs::path &relative) {
        return relative == "." ? std::string("~/.local") : "~/.local/" + relative.string();
    };
    std::map<std::string, std::string> expected;
    for (const std::string folder : {".", "bin", "share"}) {
        const fs::path path = local / folder;
        fs::create_directories(path);
        ASSERT_EQ(chown(path.c_str(), owner, group), 0) << path;
        ASSERT_EQ(chmod(path.c_str(), 0700), 0) << path;
        expected[named(folder)] = modeAndOwner(0700, owner, group);
    }
    for (const std::string folder : {"share/man", "share/man/man1"})
        expected[named(folder)] = modeAndOwner(0777 & ~kUnpackUmask, geteuid(), getegid());

    const fs::path folder = scratch.path() / "folder";
    fs::create_directories(folder / line.tarballFolder);
    fs::create_symlink(tarballPath(), folder / line.tarballFolder / (tarballTopDir() + ".tar.gz"));
    const fs::path tarDir = scratch.path() / "tar";
    fs::create_directories(tarDir);
    fs::create_symlink(tarProgram, tarDir / "tar");
    const char *path = std::getenv("PATH");
    std::ostringstream script;
    script << "umask " << std::oct << kUnpackUmask << " && cd '" << folder.string() << "' && " << command;
    const std::vector<std::string> argv{
        "env",
        "HOME=" + home.string(),
        "PATH=" + tarDir.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin"),
        "sh",
        "-c",
        script.str()};
    const auto result = runCommand(argv);
    ASSERT_TRUE(succeeded(argv, result));

    std::set<std::string> files;
    for (const std::string file :
         {"bin/sysglint", "bin/sysglint.new", "share/man/man1/sysglint.1", "share/man/man1/sysglint.new.1"})
        files.insert(file + (file.starts_with("share/") ? kManSuffix : ""));
    const auto unpacked = filesUnder(local);
    EXPECT_EQ(unpacked, files) << "unpacked:\n" << joined(unpacked) << "expected:\n" << joined(files);
    std::map<std::string, std::string> directories{{named("."), modeAndOwner(local)}};
    for (const auto &entry : fs::recursive_directory_iterator(local))
        if (entry.is_directory() && !entry.is_symlink())
            directories[named(fs::relative(entry.path(), local))] = modeAndOwner(entry.path());
    EXPECT_TRUE(directories == expected) << command << "\nleft the folders (mode, owner) so:\n"
                                         << described(directories) << "where they should be:\n"
                                         << described(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TarballIntoHome, ::testing::Combine(::testing::ValuesIn(kTarballLines), ::testing::ValuesIn(kTars)),
    [](const ::testing::TestParamInfo<std::tuple<TarballLine, Tar>> &info) {
        return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
    }
);

// --- The Debian package's own metadata and documents ------------------------

class DebianPackage : public ::testing::Test {
protected:
    void SetUp() override { THIS_BUILD_REQUIRED(); }
};

// The fields of control-file text, by name, each continuation line after a
// newline as written; where stanzas name a field twice, the last one's.
std::map<std::string, std::string> fieldsOf(const std::string &text) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(text);
    std::string line;
    std::string current;
    while (std::getline(lines, line)) {
        if (line.starts_with("#"))
            continue;
        if (!line.empty() && line[0] == ' ') {
            fields[current] += "\n" + line;
            continue;
        }
        const auto colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        current = line.substr(0, colon);
        fields[current] = line.substr(colon + 2);
    }
    return fields;
}

// The control fields of the package, by name.
std::map<std::string, std::string> controlFields() {
    const std::vector<std::string> argv{"dpkg-deb", "--field", debPath()};
    const auto result = runCommand(argv);
    EXPECT_TRUE(succeeded(argv, result));
    return fieldsOf(result.out);
}

TEST_F(DebianPackage, ControlFieldsDescribeThisRelease) {
    PACKAGE_REQUIRED(debPath());
    auto fields = controlFields();
    EXPECT_EQ(fields["Package"], "sysglint");
    EXPECT_EQ(fields["Version"], kVersion);
    EXPECT_EQ(fields["Architecture"], kArchitecture);
    EXPECT_EQ(fields["Section"], "utils");
    EXPECT_EQ(fields["Priority"], "optional");
    EXPECT_TRUE(sandbox::Pattern(".+ <[^ @]+@[^ @]+>").match(fields["Maintainer"]).has_value()) << fields["Maintainer"];
    EXPECT_TRUE(fields["Homepage"].starts_with("https://")) << fields["Homepage"];
    // The description is debian/control's, the one place it is written, as
    // Debian's own build of the package would carry it: a synopsis line,
    // then the extended description.
    const auto recipe = fieldsOf(sandbox::readFile(kSourceDir + "/debian/control"))["Description"];
    EXPECT_NE(recipe.find("\n "), std::string::npos) << "debian/control: " << recipe;
    EXPECT_EQ(fields["Description"], recipe) << "the package's Description is not debian/control's";
    // Each package once, as Debian's own tools write the field: two clauses
    // of one package are two answers to what it needs. Which libc6 is
    // DebianPackageDeclaresItsCLibrary's to check.
    std::map<std::string, int> named;
    for (const auto &groups : sandbox::Pattern("(?:^|[,|])\\s*([a-z0-9][a-z0-9+.-]*)").searchAll(fields["Depends"]))
        ++named[groups[1]];
    EXPECT_TRUE(named.contains("libc6")) << fields["Depends"];
    for (const auto &[package, count] : named)
        EXPECT_EQ(count, 1) << package << " in " << fields["Depends"];
}

// The ELF machine of a file as readelf names it, as the list does; empty
// where readelf finds none.
std::string elfMachine(const std::string &path) {
    const std::vector<std::string> argv{"readelf", "-h", path};
    const auto result = runCommand(argv);
    EXPECT_TRUE(succeeded(argv, result));
    static const sandbox::Pattern machine(R"((?:^|\n) *Machine: *([^\n]*[^\n ]))");
    const auto groups = machine.search(result.out);
    return groups ? (*groups)[1] : "";
}

// The label must name what the programs inside run on: a cross build's package
// is not for the machine that built it. The release architectures give each
// label's ELF machine.
TEST_F(DebianPackage, ArchitectureIsThatOfItsPrograms) {
    PACKAGE_REQUIRED(debPath());
    const auto label = controlFields()["Architecture"];
    const auto list = architectures::read(kSourceDir);
    const auto listed = std::find_if(list.begin(), list.end(), [&](const auto &a) { return a.debian == label; });
    if (listed == list.end())
        GTEST_SKIP() << architectures::kList << " has no row of " << label
                     << ", the package's architecture, to give its ELF machine";
    const std::string from = " (" + architectures::kList + ":" + std::to_string(listed->line) + ")";
    const ScratchDir root;
    const std::vector<std::string> argv{"dpkg", "-x", debPath(), root.path().string()};
    ASSERT_TRUE(succeeded(argv, runCommand(argv)));
    for (const std::string program : {"usr/bin/sysglint", "usr/bin/sysglint.new"})
        EXPECT_EQ(elfMachine((root.path() / program).string()), listed->machine)
            << program << ", for " << label << from;
    // The build's own programs, before stripping, are of the same architecture.
    for (const auto &program : {sandbox::compactProgram(), sandbox::fullProgram()})
        EXPECT_EQ(elfMachine(program), listed->machine) << program << ", for " << label << from;
}

TEST_F(DebianPackage, FilesBelongToRoot) {
    PACKAGE_REQUIRED(debPath());
    const std::vector<std::string> argv{"dpkg-deb", "--contents", debPath()};
    const auto result = runCommand(argv);
    ASSERT_TRUE(succeeded(argv, result));
    std::istringstream lines(result.out);
    std::string line;
    int entries = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string mode;
        std::string owner;
        words >> mode >> owner;
        EXPECT_EQ(owner, "root/root") << line;
        EXPECT_TRUE(mode == "drwxr-xr-x" || mode == "-rwxr-xr-x" || mode == "-rw-r--r--") << line;
        ++entries;
    }
    EXPECT_GT(entries, 0);
}

TEST_F(DebianPackage, DocumentsNameThisVersionAndTheLicence) {
    PACKAGE_REQUIRED(debPath());
    const ScratchDir root;
    const std::vector<std::string> argv{"dpkg", "-x", debPath(), root.path().string()};
    ASSERT_TRUE(succeeded(argv, runCommand(argv)));
    const fs::path doc = root.path() / "usr/share/doc/sysglint";

    const std::vector<std::string> unzip{"gzip", "-dc", (doc / "changelog.gz").string()};
    const auto changelog = runCommand(unzip);
    ASSERT_TRUE(succeeded(unzip, changelog));
    EXPECT_TRUE(changelog.out.starts_with("sysglint (" + kVersion + ") ")) << changelog.out;
    EXPECT_NE(sandbox::readFile(kSourceDir + "/CHANGELOG.md").find("\n## [" + kVersion + "] - "), std::string::npos)
        << "CHANGELOG.md has no entry for " << kVersion;

    // The licence, word for word, as the copyright file's licence paragraph.
    const std::string copyright = sandbox::readFile((doc / "copyright").string());
    EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos) << copyright;
    std::istringstream licence(sandbox::readFile(kSourceDir + "/LICENSE"));
    std::string line;
    while (std::getline(licence, line))
        EXPECT_NE(copyright.find("\n " + (line.empty() ? "." : line) + "\n"), std::string::npos) << line;
}

}  // namespace
