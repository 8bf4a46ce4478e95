#pragma once
// The environment of this process with some variables set, for a child
// process: a test never changes its own environment while threads may read
// it, so another environment goes to a child.
//
//     testkit::TChildEnvironment env({{"QT_QPA_PLATFORM", "offscreen"}});
//     posix_spawn(&pid, program, nullptr, nullptr, argv, env.Data());

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace tv::testkit {

class TChildEnvironment {
public:
    explicit TChildEnvironment(std::initializer_list<std::pair<std::string, std::string>> set)
    {
        for (const auto& [name, value] : set)
            FSet.push_back(name + "=" + value);
        for (char** v = environ; *v; ++v)
            if (!Replaced(*v)) FEntries.push_back(*v);
        for (std::string& entry : FSet)
            FEntries.push_back(entry.data());
        FEntries.push_back(nullptr);
    }
    TChildEnvironment(const TChildEnvironment&) = delete;
    TChildEnvironment& operator=(const TChildEnvironment&) = delete;

    // "NAME=value" entries ending in a null pointer, alive with the object.
    char** Data() { return FEntries.data(); }

private:
    bool Replaced(const char* entry) const
    {
        for (const std::string& set : FSet)
            if (std::strncmp(entry, set.c_str(), set.find('=') + 1) == 0) return true;
        return false;
    }

    std::vector<std::string> FSet;
    std::vector<char*> FEntries;
};

} // namespace tv::testkit
