#pragma once
// The fixture of the tests that cut the stock book at every step: a program
// folder with its Data folder, the English texts, and a book made once in a
// fault environment, which each run puts on an environment of its own.

#include "StoreTestKit.h"
#include "UFaultEnv.h"
#include "UStoreData.h"
#include "UTextConst.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tv::testkit {

class TStoreStartTest : public ::testing::Test {
protected:
    // make fills the new book; it is closed after.
    explicit TStoreStartTest(const std::function<void(TStore&)>& make)
    {
        LoadEnglishTexts();
        std::filesystem::create_directory(FFolder.Path() + "Data");
        TStore store;
        store.SetEnv(&FStart);
        store.Open(true, "Data");
        make(store);
        store.Close();
    }

    // The book's two files.
    std::vector<std::string> Names() const
    {
        return {FFolder.Path() + "Data/store.dat", FFolder.Path() + "Data/moves.dat"};
    }

    // The book's two files as they were made, on env.
    void LoadStart(TFaultEnv& env) const
    {
        for (const std::string& n : Names())
            env.SetContents(n, FStart.Contents(n));
    }

    TProgramFolder FFolder;
    TFaultEnv FStart;
};

} // namespace tv::testkit
