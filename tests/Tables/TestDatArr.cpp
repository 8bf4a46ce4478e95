/*
 * Tests of tv::TDatArr, which holds a data file's live records in memory as an ordered array. The
 * fixture gives it four fields and four indexes over a file in a TFaultEnv. Records come in one at
 * a time through AppendRecord, or in batches through Group().Write followed by Count. Tests then
 * read order, current element, file offsets and capacity back through SetIndex, SetCurElem and
 * GetElemText, and reopen the file to check that the block and the file agree. Parameterised
 * suites run the large-block cases at each part-thread count, and TFaultEnv makes writes fail or
 * be cut off so the state after a failed step can be checked.
 */
#include "TablesTestKit.h"
#include "UBaseFld.h"
#include "UChecked.h"
#include "UCodePage.h"
#include "UDatArr.h"
#include "UException.h"
#include "UFaultEnv.h"
#include "UFields.h"
#include "UIndex.h"
#include "UMoneyFld.h"
#include "PartThreadsKit.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <numeric>

#include <gtest/gtest.h>

namespace {

using tv::TVariant;
using tv::testkit::MessageOf;

// Expected messages: kClosed comes from every operation on a closed array, kNoIndex from sorting
// or locating with no index set.
const std::string kClosed = "Недопустимая операция при закрытом файле";
const std::string kNoIndex = "Не задан индексный объект";

// Counts its comparisons, to tell whether a sort ran.
class TCountingIntegerField : public tv::TIntegerField {
public:
    // Passing the derived class info lets the field be registered as a kind of TIntegerField while
    // keeping its own name.
    TCountingIntegerField() : TIntegerField(ClassInfo()) {}
    static const tv::TFieldClass& ClassInfo()
    {
        static const tv::TFieldClass cls = tv::TFieldClass::Derived("TCountingIntegerField",
                                                                   TIntegerField::ClassInfo());
        return cls;
    }
    int32_t CompareData(const void* a, const void* b) const override
    {
        // Counting before delegating records every comparison any sort makes, so a test can
        // compare the count before and after SetIndex to see whether sorting happened.
        ++Compares;
        return TIntegerField::CompareData(a, b);
    }
    // Sorts of large blocks compare on several threads.
    mutable std::atomic<int> Compares = 0;
};

// Bringing the base's MergeSort and SortByKeyValue into the public section lets SortRefusals call
// them directly instead of through SetIndex.
class TTestArr : public tv::TDatArr {
public:
    using TDatArr::MergeSort;
    using TDatArr::SortByKeyValue;
};

// Records of (Code: primary key, Name: string 10, Group: integer, Price: money)
// in a data file held in memory.
class DatArr : public ::testing::Test {
protected:
    // Fields lists Code, Name, Group, Price in that order, so field numbers 0 to 3 in Column and
    // GetElemText follow it. The array gets its env, file name and fields before CreateNew(true),
    // which starts an empty file.
    DatArr() : Name(10), Fields({&Code, &Name, &Group, &Price})
    {
        Code.SetName("Code");
        Code.SetPrimaryKey(true);
        Name.SetName("Name");
        Group.SetName("Group");
        Price.SetName("Price");
        ByCode = tv::TIndex::CreateNamed(&Fields, "ByCode", &Code);
        ByName = tv::TIndex::CreateNamed(&Fields, "ByName", &Name);
        ByGroup = tv::TIndex::CreateNamed(&Fields, "ByGroup", &Group);
        ByGroupName = tv::TIndex::CreateCompositeNamed(&Fields, "ByGroupName", {&Group, &Name});
        Arr.SetEnv(&Env);
        Arr.SetFileName("t.dat");
        Arr.SetFields(&Fields);
        Arr.CreateNew(true);
    }

    // Appends a record the way an insert does: cleared fields, the next key.
    void Add(const std::string& name, int32_t group = 0, int32_t code = 0)
    {
        // ApplyKeyValues puts the next key into Code after Clear, so a record added with code 0
        // takes the next key and a nonzero code overrides it, as in
        // PrimaryKeyWithDuplicatesLosesNothing.
        Fields.Clear();
        Fields.AllowEdit();
        Fields.ApplyKeyValues();
        if (code != 0) Code.SetValue(code);
        Name.SetText(name);
        Group.SetValue(group);
        Arr.AppendRecord();
        Fields.ForbidEdit();
    }

    void Reopen()
    {
        // Open(false) reloads the block from the file and comes back with no index
        // (OpenLoadsLiveRecordsInFileOrder), so callers set the index again after a reopen.
        Arr.Close();
        Arr.Open(false);
    }

    // Reads one field as text for every element in the array's current order, which is index order
    // once an index is set.
    std::vector<std::string> Column(int32_t field) const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < Arr.ElemCount(); ++i) out.push_back(Arr.GetElemText(i, field));
        return out;
    }
    std::vector<std::string> Names() const { return Column(1); }

    // Writes and counts one group of records: the names, with the next keys.
    void AddGroup(const std::vector<std::string>& names, int32_t group = 0)
    {
        AddGroup(names, std::vector<int32_t>(names.size(), group));
    }
    // Each record is Fields' DataSize bytes copied from GetRecord into one buffer, and Write
    // receives the whole buffer with its record count before Count is called.
    void AddGroup(const std::vector<std::string>& names, const std::vector<int32_t>& groups)
    {
        std::vector<uint8_t> records;
        for (size_t k = 0; k < names.size(); ++k) {
            Fields.Clear();
            Fields.AllowEdit();
            // The loop does not advance the next key, so the offset k is added: with next key 3
            // and five names the codes are 3 to 7, and afterwards the next key is 8.
            Code.SetValue(Code.GetNextKeyValue() + int32_t(k));
            Name.SetText(names[k]);
            Group.SetValue(groups[k]);
            Fields.ForbidEdit();
            records.insert(records.end(), Fields.GetRecord(), Fields.GetRecord() + Fields.DataSize());
        }
        Arr.Group().Write(records.data(), int32_t(names.size()));
        Arr.Group().Count();
    }

    // SetCurElem moves the current element and reloads the fields, so the current element is saved
    // and restored around the scan of every element's file position.
    std::vector<int32_t> Offsets()
    {
        std::vector<int32_t> out;
        const int32_t cur = Arr.GetCurElem();
        for (int32_t i = 0; i < Arr.ElemCount(); ++i) {
            Arr.SetCurElem(i);
            out.push_back(Arr.GetRecordPos());
        }
        Arr.SetCurElem(cur);
        return out;
    }

    // Members are built in declaration order, so Arr is built after the fields and indexes it uses
    // and destroyed before them.
    tv::TFaultEnv Env;
    tv::TIntegerField Code;
    tv::TStringField Name;
    // The counting field serves as Group, so SelectingIndexesKeepsTheCurrentRecord can tell
    // whether ByGroup was sorted.
    TCountingIntegerField Group;
    tv::TMoneyField Price;
    tv::TFields Fields;
    std::unique_ptr<tv::TIndex> ByCode, ByName, ByGroup, ByGroupName;
    TTestArr Arr;
};

// The tests of large blocks, on one thread and on four.
using DatArrAtThreads = tv::testkit::AtPartThreads<DatArr>;
// Runs each DatArrAtThreads test once per value from PartThreadCounts, naming each instance with
// PartThreadsName.
INSTANTIATE_TEST_SUITE_P(, DatArrAtThreads, tv::testkit::PartThreadCounts(), tv::testkit::PartThreadsName);

using V = std::vector<std::string>;

// The cases fit rounding n up to a multiple of 16, or past 64 to a multiple of a quarter of the
// highest power of two not above n. For example, 129 has 128 and a step of 32, giving 160; 1025
// has a step of 256, giving 1280.
TEST(DatArrCapacity, GrowthRule)
{
    const std::vector<std::pair<int64_t, int64_t>> cases = {
        {1, 16},    {16, 16},   {17, 32},     {40, 48},     {63, 64},      {64, 64},
        {65, 80},   {100, 112}, {128, 128},   {129, 160},   {1000, 1024},  {1025, 1280},
        {1 << 30, 1 << 30}, {(1 << 30) + 1, (1 << 30) + (1 << 28)},
    };
    for (const auto& [n, capacity] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(tv::TDatArr::GrowCapacity(n), capacity);
    }
}

// Codes run b1 and d2, then the group's d3 a4 c5 a6 e7, so name order gives the codes 4 6 1 5 2 3
// 7.
TEST_F(DatArr, GroupsJoinInIndexOrderAfterTheirEquals)
{
    Add("b");
    Add("d");
    Arr.SetIndex(ByName.get());
    AddGroup({"d", "a", "c", "a", "e"});
    EXPECT_EQ(Names(), (V{"a", "a", "b", "c", "d", "d", "e"}));
    // Equal names keep their order of appending: the old "d" first, the
    // group's two "a" in the group's order.
    EXPECT_EQ(Column(0), (V{"4", "6", "1", "5", "2", "3", "7"}));
    // The last record of the group is current.
    EXPECT_EQ(Name.GetText(), "e");
    EXPECT_EQ(Code.GetNextKeyValue(), 8);
    // The offsets are taken before the reopen so that matching them afterwards shows the group's
    // records were placed in the file where the block said they were.
    const std::vector<int32_t> offsets = Offsets();
    Reopen();
    Arr.SetIndex(ByName.get());
    EXPECT_EQ(Names(), (V{"a", "a", "b", "c", "d", "d", "e"}));
    EXPECT_EQ(Offsets(), offsets);
    EXPECT_EQ(Code.GetNextKeyValue(), 8);
}

// Past a megabyte the block comes from the system and grows and shrinks
// through the page tables; its elements stay as they were throughout.
TEST_P(DatArrAtThreads, ABlockGrownAndShrunkAcrossSystemMemoryKeepsItsElements)
{
    std::vector<std::string> all;
    for (int g = 0; g < 200; ++g) {
        std::vector<std::string> names;
        // Names are g * 10000 + k, so every name in all 200 groups is distinct and each element's
        // place can be checked against all.
        for (int k = 0; k < tv::TDatGroup::MaxRecords; ++k) names.push_back(std::to_string(g * 10000 + k));
        AddGroup(names);
        all.insert(all.end(), names.begin(), names.end());
    }
    // The byte size of the allocation, not the count, decides where the block lives, so this
    // guards that the test actually reaches the system-memory path.
    ASSERT_GT(size_t(Arr.GetCapacity()) * size_t(Arr.GetElemSize()), size_t(5) << 20);
    EXPECT_EQ(Names(), all);
    for (const int32_t n : {150000, 60000, 1000, 100000}) {
        SCOPED_TRACE(n);
        Arr.SetElemCount(n);
        // Once the count has dropped to 1000, only the first 1000 elements are kept across later
        // growth, so only that prefix is checked for every n.
        const int32_t kept = std::min<int32_t>(n, 1000);
        for (int32_t i = 0; i < kept; ++i) ASSERT_EQ(Arr.GetElemText(i, 1), all[size_t(i)]);
    }
    // SetElemCount changes only the block: after the reopen every record in the file is back in
    // order.
    Reopen();
    EXPECT_EQ(Names(), all);
}

// Bytes a shrink gave up read as zero once the block grows over them
// again, whether the system's pages or the heap hold it, inside one page
// or across several.
TEST(RecordBlock, BytesPastAShrinkAreZeroWhenTheBlockGrowsAgain)
{
    // Two MiB puts the first two rows above the megabyte past which blocks come from the system.
    const size_t system = size_t(2) << 20;
    struct Row {
        const char* name;
        size_t full, shrunk;
    };
    const Row rows[] = {
        {"system pages, within the last page", system + 4000, system + 100},
        {"system pages, across pages", system + 5 * 4096 + 10, system + 7},
        {"heap", 3000, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        tv::TRecordBlock block;
        block.Resize(r.full);
        // Filling the whole block with a nonzero pattern means any byte that survived the shrink
        // would show up as nonzero after the regrowth.
        std::memset(block.data(), 0xA5, r.full);
        block.Resize(r.shrunk);
        block.Resize(r.full);
        // The last byte kept by the shrink must still hold the pattern, so the shrink did not
        // clear what it kept.
        EXPECT_EQ(block.data()[r.shrunk - 1], 0xA5);
        size_t dirty = 0;
        for (size_t i = r.shrunk; i < r.full; ++i) dirty += block.data()[i] != 0;
        EXPECT_EQ(dirty, 0u);
    }
}

TEST_F(DatArr, SizesAndCapacityFollowTheCount)
{
    EXPECT_EQ(Arr.GetElemSize(), 28);  // 22 data bytes + 4, rounded up to 4
    // The maximum count is INT32_MAX divided by the element size, so the block's byte size stays
    // within int32: 2147483647 / 28.
    EXPECT_EQ(Arr.GetMaxElemCount(), 2147483647 / 28);
    EXPECT_EQ(Arr.GetCapacity(), 0);
    for (int i = 0; i < 16; ++i) Add("r");
    // Capacity tracks GrowCapacity of the count: 16 for 16 records, 32 for 17, 64 for 64 and 80
    // for 65.
    EXPECT_EQ(Arr.GetCapacity(), 16);
    Add("r");
    EXPECT_EQ(Arr.GetCapacity(), 32);
    while (Arr.ElemCount() < 64) Add("r");
    EXPECT_EQ(Arr.GetCapacity(), 64);
    Add("r");
    EXPECT_EQ(Arr.GetCapacity(), 80);
    // After an Add the appended record is current, so this deletes the 65th, and capacity drops
    // back to GrowCapacity(64) = 64.
    Arr.DeleteRecord();
    EXPECT_EQ(Arr.ElemCount(), 64);
    EXPECT_EQ(Arr.GetCapacity(), 64);
    Arr.Empty();
    EXPECT_EQ(Arr.ElemCount(), 0);
    EXPECT_EQ(Arr.GetCapacity(), 0);

    // A rejected count throws and leaves the count as it was, zero here.
    EXPECT_EQ(MessageOf([&] { Arr.SetElemCount(-1); }), "Задано отрицательное количество элементов массива");
    EXPECT_EQ(MessageOf([&] { Arr.SetElemCount(Arr.GetMaxElemCount() + 1); }),
              "Задано слишком большое количество элементов массива данных");
    EXPECT_EQ(Arr.ElemCount(), 0);
}

TEST_F(DatArr, OperationsOnAClosedFile)
{
    Arr.Close();
    // Each operation, Close included, must throw the closed-file message.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"ElemCount", [&] { Arr.ElemCount(); }},
        {"GetCurElem", [&] { Arr.GetCurElem(); }},
        {"SetElemCount", [&] { Arr.SetElemCount(0); }},
        {"SetCurElem", [&] { Arr.SetCurElem(0); }},
        {"GetIndex", [&] { Arr.GetIndex(); }},
        {"SetIndex", [&] { Arr.SetIndex(ByName.get()); }},
        {"InsertPosition", [&] { Arr.InsertPosition(); }},
        {"Locate", [&] { Arr.Locate(); }},
        {"Close", [&] { Arr.Close(); }},
    };
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MessageOf(op), kClosed);
    }
    // GetRecordPos on a closed array returns 0 instead of throwing.
    EXPECT_EQ(Arr.GetRecordPos(), 0);
}

TEST_F(DatArr, OpenLoadsLiveRecordsInFileOrder)
{
    Add("c");
    Add("a");
    Add("b");
    Add("d");
    Arr.SetCurElem(1);
    // Element 1 is "a" in file order, so the live records left are c, b, d.
    Arr.DeleteRecord();
    Reopen();
    EXPECT_EQ(Arr.GetIndex(), nullptr);
    EXPECT_EQ(Names(), (V{"c", "b", "d"}));
    // After an open with records, the first element is current and the fields hold it.
    EXPECT_EQ(Arr.GetCurElem(), 0);
    EXPECT_EQ(Name.GetText(), "c");
    const auto offsets = Offsets();
    // The first record starts at offset 176, and the 2 * 30 step to "b" shows the deleted record's
    // slot still lies between them.
    EXPECT_EQ(offsets[0], 32 + 36 * 4);
    EXPECT_EQ(offsets[1], offsets[0] + 2 * 30);  // the deleted record keeps its place
    // Three live records give GrowCapacity(3) = 16.
    EXPECT_EQ(Arr.GetCapacity(), 16);
}

TEST_F(DatArr, OpeningAFileOfDeletedRecordsGivesZeroFields)
{
    Add("a", 5);
    Add("b", 6);
    Arr.DeleteRecord();
    Arr.SetCurElem(0);
    Arr.DeleteRecord();
    Arr.Close();
    // The fields are set before the open so that the empty values afterwards show the open cleared
    // them.
    Fields.AllowEdit();
    Name.SetText("left");
    Group.SetValue(9);
    Fields.ForbidEdit();
    Arr.Open(false);
    EXPECT_EQ(Arr.ElemCount(), 0);
    EXPECT_EQ(Arr.GetCapacity(), 0);
    EXPECT_EQ(Name.GetText(), "");
    EXPECT_EQ(Group.GetValue(), 0);
    EXPECT_EQ(Arr.GetRecordPos(), 0);
    Arr.SetRecordPos(12345);  // nothing to find, nothing happens
    // On an empty array neither call throws, unlike SetCurElem(3) on a three-element array in
    // CurrentElementAndBookmark.
    Arr.SetCurElem(7);
}

TEST_F(DatArr, CurrentElementAndBookmark)
{
    Add("a");
    Add("b");
    Add("c");
    EXPECT_EQ(Arr.GetCurElem(), 2);
    const auto offsets = Offsets();
    Arr.SetCurElem(1);
    EXPECT_EQ(Name.GetText(), "b");
    EXPECT_EQ(Arr.GetRecordOffset(), offsets[1]);
    Arr.SetCurElem(0);
    // SetRecordPos finds the element whose record is at that file offset and makes it current,
    // loading its fields.
    Arr.SetRecordPos(offsets[2]);
    EXPECT_EQ(Arr.GetCurElem(), 2);
    EXPECT_EQ(Name.GetText(), "c");
    EXPECT_EQ(MessageOf([&] { Arr.SetCurElem(3); }), "Неверный номер текущего элемента массива");
    EXPECT_EQ(MessageOf([&] { Arr.SetCurElem(-1); }), "Неверный номер текущего элемента массива");
    // An offset that is not a record's start is rejected like an out-of-range element number, and
    // the current element stays at 2.
    EXPECT_EQ(MessageOf([&] { Arr.SetRecordPos(offsets[2] + 1); }), "Неверный физический номер записи");
    EXPECT_EQ(Arr.GetCurElem(), 2);
}

TEST_F(DatArr, AppendGoesAfterEqualKeysAndBecomesCurrent)
{
    Arr.SetIndex(ByName.get());
    Add("b", 1);
    Add("a", 2);
    Add("b", 3);
    Add("c", 4);
    Add("b", 5);
    EXPECT_EQ(Names(), (V{"a", "b", "b", "b", "c"}));
    // The groups show that equal names keep their order of appending (1, 3, 5), with each new "b"
    // placed after the earlier ones.
    EXPECT_EQ(Column(2), (V{"2", "1", "3", "5", "4"}));
    EXPECT_EQ(Arr.GetCurElem(), 3);
    EXPECT_EQ(Group.GetValue(), 5);
    Reopen();
    // Without an index the reopened file is in append order, groups 1 to 5.
    EXPECT_EQ(Column(2), (V{"1", "2", "3", "4", "5"}));
}

TEST_F(DatArr, WriteMovesTheRecordToItsPlaceAndKeepsItCurrent)
{
    Arr.SetIndex(ByName.get());
    for (const char* n : {"a", "c", "e", "g"}) Add(n);
    struct TCase {
        const char* Name;
        const char* From;
        const char* To;
        V Order;
        int32_t Cur;
    };
    // Cases run in order on the same array, each starting from the previous result: "b" renamed
    // "e" goes after the existing "e" at 2, and "g" renamed "f" stays last at 3.
    const std::vector<TCase> cases = {
        {"down to the end", "a", "z", {"c", "e", "g", "z"}, 3},
        {"up to the front", "z", "b", {"b", "c", "e", "g"}, 0},
        {"to its neighbour's place keeps it", "c", "d", {"b", "d", "e", "g"}, 1},
        {"after its equals", "b", "e", {"d", "e", "e", "g"}, 2},
        {"before the next key", "g", "f", {"d", "e", "e", "f"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto names = Names();
        const auto at = std::find(names.begin(), names.end(), std::string(c.From)) - names.begin();
        Arr.SetCurElem(static_cast<int32_t>(at));
        // The record's file offset must not change, since WriteRecord rewrites the record in place
        // and only moves its element.
        const int32_t offset = Arr.GetRecordPos();
        Fields.AllowEdit();
        Name.SetText(c.To);
        Arr.WriteRecord();
        Fields.ForbidEdit();
        EXPECT_EQ(Names(), c.Order);
        EXPECT_EQ(Arr.GetCurElem(), c.Cur);
        EXPECT_EQ(Arr.GetRecordPos(), offset);
    }
    Arr.SetIndex(nullptr);
    Reopen();
    // The index is not kept across a reopen, so it is set again to read the names in sorted order.
    Arr.SetIndex(ByName.get());
    EXPECT_EQ(Names(), (V{"d", "e", "e", "f"}));
}

TEST_F(DatArr, DeleteLeavesTheNumberOnTheFollowingRecord)
{
    for (const char* n : {"a", "b", "c"}) Add(n);
    Arr.SetCurElem(0);
    Arr.DeleteRecord();
    EXPECT_EQ(Names(), (V{"b", "c"}));
    // The current number stays put and now names the record that followed the deleted one.
    EXPECT_EQ(Arr.GetCurElem(), 0);
    Arr.SetCurElem(1);
    Arr.DeleteRecord();
    EXPECT_EQ(Arr.GetCurElem(), 1);  // one past the end
    EXPECT_EQ(Arr.ElemCount(), 1);
    Arr.SetCurElem(0);
    Arr.DeleteRecord();
    EXPECT_EQ(Arr.ElemCount(), 0);
    EXPECT_EQ(Arr.GetCurElem(), 0);
    // Deleting the last remaining record clears the fields.
    EXPECT_EQ(Name.GetText(), "");
}

TEST_F(DatArr, SelectingIndexesKeepsTheCurrentRecord)
{
    // Each record's group is its letter's character code, so ByGroup sorts them the same way as
    // ByName.
    for (const char* n : {"d", "b", "a", "c"}) Add(n, static_cast<int32_t>(n[0]));
    Arr.SetCurElem(1);  // "b"
    Arr.SetIndex(ByName.get());
    EXPECT_EQ(Names(), (V{"a", "b", "c", "d"}));
    // Changing the index keeps the same record current under its new number: "b" is 1 by name as
    // it was 1 in file order.
    EXPECT_EQ(Arr.GetCurElem(), 1);
    Arr.SetCurElem(3);  // "d"
    Arr.SetIndex(ByCode.get());
    EXPECT_EQ(Names(), (V{"d", "b", "a", "c"}));
    EXPECT_EQ(Arr.GetCurElem(), 0);
    EXPECT_EQ(Name.GetText(), "d");

    Arr.SetIndex(ByGroup.get());
    const int compares = Group.Compares;
    EXPECT_GT(compares, 0);
    // Selecting the index already in use leaves the order as it is, so the comparison count does
    // not rise.
    Arr.SetIndex(ByGroup.get());
    EXPECT_EQ(Group.Compares, compares);  // the same index is not sorted again
    Arr.SetIndex(nullptr);
    // Clearing the index keeps the last sorted order, ByGroup's a b c d, not file order.
    EXPECT_EQ(Names(), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(Arr.GetIndex(), nullptr);
}

TEST_P(DatArrAtThreads, MergeSortIsStableAcrossSizes)
{
    // 70 000: more than one thread sorts.
    for (int n : {2, 3, 17, 18, 19, 35, 36, 100, 1000, 70000}) {
        SCOPED_TRACE(n);
        Arr.Close();
        Arr.CreateNew(true);
        uint32_t seed = 12345;
        std::vector<int32_t> groups;
        std::vector<std::string> added;
        for (int i = 0; i < n; ++i) {
            // A fixed linear congruential sequence makes groups from -3 to 3 with many equal
            // values, repeatable from one run to the next.
            seed = seed * 1103515245 + 12345;
            groups.push_back(static_cast<int32_t>((seed >> 16) % 7) - 3);
            added.push_back(std::to_string(i));
        }
        // Records go in as batches of at most MaxRecords, the largest group Write takes.
        for (size_t at = 0; at < added.size(); at += tv::TDatGroup::MaxRecords) {
            const auto end = static_cast<std::ptrdiff_t>(std::min(added.size(), at + tv::TDatGroup::MaxRecords));
            const auto from = static_cast<std::ptrdiff_t>(at);
            AddGroup({added.begin() + from, added.begin() + end}, {groups.begin() + from, groups.begin() + end});
        }
        Reopen();
        Arr.SetIndex(ByGroup.get());
        std::vector<int> expected(static_cast<size_t>(n));
        std::iota(expected.begin(), expected.end(), 0);
        // The reference is a stable sort of the indices by group, so equal groups must come out in
        // append order, which is the order of their names.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return groups[a] < groups[b]; });
        std::vector<std::string> names;
        for (int i : expected) names.push_back(std::to_string(i));
        ASSERT_EQ(Names(), names);
    }
}

TEST_F(DatArr, CountingSortByPrimaryKey)
{
    for (const char* n : {"e", "d", "c", "b", "a"}) Add(n);
    Arr.SetCurElem(2);
    // The codes are e1 d2 c3 b4 a5; deleting element 2 removes c with key 3.
    Arr.DeleteRecord();  // key 3 is gone
    Arr.SetIndex(ByName.get());
    // By name the order is a5 b4 d2 e1, so ByCode has to reorder the block from a sort other than
    // file order.
    EXPECT_EQ(Column(0), (V{"5", "4", "2", "1"}));
    Arr.SetIndex(ByCode.get());
    EXPECT_EQ(Column(0), (V{"1", "2", "4", "5"}));
    EXPECT_EQ(Names(), (V{"e", "d", "b", "a"}));
}

TEST_F(DatArr, PrimaryKeyWithDuplicatesLosesNothing)
{
    Add("x", 0, 2);
    Add("y", 0, 1);
    Add("z", 0, 2);
    // ApplyKeyValues gave x, y and z the keys 1 to 3 before they were overwritten, so w gets 4.
    Add("w");  // key 4, the next key value was raised by every append
    Arr.SetIndex(ByName.get());
    Arr.SetIndex(ByCode.get());
    EXPECT_EQ(Column(0), (V{"1", "2", "2", "4"}));
    // The equal keys 2 keep file order, x before z.
    EXPECT_EQ(Names(), (V{"y", "x", "z", "w"}));
}

TEST_F(DatArr, PrimaryKeyOutsideTheKeyRangeLeavesTheBlock)
{
    Add("a");
    Add("b");
    Add("c");
    Arr.SetIndex(ByName.get());
    Arr.SetCurElem(1);
    Fields.AllowEdit();
    // With three records the next key is 4, so 99 lies outside the range of keys.
    Code.SetValue(99);  // above the next key value
    Arr.WriteRecord();
    Fields.ForbidEdit();
    Arr.SetIndex(ByGroupName.get());
    const auto before = Column(0);
    // The sort by primary key throws ERangeError and leaves both the order and the selected index
    // as ByGroupName left them.
    EXPECT_THROW(Arr.SetIndex(ByCode.get()), tv::ERangeError);
    EXPECT_EQ(Column(0), before);
    EXPECT_EQ(Arr.GetIndex(), ByGroupName.get());
}

TEST_F(DatArr, SortRefusals)
{
    Add("a");
    Add("b");
    Arr.SetIndex(ByName.get());
    // SortByKeyValue only accepts an index that is a primary key; ByName is not one.
    EXPECT_EQ(MessageOf([&] { Arr.SortByKeyValue(); }), "Индекс не является первичным ключем");
    Arr.SetIndex(nullptr);
    EXPECT_EQ(MessageOf([&] { Arr.MergeSort(); }), kNoIndex);
    EXPECT_EQ(MessageOf([&] { Arr.Locate(); }), kNoIndex);
    EXPECT_EQ(MessageOf([&] { Arr.InsertPosition(); }), kNoIndex);
}

TEST_F(DatArr, InsertPositionAndLocateFirst)
{
    Arr.SetIndex(ByGroup.get());
    // groups: 10 20 20 20 30, names tell the elements apart
    for (auto [n, g] : std::vector<std::pair<const char*, int>>{{"p", 10}, {"q", 20}, {"r", 20}, {"s", 20}, {"t", 30}})
        Add(n, g);
    struct TCase {
        int32_t Key;
        int32_t Insert;
        const char* Located;
    };
    // InsertPosition gives the count of elements whose key is at most Key, so the new one goes
    // after its equals (20 gives 4). Locate goes to the first element whose key is at least Key,
    // or to the last element when every key is smaller (99 gives t).
    const std::vector<TCase> cases = {
        {5, 0, "p"}, {10, 1, "p"}, {15, 1, "q"}, {20, 4, "q"}, {25, 4, "t"}, {30, 5, "t"}, {99, 5, "t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        // KeyBuffer is filled with the raw four bytes of the int32 key.
        std::memcpy(ByGroup->KeyBuffer(), &c.Key, 4);
        EXPECT_EQ(Arr.InsertPosition(), c.Insert);
        Arr.Locate();
        EXPECT_EQ(Name.GetText(), c.Located);
    }
}

TEST_F(DatArr, LocateFirstFindsTheLeftmostOfManyEquals)
{
    Arr.SetIndex(ByGroup.get());
    // Elements 0 to 2 have group 1, 3 to 36 group 2 and 37 to 39 group 3.
    for (int i = 0; i < 40; ++i) Add(std::to_string(i), i < 3 ? 1 : (i < 37 ? 2 : 3));
    const int32_t two = 2;
    std::memcpy(ByGroup->KeyBuffer(), &two, 4);
    Arr.Locate();
    EXPECT_EQ(Arr.GetCurElem(), 3);
    // InsertPosition lands after the last 2, at 37.
    EXPECT_EQ(Arr.InsertPosition(), 37);
}

TEST_F(DatArr, LocateTextPrefixOnAStringIndex)
{
    Arr.SetIndex(ByName.get());
    for (const char* n : {"Banana", "Apricot", "Apple", "Cherry", "Яблоко"}) Add(n);
    struct TCase {
        const char* Text;
        const char* Located;
    };
    // Locate goes to the first name not below the key text: "Blue" gives Cherry, and "Zebra" gives
    // Яблоко because Cyrillic names sort after Latin ones under this field's comparison.
    const std::vector<TCase> cases = {
        {"Ap", "Apple"}, {"Apr", "Apricot"}, {"B", "Banana"}, {"Blue", "Cherry"}, {"Я", "Яблоко"},
        {"A", "Apple"},  {"Zebra", "Яблоко"}, {"", "Apple"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        ByName->SetKeyText(c.Text);
        Arr.Locate();
        EXPECT_EQ(Name.GetText(), c.Located);
    }
}

TEST_F(DatArr, LocateUniqueOnThePrimaryKey)
{
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) Add(n);
    Arr.SetCurElem(3);
    // The deleted element 3 is "d", key 4.
    Arr.DeleteRecord();  // keys 1 2 3 5 6
    Arr.SetIndex(ByCode.get());
    struct TCase {
        int32_t Key;
        const char* Located;
    };
    // A missing key lands on the last element probed.
    const std::vector<TCase> cases = {{1, "a"}, {5, "e"}, {6, "f"}, {4, "e"}, {0, "a"}, {9, "f"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Key);
        ByCode->SetKeyText(std::to_string(c.Key));
        Arr.Locate();
        EXPECT_EQ(Name.GetText(), c.Located);
    }
}

TEST_F(DatArr, LocateUniqueOnAMissingKeyMayLandBelowItsPlace)
{
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) Add(n);
    Arr.SetCurElem(2);
    Arr.DeleteRecord();  // keys 1 2 4 5 6
    Arr.SetIndex(ByCode.get());
    // The halving probes 4, then 1, then 2, and stops below where 3 would go.
    ByCode->SetKeyText("3");
    Arr.Locate();
    EXPECT_EQ(Name.GetText(), "b");
    // InsertPosition still gives the slot where 3 belongs, after b, although Locate stopped on b.
    EXPECT_EQ(Arr.InsertPosition(), 2);
}

TEST_F(DatArr, ElementTextAndDataBounds)
{
    Add("a", 7);
    EXPECT_EQ(Arr.GetElemText(0, 2), "7");
    // An unset money field reads as "0.00".
    EXPECT_EQ(Arr.GetElemText(0, 3), "0.00");
    int32_t group;
    // GetElemData points at the field's raw bytes in the element, here the int32 group.
    std::memcpy(&group, Arr.GetElemData(0, 2), 4);
    EXPECT_EQ(group, 7);
    // An element at the count and a field at the field count are both out of range for
    // GetElemData.
    EXPECT_EQ(MessageOf([&] { Arr.GetElemData(1, 0); }), "Неверный индекс для получения значения элемента массива");
    EXPECT_EQ(MessageOf([&] { Arr.GetElemData(0, 4); }), "Неверный индекс для получения значения элемента массива");
    // The text message lists the element, the element count, the field and the field count,
    // separated by CRLF.
    EXPECT_EQ(MessageOf([&] { Arr.GetElemText(0, -1); }),
              "Неверный индекс для получения строки данных\r\nElem = 0\r\nFElemCount = 1\r\n"
              "Field = -1\r\nFields.Count = 4");
}

TEST(DatArrText, OutOfRangeMessageNamesAllFourNumbers)
{
    tv::TFaultEnv env;
    std::vector<std::unique_ptr<tv::TIntegerField>> owned;
    tv::TFields fields;
    for (int i = 0; i < 9; ++i) {
        owned.push_back(std::make_unique<tv::TIntegerField>());
        fields.Add(owned.back().get());
    }
    tv::TDatArr arr;
    arr.SetEnv(&env);
    arr.SetFileName("nine.dat");
    arr.SetFields(&fields);
    arr.CreateNew(true);
    // Appended without values, the three records still set the element count reported in the
    // message.
    for (int i = 0; i < 3; ++i) arr.AppendRecord();
    EXPECT_EQ(MessageOf([&] { arr.GetElemText(5, 0); }),
              "Неверный индекс для получения строки данных\r\nElem = 5\r\nFElemCount = 3\r\n"
              "Field = 0\r\nFields.Count = 9");
}

TEST_F(DatArr, FailedFileStepLeavesTheBlockAsTheFile)
{
    Arr.SetIndex(ByName.get());
    for (const char* n : {"b", "d", "f"}) Add(n);
    Arr.SetCurElem(1);

    // A write failure is armed in the environment before each step.
    Env.FailWrite(1);
    EXPECT_ANY_THROW(Add("a"));
    // A failed append adds nothing to the block and keeps the current element.
    EXPECT_EQ(Names(), (V{"b", "d", "f"}));
    EXPECT_EQ(Arr.GetCurElem(), 1);

    Env.FailWrite(1);
    Fields.AllowEdit();
    Name.SetText("z");
    EXPECT_ANY_THROW(Arr.WriteRecord());
    Fields.ForbidEdit();
    // A failed WriteRecord leaves "d" in place under its old name.
    EXPECT_EQ(Names(), (V{"b", "d", "f"}));
    EXPECT_EQ(Arr.GetCurElem(), 1);

    Env.FailWrite(1);
    EXPECT_ANY_THROW(Arr.DeleteRecord());
    EXPECT_EQ(Names(), (V{"b", "d", "f"}));

    // After the failures are cleared, a fresh open shows the file also holds b, d, f, so block and
    // file agree.
    Env.ClearFaults();
    Arr.SetIndex(nullptr);
    Reopen();
    Arr.SetIndex(ByName.get());
    EXPECT_EQ(Names(), (V{"b", "d", "f"}));
}

// Puts the array on the file t.dat of env, with those fields.
void Attach(tv::TDatArr& arr, tv::TFileEnv* env, tv::TFields* fields)
{
    // The file name matches the fixture's, so the helper is used only by tests that make their own
    // env.
    arr.SetEnv(env);
    arr.SetFileName("t.dat");
    arr.SetFields(fields);
}

// An open that places the records by the group gives, on every file a cut
// rewrite of a record's group leaves (its copy pending past the records or
// not), the order a plain open and the stable sort give; right after it
// the groups ascend with equal groups in file order.
TEST(DatArrScanOrder, PlacingByTheGroupGivesTheSortedOrderAfterEveryCut)
{
    tv::TFaultEnv env;
    tv::TIntegerField code, group;
    // The 40-character name makes the records long enough that the sixth one crosses a sector's
    // end.
    tv::TStringField name(40);  // the sixth record crosses a sector's end
    code.SetPrimaryKey(true);
    tv::TFields fields({&code, &group, &name});
    auto byGroupName = tv::TIndex::CreateComposite(&fields, {&group, &name});
    tv::TDatArr arr;
    Attach(arr, &env, &fields);
    arr.CreateNew(true);
    for (int i = 0; i < 14; ++i) {
        fields.Clear();
        fields.AllowEdit();
        fields.ApplyKeyValues();
        // Groups (i * 7) % 4 and names n0 to n4 give many records that compare equal on group and
        // some on both fields.
        group.SetValue((i * 7) % 4);
        name.SetText("n" + std::to_string(i % 5));
        arr.AppendRecord();
        fields.ForbidEdit();
    }
    arr.SetCurElem(3);
    arr.DeleteRecord();
    arr.Close();
    // The file as it stands after 14 appends and one deletion is the starting point restored for
    // every cut.
    const std::string start = env.Contents("t.dat");
    // Opens a second array on the given disk, either placing records by ByGroupName or in file
    // order. It returns each element's group and offset in open order, then the offsets once
    // sorted by ByGroupName.
    const auto orders = [&](tv::TFileEnv* disk, bool placed) {
        tv::TDatArr other;
        Attach(other, disk, &fields);
        other.SetScanOrder(placed ? byGroupName.get() : nullptr);
        other.Open(false);
        std::vector<std::pair<int32_t, int32_t>> opened;  // group, offset
        for (int32_t i = 0; i < other.ElemCount(); ++i) {
            other.SetCurElem(i);
            opened.emplace_back(group.GetValue(), other.GetRecordPos());
        }
        other.SetIndex(byGroupName.get());
        std::vector<int32_t> sorted;
        for (int32_t i = 0; i < other.ElemCount(); ++i) {
            other.SetCurElem(i);
            sorted.push_back(other.GetRecordPos());
        }
        return std::make_pair(opened, sorted);
    };
    bool copyUsed = false;
    // Each pass cuts the rewrite one step later. The loop ends at the first cut that no longer
    // stops WriteRecord.
    for (int64_t cut = 0;; ++cut) {
        SCOPED_TRACE("cut " + std::to_string(cut));
        env.SetContents("t.dat", start);
        env.ClearFaults();
        arr.Open(false);
        arr.SetCurElem(5);
        env.CutAfter(cut);
        bool returned = true;
        try {
            fields.AllowEdit();
            group.SetValue(-3);
            arr.WriteRecord();
        } catch (const tv::Exception&) {
            returned = false;
        }
        fields.ForbidEdit();
        for (const bool kept : {false, true}) {
            std::vector<int64_t> choice;
            // One entry per pending write: 0 for every one, or every one's size with at least 1,
            // giving the two crashed disks checked.
            for (const auto& p : env.Pending()) choice.push_back(kept ? std::max<int64_t>(p.Size, 1) : 0);
            std::unique_ptr<tv::TFaultEnv> disk = env.Crash(choice);
            // A crashed file longer than the start shows the rewrite's copy was left past the
            // records.
            copyUsed |= disk->Contents("t.dat").size() > start.size();
            const auto placed = orders(disk.get(), true);
            const auto plain = orders(disk.get(), false);
            // The pairs are (group, offset), so a sorted list means groups ascend and equal groups
            // keep file order.
            EXPECT_TRUE(std::is_sorted(placed.first.begin(), placed.first.end()));
            EXPECT_EQ(placed.second, plain.second);
            // The 14 records minus the one deleted leave 13.
            EXPECT_EQ(placed.second.size(), 13u);
        }
        env.ClearFaults();
        // Close may throw after a cut; the array still has to be closed before the next pass
        // reopens it.
        try {
            arr.Close();
        } catch (const tv::Exception&) {
        }
        if (returned) break;
    }
    EXPECT_TRUE(copyUsed) << "no cut left the rewrite's copy past the records";
}

} // namespace

using DatArrLeadingInteger = tv::testkit::AtPartThreads<>;
// Runs each DatArrLeadingInteger test once per part-thread count.
INSTANTIATE_TEST_SUITE_P(, DatArrLeadingInteger, tv::testkit::PartThreadCounts(), tv::testkit::PartThreadsName);

// Indexes that start with a plain integer field, with and without a second
// field, over value spreads that take the counting pass or the merge sort,
// after an open in file order or one placing by the group (on one thread or
// in parts in parallel, deleted records among them): each gives the stable
// order, equal keys in file order, and neither open writes.
TEST_P(DatArrLeadingInteger, SortsStablyByEveryKeyField)
{
    struct TCase {
        const char* Name;
        int Count;
        int32_t Low, Spread;  // group values Low .. Low + Spread - 1
        int DeleteEvery;      // 0: none deleted
    };
    // Spread is read as unsigned, so -1 in "extremes of the type" gives 4294967295 values, from
    // INT32_MIN up to INT32_MAX - 1.
    const TCase cases[] = {
        {"many equal, negative too", 1000, -20, 40, 0},
        {"one value", 50, 7, 1, 0},
        {"two records", 2, 3, 2, 0},
        {"spread wider than the records", 300, -1000000, 2000000000, 0},
        {"extremes of the type", 200, INT32_MIN, -1, 0},
        {"more records than one thread sorts", 70000, 0, 20000, 0},
        {"more records than one thread reads", 270000, -5, 30000, 1499},
        {"spread too wide for a table a run", 270000, 0, 600000, 1499},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tv::TFaultEnv env;
        tv::TIntegerField code, group, order;
        tv::TStringField name(4);
        code.SetPrimaryKey(true);
        tv::TFields fields({&code, &group, &name, &order});
        auto byGroup = tv::TIndex::Create(&fields, &group);
        auto byGroupName = tv::TIndex::CreateComposite(&fields, {&group, &name});
        tv::TDatArr arr;
        Attach(arr, &env, &fields);
        arr.CreateNew(true);
        struct TRow {
            int32_t Group;
            std::string Name;
            int32_t Order;
        };
        std::vector<TRow> rows;
        std::vector<uint8_t> records;
        // Flushes the buffered records as one group, then empties the buffer, so each batch holds
        // at most MaxRecords.
        const auto write = [&] {
            if (records.empty()) return;
            arr.Group().Write(records.data(), int32_t(records.size() / size_t(fields.DataSize())));
            arr.Group().Count();
            records.clear();
        };
        uint64_t seed = 99;
        for (int i = 0; i < c.Count; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            const auto spread = static_cast<uint64_t>(static_cast<uint32_t>(c.Spread));
            // The sum is done in 64 bits so Low plus the offset cannot overflow before the cast,
            // and a zero spread falls back to 1 so the modulo stays defined.
            const int32_t g = static_cast<int32_t>(int64_t(c.Low) + int64_t((seed >> 20) % (spread ? spread : 1)));
            rows.push_back({g, std::string(1, char('a' + (seed >> 50) % 3)), i});
            fields.Clear();
            fields.AllowEdit();
            code.SetValue(i + 1);
            group.SetValue(g);
            name.SetText(rows.back().Name);
            // The order field holds each record's place among the appended records, the tag the
            // result is checked by.
            order.SetValue(i);
            fields.ForbidEdit();
            records.insert(records.end(), fields.GetRecord(), fields.GetRecord() + fields.DataSize());
            if (records.size() == size_t(tv::TDatGroup::MaxRecords) * size_t(fields.DataSize())) write();
        }
        write();
        if (c.DeleteEvery > 0) {
            std::vector<TRow> kept;
            for (size_t i = 0; i < rows.size(); ++i)
                if (i % size_t(c.DeleteEvery) == 7) {
                    // Earlier deletions have shifted the elements down, so the record to delete is
                    // at kept.size().
                    arr.SetCurElem(int32_t(kept.size()));
                    arr.DeleteRecord();
                } else {
                    kept.push_back(rows[i]);
                }
            rows = kept;
        }
        // The open in file order, then one that places the records by the
        // group where its spread allows.
        for (const bool placed : {false, true}) {
            SCOPED_TRACE(placed ? "placed by the open" : "file order");
            arr.Close();
            arr.SetScanOrder(placed ? byGroupName.get() : nullptr);
            const int64_t steps = env.Steps();
            arr.Open(false);
            // The step count must not change across the open: opening a sound file writes nothing.
            EXPECT_EQ(env.Steps(), steps) << "the open mended a sound file";
            for (const bool composite : {false, true}) {
                SCOPED_TRACE(composite ? "group, name" : "group");
                // Clearing the index first makes each pass sort afresh, since selecting the index
                // already in use does not sort again.
                arr.SetIndex(nullptr);
                arr.SetIndex(composite ? byGroupName.get() : byGroup.get());
                std::vector<TRow> expected = rows;
                // The reference is a stable sort by group, then by name for the composite index,
                // so equal keys keep their order of appending.
                std::stable_sort(expected.begin(), expected.end(), [&](const TRow& a, const TRow& b) {
                    if (a.Group != b.Group) return a.Group < b.Group;
                    return composite && a.Name < b.Name;
                });
                std::vector<int32_t> want, got;
                for (const TRow& r : expected) want.push_back(r.Order);
                for (int32_t i = 0; i < arr.ElemCount(); ++i) got.push_back(std::stoi(arr.GetElemText(i, 3)));
                ASSERT_EQ(got, want);
            }
        }
    }
}

namespace {

// Latin letters compare without their case: names equal to it that differ
// in bytes.
class TFoldingStringField : public tv::TStringField {
public:
    explicit TFoldingStringField(int32_t n) : TStringField(n, ClassInfo()) {}
    static const tv::TFieldClass& ClassInfo()
    {
        static const tv::TFieldClass cls =
            tv::TFieldClass::Derived("TFoldingStringField", TStringField::ClassInfo());
        return cls;
    }
    // Only a to z are raised to upper case; every other byte, Cyrillic included, compares as it
    // is.
    static int Fold(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
    // Compares the whole width byte by byte as unsigned after folding, so bytes of 128 and above
    // sort after Latin letters.
    int32_t CompareData(const void* a, const void* b) const override
    {
        const auto* pa = static_cast<const uint8_t*>(a);
        const auto* pb = static_cast<const uint8_t*>(b);
        for (int32_t i = 0; i < GetWidth(); ++i)
            if (Fold(pa[i]) != Fold(pb[i])) return Fold(pa[i]) < Fold(pb[i]) ? -1 : 1;
        return 0;
    }
};

} // namespace

using DatArrNameSort = tv::testkit::AtPartThreads<>;
// Runs each DatArrNameSort test once per part-thread count.
INSTANTIATE_TEST_SUITE_P(, DatArrNameSort, tv::testkit::PartThreadCounts(), tv::testkit::PartThreadsName);

// A sort by a name gives the stable order of the field's own comparison:
// equal names (and names the field takes as equal) in file order, Cyrillic
// 1251 bytes after Latin ones, names of the full 40 characters that differ
// only in their last ones, on one thread and on four.
TEST_P(DatArrNameSort, GivesTheStableOrderOfTheFieldsComparison)
{
    // Thirty-six x's plus four characters fill the 40-character field, so those names differ only
    // in their last characters.
    const std::string prefix(36, 'x');
    const std::vector<std::string> pool = {
        "Goods",          "goods",          "GOODS",          "Товар",           "товар",
        "Товар номер 1",  "Товар номер 10", "Гвоздь",         "Ёлка",            "ёлка",
        "Яблоко",         "яблоко",         "Zebra",          "zebra",           "",
        prefix + "abcd",  prefix + "abce", prefix + "abcD", prefix + "Жабк", prefix + "жабк",
        prefix + "ab",    "Goods 1",        "Goods 1 ",
    };
    for (const bool folding : {false, true}) {
        for (const int count : {2, 500, 70000}) {
            SCOPED_TRACE(std::string(folding ? "folding" : "plain") + ", " + std::to_string(count));
            tv::TFaultEnv env;
            tv::TIntegerField code, order;
            tv::TStringField plain(40);
            TFoldingStringField folded(40);
            tv::TStringField& name = folding ? folded : plain;
            code.SetPrimaryKey(true);
            tv::TFields fields({&code, &name, &order});
            auto byName = tv::TIndex::Create(&fields, &name);
            tv::TDatArr arr;
            Attach(arr, &env, &fields);
            arr.CreateNew(true);
            struct TRow {
                std::string Bytes;
                int32_t Order;
            };
            std::vector<TRow> rows;
            std::vector<uint8_t> records;
            uint64_t seed = 7;
            for (int i = 0; i < count; ++i) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                const std::string text = pool[(seed >> 33) % pool.size()];
                // The expected side keeps the 1251 bytes the field stores, so it compares the same
                // bytes the field does.
                rows.push_back({tv::TextToCp1251(text), i});
                fields.Clear();
                fields.AllowEdit();
                code.SetValue(i + 1);
                name.SetText(text);
                order.SetValue(i);
                fields.ForbidEdit();
                records.insert(records.end(), fields.GetRecord(), fields.GetRecord() + fields.DataSize());
                // A batch is written when it reaches MaxRecords or at the last record.
                if (records.size() == size_t(tv::TDatGroup::MaxRecords) * size_t(fields.DataSize()) ||
                    i + 1 == count) {
                    arr.Group().Write(records.data(), int32_t(records.size() / size_t(fields.DataSize())));
                    arr.Group().Count();
                    records.clear();
                }
            }
            // Closing and reopening loads the records from the file before the sort.
            arr.Close();
            arr.Open(false);
            arr.SetIndex(byName.get());
            // Folding Latin letters on the expected side matches TFoldingStringField, so names it
            // takes as equal keep file order in the stable sort.
            const auto key = [folding](const std::string& bytes) {
                std::string k = bytes;
                if (folding)
                    for (char& c : k) c = char(TFoldingStringField::Fold(uint8_t(c)));
                return k;
            };
            std::vector<TRow> expected = rows;
            // std::string compares through char_traits<char>, which orders bytes as unsigned, like
            // the field's own comparison.
            std::stable_sort(expected.begin(), expected.end(),
                             [&](const TRow& a, const TRow& b) { return key(a.Bytes) < key(b.Bytes); });
            std::vector<int32_t> want, got;
            for (const TRow& r : expected) want.push_back(r.Order);
            // Field 2 is order, so got lists the append positions in the array's sorted order.
            for (int32_t i = 0; i < arr.ElemCount(); ++i) got.push_back(std::stoi(arr.GetElemText(i, 2)));
            ASSERT_EQ(got, want);
        }
    }
}
