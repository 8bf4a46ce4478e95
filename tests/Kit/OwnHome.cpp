/*
 * Makes one temporary home per test process and points HOME, the XDG folders and TMPDIR into it
 * before main runs. Test programs started from it inherit TV_TEST_HOME and reuse the same folder.
 * EmptyOwnHome clears home and runtime between tests, then recreates the config and data folders.
 */
#include "OwnHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tv::testkit {

namespace {

// Names the folder for the test programs a test starts.
constexpr const char* OwnHomeVariable = "TV_TEST_HOME";

class TOwnHome {
public:
    TOwnHome()
    {
        // When reusing a folder, FOwner stays 0, so the destructor never removes it.
        if (const char* shared = std::getenv(OwnHomeVariable); shared && fs::is_directory(shared)) {
            Base = shared;
            return;
        }
        // mkdtemp replaces the XXXXXX in place, which is why the buffer must be writable.
        std::string pattern = (fs::temp_directory_path() / "tvhome-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror(pattern.c_str());
            std::abort();
        }
        Base = pattern;
        FOwner = ::getpid();
        std::error_code ec;
        fs::create_directory(Base + "/tmp", ec);
        ::mkdir((Base + "/runtime").c_str(), 0700);
        Fill();
        // Aborts here instead of letting tests run against a half-made home.
        if (!fs::is_directory(Base + "/home/.local/share") || !fs::is_directory(Base + "/tmp") ||
            !fs::is_directory(Base + "/runtime")) {
            std::fprintf(stderr, "%s: the test's home could not be made\n", Base.c_str());
            std::abort();
        }
        ::setenv(OwnHomeVariable, Base.c_str(), 1);
        ::setenv("HOME", (Base + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (Base + "/home/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (Base + "/home/.local/share").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (Base + "/runtime").c_str(), 1);
        ::setenv("TMPDIR", (Base + "/tmp").c_str(), 1);
    }
    // Only the program that made the folder removes it: not a test program
    // it started, nor a child forked by a test that ends through exit().
    ~TOwnHome()
    {
        if (::getpid() != FOwner) return;
        std::error_code ec;
        fs::remove_all(Base, ec);
    }

    void Fill() const
    {
        std::error_code ec;
        fs::create_directories(Base + "/home/.config", ec);
        fs::create_directories(Base + "/home/.local/share", ec);
    }

    std::string Base;

private:
    pid_t FOwner = 0;
};

// A namespace-scope object, so the variables are set during static initialization, before any test
// reads them.
const TOwnHome Home;

void EmptyFolder(const std::string& folder)
{
    std::error_code ec;
    // With the error_code overload, a missing folder simply gives no entries instead of throwing.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        std::error_code rm;
        fs::remove_all(entry.path(), rm);
    }
}

} // namespace

std::string OwnHome() { return Home.Base + "/home"; }

void EmptyOwnHome()
{
    EmptyFolder(Home.Base + "/home");
    EmptyFolder(Home.Base + "/runtime");
    // Emptying home removed .config and .local/share, so Fill recreates them.
    Home.Fill();
}

} // namespace tv::testkit
