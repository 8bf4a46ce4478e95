#pragma once
// The test program's configuration folder, emptied for each test: it holds
// a configuration file and the registry store of a test. With helpers to
// read and write files byte for byte.

#include "OwnHome.h"
#include "UFileUtils.h"

#include <cstdlib>
#include <string>

class CfgTestDir {
public:
    CfgTestDir() { tv::testkit::EmptyOwnHome(); }
    ~CfgTestDir() { tv::testkit::EmptyOwnHome(); }
    CfgTestDir(const CfgTestDir&) = delete;
    CfgTestDir& operator=(const CfgTestDir&) = delete;

    std::string Path() const { return tv::testkit::OwnHome() + "/.config"; }
    std::string CfgFile() const { return Path() + "/tarnovell.cfg"; }

    static std::string Read(const std::string& file)
    {
        std::string data;
        tv::ReadWholeFile(file, data);
        return data;
    }
    static void Write(const std::string& file, const std::string& data)
    {
        if (!tv::WriteFileAtomic(file, data))
            std::abort();
    }
};
