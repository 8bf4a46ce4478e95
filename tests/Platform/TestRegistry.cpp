/*
 * Tests the registry store, a text file of keys and typed values under the test's own home, read
 * and written through TRegistry objects. Each test runs on an emptied home, so the store file is
 * missing when it begins and no values carry over between tests. The tests cover where the store
 * lives, typed values read back by a fresh object, errors on a type mismatch, paths from the root
 * or from the open key, deletion, a blocked store folder, damaged lines, and two threads writing
 * at once.
 */
#include "URegistry.h"

#include "OwnHome.h"

#include "UFileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace tv;

namespace {

const std::string UninstallKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnovell";

// SetUp and TearDown both empty the home, so each test starts without a store file and leaves none
// behind.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { testkit::EmptyOwnHome(); }
    void TearDown() override { testkit::EmptyOwnHome(); }
    // The expected paths are built from HOME itself, so the first test checks that the store
    // resolves inside this home.
    static std::string ConfigHome() { return testkit::OwnHome() + "/.config"; }
    static std::string StoreFile() { return ConfigHome() + "/tarnovell/registry"; }
};

} // namespace

TEST_F(RegistryTest, StoreLivesUnderTheUsersConfigFolder)
{
    EXPECT_EQ(TRegistry::DefaultStoreFile(), StoreFile());
    TRegistry reg;
    EXPECT_EQ(reg.StoreFile(), StoreFile());
    EXPECT_FALSE(reg.OpenKey(UninstallKey, false));
    std::string data;
    EXPECT_FALSE(ReadWholeFile(StoreFile(), data)) << "opening without create writes nothing";
}

TEST_F(RegistryTest, TypedValuesSurviveAFreshObject)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(UninstallKey, true));
        // The text holds a quote, CR LF and a backslash, which a line-based store must escape to
        // read them back unchanged.
        reg.WriteString("DisplayName", "Tarnovell \"1\"\r\nback\\slash");
        reg.WriteInteger("NoModify", -2);
        reg.WriteBinaryData("Password", {0x10, 0x27, 0, 0, 0, 0, 0, 0});
        // An empty binary value still exists and reads back empty; a missing name read as binary
        // throws instead.
        reg.WriteBinaryData("Empty", {});
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(UninstallKey, false));
    EXPECT_EQ(reg.ReadString("DisplayName"), "Tarnovell \"1\"\r\nback\\slash");
    EXPECT_EQ(reg.ReadInteger("NoModify"), -2);
    EXPECT_EQ(reg.ReadBinaryData("Password"), (std::vector<uint8_t>{0x10, 0x27, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(reg.ReadBinaryData("Empty").empty());
    EXPECT_EQ(reg.GetDataType("DisplayName"), TRegDataType::rdString);
    EXPECT_EQ(reg.GetDataType("NoModify"), TRegDataType::rdInteger);
    EXPECT_EQ(reg.GetDataType("Password"), TRegDataType::rdBinary);
    EXPECT_EQ(reg.GetDataType("Missing"), TRegDataType::rdUnknown);
    // Sizes in bytes: 8 for the binary value, 4 for an integer, and -1 for a name that does not
    // exist.
    EXPECT_EQ(reg.GetDataSize("Password"), 8);
    EXPECT_EQ(reg.GetDataSize("NoModify"), 4);
    EXPECT_EQ(reg.GetDataSize("Missing"), -1);
    EXPECT_TRUE(reg.ValueExists("password")) << "names ignore letter case";
    EXPECT_FALSE(reg.ValueExists("Missing"));
}

TEST_F(RegistryTest, ReadingAnotherTypeRaises)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(UninstallKey, true));
    reg.WriteInteger("Number", 5);
    reg.WriteString("Text", "x");
    EXPECT_THROW(reg.ReadString("Number"), ERegistryException);
    EXPECT_THROW(reg.ReadBinaryData("Text"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
    // A missing binary value throws, but a missing string reads as "".
    EXPECT_THROW(reg.ReadBinaryData("Missing"), ERegistryException);
    EXPECT_EQ(reg.ReadString("Missing"), "");
    // Writing a string under an integer's name replaces the value and its type.
    reg.WriteString("Number", "now text");
    EXPECT_EQ(reg.ReadString("Number"), "now text");
}

TEST_F(RegistryTest, PathsFromRootAndFromOpenKey)
{
    TRegistry reg;
    // A leading backslash starts from the root; the next path, without one, is taken below the
    // open key, so CurrentPath becomes SOFTWARE\Vendor\Sub\Leaf, shown without the leading
    // backslash.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Vendor", true));
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\Vendor");
    ASSERT_TRUE(reg.OpenKey("Sub\\Leaf", true));
    EXPECT_EQ(reg.CurrentPath(), "SOFTWARE\\Vendor\\Sub\\Leaf");
    reg.CloseKey();
    // With no key open, a path without a leading backslash also counts from the root; names match
    // in any letter case, but only whole key names, so "Su" is not found.
    EXPECT_TRUE(reg.KeyExists("SOFTWARE\\Vendor\\Sub"));
    EXPECT_TRUE(reg.KeyExists("\\software\\vendor\\sub\\leaf"));
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\Vendor\\Su"));

    // Deleting Sub takes Leaf with it and keeps Vendor; a second delete returns false.
    EXPECT_TRUE(reg.DeleteKey("\\SOFTWARE\\Vendor\\Sub"));
    EXPECT_FALSE(reg.KeyExists("\\SOFTWARE\\Vendor\\Sub\\Leaf"));
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE\\Vendor"));
    EXPECT_FALSE(reg.DeleteKey("\\SOFTWARE\\Vendor\\Sub"));
}

TEST_F(RegistryTest, DeletedValueAndDeletedOpenKey)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(UninstallKey, true));
    reg.WriteString("A", "1");
    EXPECT_TRUE(reg.DeleteValue("a"));
    EXPECT_FALSE(reg.ValueExists("A"));
    EXPECT_FALSE(reg.DeleteValue("A"));

    // Another object deletes the key in the store; the first object's next write finds its open
    // key gone and throws rather than making it again.
    TRegistry other;
    ASSERT_TRUE(other.DeleteKey(UninstallKey));
    EXPECT_THROW(reg.WriteString("A", "2"), ERegistryException) << "the open key is gone";
}

TEST_F(RegistryTest, UnwritableStoreRaisesOnWrite)
{
    // A regular file where the folder of the store should be stops root too.
    ASSERT_TRUE(WriteFileAtomic(ConfigHome() + "/tarnovell", "not a folder"));
    TRegistry reg;
    // With create, the blocked folder throws; without create, opening only fails.
    EXPECT_THROW(reg.OpenKey(UninstallKey, true), ERegistryException);
    EXPECT_FALSE(reg.OpenKey(UninstallKey, false));
}

TEST_F(RegistryTest, DamagedLinesAreSkipped)
{
    std::filesystem::create_directories(ConfigHome() + "/tarnovell");
    // The store skips the garbage and noise lines, a dword of two digits rather than eight, and
    // hex holding G; "\x41" inside a string reads as A.
    ASSERT_TRUE(WriteFileAtomic(StoreFile(),
        "garbage\r\n[SOFTWARE\\K]\r\n\"Good\"=dword:0000000A\r\n\"Bad\"=dword:12\r\n"
        "\"Bin\"=hex:01,0G\r\nnoise\r\n\"Text\"=\"a\\x41\"\r\n"));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\K", false));
    EXPECT_EQ(reg.ReadInteger("Good"), 10);
    EXPECT_FALSE(reg.ValueExists("Bad"));
    EXPECT_FALSE(reg.ValueExists("Bin"));
    EXPECT_EQ(reg.ReadString("Text"), "aA");
}

// Lines the store cannot read are no values, but a write keeps them with
// their key; a key deleted takes its own with it.
TEST_F(RegistryTest, AWriteKeepsTheLinesTheStoreCannotRead)
{
    std::filesystem::create_directories(ConfigHome() + "/tarnovell");
    const std::string before =
        "garbage before any key\r\n[SOFTWARE\\K]\r\n\"Good\"=dword:0000000A\r\n\"Bad\"=dword:12\r\n"
        "[half a key\r\n\"Text\"=\"a\\x41\"\r\n\r\n[SOFTWARE\\Gone]\r\nnoise of the gone key\r\n";
    ASSERT_TRUE(WriteFileAtomic(StoreFile(), before));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\K", false));
    reg.WriteInteger("New", 5);
    reg.DeleteKey("\\SOFTWARE\\Gone");
    std::string after;
    ASSERT_TRUE(ReadWholeFile(StoreFile(), after));
    // After a write, the unreadable lines are still there, and Bad still follows its own key's
    // header.
    for (const char* kept : {"garbage before any key\r\n", "\"Bad\"=dword:12\r\n", "[half a key\r\n"})
        EXPECT_NE(after.find(kept), std::string::npos) << kept << " was dropped:\n" << after;
    // Deleting SOFTWARE\Gone removes its unreadable line too.
    EXPECT_EQ(after.find("noise of the gone key"), std::string::npos) << after;
    EXPECT_LT(after.find("[SOFTWARE\\K]"), after.find("\"Bad\"")) << "kept in its key";

    TRegistry again;
    ASSERT_TRUE(again.OpenKey("\\SOFTWARE\\K", false));
    EXPECT_EQ(again.ReadInteger("Good"), 10);
    EXPECT_EQ(again.ReadInteger("New"), 5);
    EXPECT_EQ(again.ReadString("Text"), "aA");
    EXPECT_FALSE(again.ValueExists("Bad"));
    again.WriteInteger("New", 6);
    std::string third;
    ASSERT_TRUE(ReadWholeFile(StoreFile(), third));
    // A further write leaves the size unchanged, which shows the kept lines are not duplicated.
    EXPECT_EQ(third.size(), after.size()) << "the kept lines are not written twice";
}

TEST_F(RegistryTest, TwoThreadsWritingKeepEveryValue)
{
    // Each thread writes 100 rounds over ten names of its own prefix; name k last gets round 90 +
    // k (A7 gets 97), so every value surviving shows neither thread's save drops the other's.
    constexpr int Rounds = 100;
    auto writer = [](const char* prefix) {
        TRegistry reg;
        reg.OpenKey("\\SOFTWARE\\Threads", true);
        for (int i = 0; i < Rounds; ++i)
            reg.WriteInteger(prefix + std::to_string(i % 10), i);
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Threads", false));
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(reg.ReadInteger("A" + std::to_string(k)), 90 + k);
        EXPECT_EQ(reg.ReadInteger("B" + std::to_string(k)), 90 + k);
    }
}
