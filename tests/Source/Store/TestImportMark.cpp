// The mark of an import under way: written whole or not at all, read back,
// and a mark no import wrote told as one whose lines are not known, once,
// with the book left as it is.

#include "StoreTestKit.h"

#include "UException.h"
#include "UFaultEnv.h"
#include "UFile.h"
#include "UImportMark.h"
#include "UStoreData.h"
#include "UTextConst.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tv;
using namespace tv::testkit;

namespace {

const std::string Folder = "/data";
const std::string MarkPath = Folder + "/" + ImportMarkFileName;

// A failed write or flush leaves no mark, nor the one before it changed;
// the failure names the file and the system's reason.
TEST(ImportMark, AFailedSetLeavesTheMarkAsItWas)
{
    for (const bool before : {false, true}) {
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(std::string(before ? "a mark there, " : "none there, ") + "step " + std::to_string(step));
            TFaultEnv env;
            TImportMark mark(env, Folder);
            if (before)
                mark.Set(7);
            if (step == 1)
                env.FailWrite(1);
            else if (step == 2)
                env.FailSync(1);
            else
                env.FailRename(1);
            try {
                mark.Set(1234);
                ADD_FAILURE() << "no failure";
            } catch (const EFileError& e) {
                EXPECT_NE(e.Path().find(ImportMarkFileName), std::string::npos);
            }
            env.ClearFaults();
            int32_t first = 0;
            EXPECT_EQ(mark.Read(first), before ? TImportMark::imSet : TImportMark::imNone);
            if (before) {
                EXPECT_EQ(first, 7);
            }
            mark.Set(1234);
            EXPECT_EQ(mark.Read(first), TImportMark::imSet);
            EXPECT_EQ(first, 1234);
            EXPECT_TRUE(mark.Clear());
            EXPECT_EQ(mark.Read(first), TImportMark::imNone);
            EXPECT_TRUE(env.Names().empty()) << "no temporary file stays";
        }
    }
}

// Files that hold no mark: the start says that the import's lines are not
// known, once, and changes nothing of the book.
TEST(ImportMark, AMarkThatCannotBeReadIsToldOnce)
{
    LoadEnglishTexts();
    const std::string cases[] = {
        "", "import \n", "import 12", "import -5\n", "import 0\n", "import 2147483648\n", "import 12 \n",
        "import 99999999999999999999\n", "\xD0\x86mport 3\n", std::string(4096, '7'),
        "import " + std::string(22, '0') + "12\n" + std::string(100, 'x'),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE("mark \"" + bytes.substr(0, 40) + "\"");
        TProgramFolder folder;
        std::filesystem::create_directory(folder.Path() + "Data");
        TFaultEnv env;
        {
            TStore store;
            store.SetEnv(&env);
            store.Open(true, "Data");
            store.InsertGoods("1", "Zucchini", "2.00", "10.00", "5", "");
        }
        const std::string goods = env.Contents(folder.Path() + "Data/store.dat");
        env.SetContents(folder.Path() + "Data/" + ImportMarkFileName, bytes);
        for (const bool first : {true, false}) {
            TRecordingMessages messages;
            TStore store;
            store.SetEnv(&env);
            store.Open(false, "Data");
            ASSERT_EQ(messages.Boxes.size(), first ? 1u : 0u);
            if (first) {
                EXPECT_EQ(messages.Boxes[0].Text, TextTable[SlotImportMarkDamaged]);
                EXPECT_EQ(messages.Boxes[0].Caption, TextTable[SlotRepairCaption]);
            }
            EXPECT_EQ(store.Goods().RecordCount(), 1);
        }
        EXPECT_TRUE(env.Contents(folder.Path() + "Data/store.dat") == goods);
    }
}

// A temporary file a cut left beside the mark goes with it.
TEST(ImportMark, ClearTakesALeftoverTemporaryFile)
{
    TFaultEnv env;
    env.SetContents(MarkPath + ".tmp", "import 1");
    TImportMark mark(env, Folder);
    int32_t first = 0;
    EXPECT_EQ(mark.Read(first), TImportMark::imNone);
    EXPECT_TRUE(mark.Clear());
    EXPECT_TRUE(env.Names().empty());
}

} // namespace
