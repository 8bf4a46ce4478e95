// The block's sorts over elements held in plain memory, without a file.
#include "UBaseFld.h"
#include "UBlockSort.h"
#include "UException.h"
#include "UFields.h"
#include "UIndex.h"
#include "UMoneyFld.h"
#include "UParts.h"
#include "PartThreadsKit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tv::BlockSort::Permute;
using tv::BlockSort::PermuteTo;
using tv::BlockSort::SortByKeyValue;
using tv::BlockSort::StableSort;

// Elements of (Code: primary key, Name: string 10, Group: integer), each
// with its number where a record keeps its file offset, so that the order
// a sort leaves reads as those numbers.
class BlockSort : public ::testing::Test {
protected:
    BlockSort() : Name(10), Fields({&Code, &Name, &Group})
    {
        Code.SetName("Code");
        Code.SetPrimaryKey(true);
        Name.SetName("Name");
        Group.SetName("Group");
        ByCode = tv::TIndex::CreateNamed(&Fields, "ByCode", &Code);
        ByName = tv::TIndex::CreateNamed(&Fields, "ByName", &Name);
        ByGroup = tv::TIndex::CreateNamed(&Fields, "ByGroup", &Group);
        ByGroupName = tv::TIndex::CreateCompositeNamed(&Fields, "ByGroupName", {&Group, &Name});
        ElemSize = (Fields.DataSize() + 7) & ~3;
    }

    void Add(int32_t code, const std::string& name, int32_t group)
    {
        Fields.Clear();
        Fields.AllowEdit();
        Code.SetValue(code);
        Name.SetText(name);
        Group.SetValue(group);
        Fields.ForbidEdit();
        const auto number = static_cast<int32_t>(Block.size() / ElemSize);
        Block.resize(Block.size() + ElemSize);
        uint8_t* elem = Block.data() + Block.size() - ElemSize;
        std::memcpy(elem, &number, 4);
        std::memcpy(elem + 4, Fields.GetRecord(), static_cast<size_t>(Fields.DataSize()));
    }

    // Names repeat and groups fall in [0, groups), both at random.
    void AddRandom(int32_t count, int32_t groups, int32_t names = 500)
    {
        std::mt19937 random(37);
        for (int32_t i = 0; i < count; ++i)
            Add(i + 1, std::to_string(random() % names),
                static_cast<int32_t>(random() % static_cast<uint32_t>(groups)));
    }

    tv::TBlockView View()
    {
        return {Block.data(), ElemSize, static_cast<int32_t>(Block.size() / ElemSize)};
    }

    std::vector<int32_t> Numbers()
    {
        std::vector<int32_t> out(Block.size() / ElemSize);
        for (size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], Block.data() + i * ElemSize, 4);
        return out;
    }

    // The order the stable sort of the standard library gives.
    std::vector<int32_t> StableOrder(const tv::TIndex& index)
    {
        std::vector<int32_t> order = Numbers();
        const std::vector<uint8_t> copy = Block;
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return index.CompareRecords(copy.data() + size_t(a) * ElemSize + 4,
                                        copy.data() + size_t(b) * ElemSize + 4) < 0;
        });
        return order;
    }

    tv::TIntegerField Code;
    tv::TStringField Name;
    tv::TIntegerField Group;
    tv::TFields Fields;
    std::unique_ptr<tv::TIndex> ByCode, ByName, ByGroup, ByGroupName;
    int32_t ElemSize = 0;
    std::vector<uint8_t> Block;
};

using BlockSortAtThreads = tv::testkit::AtPartThreads<BlockSort>;
INSTANTIATE_TEST_SUITE_P(, BlockSortAtThreads, tv::testkit::PartThreadCounts(), tv::testkit::PartThreadsName);

// Each path of the stable sort: a name copied out beside the numbers, an
// integer of a narrow range counted, of a wide range copied out, a
// composite key after its leading integer, and the plain stable sort; in
// parts of a large block and on one part of a small one.
TEST_P(BlockSortAtThreads, StableSortGivesTheStableOrderOnEveryPath)
{
    const struct {
        const char* What;
        const tv::TIndex* Index;
        int32_t Count;
        int32_t Groups;
    } cases[] = {
        {"names of a small block", ByName.get(), 1000, 10},
        {"names of a large block", ByName.get(), 70000, 10},
        {"groups of a narrow range", ByGroup.get(), 70000, 100},
        {"groups of a wide range", ByGroup.get(), 5000, 1 << 30},
        {"group then name, narrow", ByGroupName.get(), 70000, 50},
        {"group then name, wide", ByGroupName.get(), 3000, 1 << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Block.clear();
        AddRandom(c.Count, c.Groups);
        const tv::TIndex& index = *c.Index;
        const std::vector<int32_t> expected = StableOrder(index);
        StableSort(View(), index);
        EXPECT_EQ(Numbers(), expected);
        // Sorted already: nothing moves.
        StableSort(View(), index);
        EXPECT_EQ(Numbers(), expected);
    }
}

// The slot table for keys dense enough, the stable sort for sparse keys
// and for two records with one key (a damaged file): the same order.
TEST_F(BlockSort, SortByKeyValueOrdersByTheKeyWhateverTheirSpread)
{
    const struct {
        const char* What;
        int32_t Count;
        int32_t Step;
        bool Twice;
    } cases[] = {
        {"dense keys", 20000, 1, false},
        {"sparse keys", 100, 1000000, false},
        {"a key twice", 1000, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Block.clear();
        std::vector<int32_t> keys(static_cast<size_t>(c.Count));
        for (int32_t i = 0; i < c.Count; ++i) keys[size_t(i)] = 1 + i * c.Step;
        if (c.Twice) keys.back() = keys.front();
        std::shuffle(keys.begin(), keys.end(), std::mt19937(37));
        for (const int32_t key : keys) Add(key, "n", 0);
        Code.SetNextKeyValue(1 + c.Count * c.Step);
        const std::vector<int32_t> expected = StableOrder(*ByCode);
        SortByKeyValue(View(), *ByCode);
        EXPECT_EQ(Numbers(), expected);
    }
}

TEST_F(BlockSort, PermutationsMoveEachElementToItsPlace)
{
    for (int32_t i = 0; i < 6; ++i) Add(i + 1, std::to_string(i), 0);
    // Elements 1 .. 5: the one at 4 first, then 2, 5, 1, 3.
    std::vector<int32_t> from = {4, 2, 5, 1, 3};
    Permute(View(), from, 1);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 4, 2, 5, 1, 3}));
    std::vector<int32_t> to = {5, 4, 3, 2, 1, 0};
    PermuteTo(View(), to, 0);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{3, 1, 5, 2, 4, 0}));
    EXPECT_EQ(to, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(BlockSort, APermutationThatIsNoneRaisesAndMovesNothing)
{
    for (int32_t i = 0; i < 6; ++i) Add(i + 1, std::to_string(i), 0);
    const std::vector<int32_t> numbers = Numbers();
    const std::vector<std::vector<int32_t>> tos = {
        {1, 0, 0, 3, 4, 5},   // a place twice, one never
        {1, 2, 0, 3, 4, 6},   // a place past the end
        {1, 2, 0, 3, 4, -1},  // a place before the start
    };
    for (const auto& bad : tos) {
        std::vector<int32_t> to = bad;
        EXPECT_THROW(PermuteTo(View(), to, 0), tv::Exception);
        EXPECT_EQ(Numbers(), numbers);
        std::vector<int32_t> from = bad;
        EXPECT_THROW(Permute(View(), from, 0), tv::Exception);
        EXPECT_EQ(Numbers(), numbers);
    }
    // Elements 1 .. 5, counted from 1: 0 and 6 are none of them.
    for (const int32_t none : {0, 6}) {
        std::vector<int32_t> from = {2, 3, 4, 5, none};
        EXPECT_THROW(Permute(View(), from, 1), tv::Exception);
        EXPECT_EQ(Numbers(), numbers);
    }
    std::vector<int32_t> from = {2, 3, 4, 5, 1};
    Permute(View(), from, 1);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 2, 3, 4, 5, 1}));
}

// Every bit pattern a field of each type can hold: any two compare the
// same both ways, and the order is transitive, so that sorts, merges and
// searches meet a total order.
template <class F>
void ExpectTotalOrder(const F& field, const std::vector<std::vector<uint8_t>>& values)
{
    const auto cmp = [&](size_t a, size_t b) { return field.CompareData(values[a].data(), values[b].data()); };
    for (size_t a = 0; a < values.size(); ++a) {
        EXPECT_EQ(cmp(a, a), 0) << a;
        for (size_t b = 0; b < values.size(); ++b) {
            SCOPED_TRACE(std::to_string(a) + " against " + std::to_string(b));
            ASSERT_EQ(cmp(a, b), -cmp(b, a));
            for (size_t c = 0; c < values.size(); ++c) {
                if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
                    ASSERT_LE(cmp(a, c), 0) << c;
                }
                if (cmp(a, b) == 0 && cmp(b, c) == 0) {
                    ASSERT_EQ(cmp(a, c), 0) << c;
                }
            }
        }
    }
}

template <class T>
std::vector<uint8_t> Bytes(T value)
{
    std::vector<uint8_t> out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

// Damaged dates: NaNs of either sign and any payload, infinities, zeros
// of either sign and values far outside the calendar.
std::vector<double> DamagedDates()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::signaling_NaN(),
            std::bit_cast<double>(uint64_t(0x7FF0000000000001)),
            std::bit_cast<double>(uint64_t(0xFFFFFFFFFFFFFFFF)),
            std::bit_cast<double>(uint64_t(0x7FFFFFFFFFFFFFFF)),
            std::bit_cast<double>(uint64_t(0xFFF8000000000123)),
            inf,
            -inf,
            0.0,
            -0.0,
            1e300,
            -1e300,
            std::numeric_limits<double>::denorm_min(),
            -std::numeric_limits<double>::denorm_min(),
            46000.5,
            46000.25,
            -693594.0};
}

TEST(FieldOrder, EveryFieldTypeComparesByATotalOrderOverEveryBitPattern)
{
    std::vector<std::vector<uint8_t>> dates;
    for (const double d : DamagedDates()) dates.push_back(Bytes(d));
    ExpectTotalOrder(tv::TDateTimeField(), dates);

    std::vector<std::vector<uint8_t>> ints;
    for (const int32_t v : {std::numeric_limits<int32_t>::min(), -1, 0, 1, 7, std::numeric_limits<int32_t>::max()})
        ints.push_back(Bytes(v));
    ExpectTotalOrder(tv::TIntegerField(), ints);
    ExpectTotalOrder(tv::TBooleanField(), ints);
    std::vector<std::vector<uint8_t>> money;
    for (const uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) money.push_back(Bytes(v));
    ExpectTotalOrder(tv::TMoneyField(), money);

    // Strings with bytes after their end, high bytes and no end at all.
    std::vector<std::vector<uint8_t>> strings;
    using namespace std::string_view_literals;
    for (const std::string_view s :
         {""sv, "a"sv, "ab"sv, "a\0b"sv, "a\0c"sv, "\xff\xff\xff\xff"sv, "\x80"sv, "abcd"sv, "abc\0"sv}) {
        strings.push_back(std::vector<uint8_t>(s.begin(), s.end()));
        strings.back().resize(4, 0);
    }
    ExpectTotalOrder(tv::TStringField(4), strings);
}

// Damaged dates keep an order: every real date in its place, the
// infinities at the ends of the calendar and every NaN after them.
TEST(FieldOrder, DamagedDatesSortAfterTheRealOnesAndMinusInfinityFirst)
{
    tv::TDateTimeField field;
    const auto cmp = [&](double a, double b) {
        return field.CompareData(Bytes(a).data(), Bytes(b).data());
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double d : DamagedDates()) {
        SCOPED_TRACE(d);
        if (std::isnan(d)) {
            EXPECT_GT(cmp(d, inf), 0);
        } else {
            EXPECT_LE(cmp(-inf, d), 0);
            EXPECT_LE(cmp(d, inf), 0);
            EXPECT_LT(cmp(d, nan), 0);
        }
    }
    EXPECT_LT(cmp(46000.25, 46000.5), 0);
    EXPECT_EQ(cmp(0.0, -0.0), 0);
}

// Elements of (Date, Group, Price, Name), each with its number, as
// BlockSort keeps them.
class DamagedBlock : public ::testing::Test {
protected:
    DamagedBlock() : Name(6), Fields({&Date, &Group, &Price, &Name})
    {
        ByDate = tv::TIndex::CreateNamed(&Fields, "ByDate", &Date);
        ByGroupDate = tv::TIndex::CreateCompositeNamed(&Fields, "ByGroupDate", {&Group, &Date});
        ByPriceDate = tv::TIndex::CreateCompositeNamed(&Fields, "ByPriceDate", {&Price, &Date});
        ElemSize = (Fields.DataSize() + 7) & ~3;
    }

    // Count elements; every seventh date damaged, the others real dates
    // of a few days (many equal), groups of a narrow range.
    void Fill(int32_t count, uint32_t seed)
    {
        std::mt19937 random(seed);
        const std::vector<double> damaged = DamagedDates();
        Block.assign(size_t(count) * ElemSize, 0);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* elem = Block.data() + size_t(i) * ElemSize;
            const double date = i % 7 == 3 ? damaged[random() % damaged.size()]
                                           : 46000.0 + double(random() % 40) / 4.0;
            const int32_t group = int32_t(random() % 5);
            const uint32_t price = random() % 3;
            std::memcpy(elem, &i, 4);
            std::memcpy(elem + 4 + Fields.Offsets(0), &date, 8);
            std::memcpy(elem + 4 + Fields.Offsets(1), &group, 4);
            std::memcpy(elem + 4 + Fields.Offsets(2), &price, 4);
            const std::string name = std::to_string(random() % 50);
            std::memcpy(elem + 4 + Fields.Offsets(3), name.data(), name.size());
        }
    }

    tv::TBlockView View() { return {Block.data(), ElemSize, int32_t(Block.size() / ElemSize)}; }

    std::vector<int32_t> Numbers() const
    {
        std::vector<int32_t> out(Block.size() / ElemSize);
        for (size_t i = 0; i < out.size(); ++i) std::memcpy(&out[i], Block.data() + i * ElemSize, 4);
        return out;
    }

    std::vector<int32_t> StableOrder(const tv::TIndex& index) const
    {
        std::vector<int32_t> order = Numbers();
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return index.CompareRecords(Block.data() + size_t(a) * ElemSize + 4,
                                        Block.data() + size_t(b) * ElemSize + 4) < 0;
        });
        return order;
    }

    tv::TDateTimeField Date;
    tv::TIntegerField Group;
    tv::TMoneyField Price;
    tv::TStringField Name;
    tv::TFields Fields;
    std::unique_ptr<tv::TIndex> ByDate, ByGroupDate, ByPriceDate;
    int32_t ElemSize = 0;
    std::vector<uint8_t> Block;
};

using DamagedBlockAtThreads = tv::testkit::AtPartThreads<DamagedBlock>;
INSTANTIATE_TEST_SUITE_P(, DamagedBlockAtThreads, tv::testkit::PartThreadCounts(), tv::testkit::PartThreadsName);

// A block of damaged dates far above the part size (lowered, so that the
// sorts run and merge in parts as on 65 536 elements and more): each sort
// path ends, with a permutation of the elements, in the stable order.
TEST_P(DamagedBlockAtThreads, DamagedDatesAboveThePartSizeSortInTheStableOrder)
{
    const tv::TPartSizeScope parts(64);
    const struct {
        const char* What;
        const tv::TIndex* Index;
    } cases[] = {
        {"the date alone, copied out and merged in parts", ByDate.get()},
        {"a narrow integer, then the date in each run", ByGroupDate.get()},
        {"money, then the date", ByPriceDate.get()},
    };
    for (const auto& c : cases) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            SCOPED_TRACE(std::string(c.What) + ", seed " + std::to_string(seed));
            Fill(3000, seed);
            const std::vector<int32_t> expected = StableOrder(*c.Index);
            StableSort(View(), *c.Index);
            EXPECT_EQ(Numbers(), expected);
            StableSort(View(), *c.Index);
            EXPECT_EQ(Numbers(), expected);
        }
    }
}

} // namespace
