// The open of a stock book whose files hold damaged bytes no change writes:
// NaNs, infinities and other bit patterns in the dates, any bytes in the
// other fields and now and then in a record's status word. The part sizes
// are lowered, so that the open's scans, sorts and merges and the repair's
// check run in parts on a few hundred goods as on hundreds of thousands.
// Rounds are bounded in number, not in time; each is one seed's damage.
//
// A book whose field bytes alone are damaged always opens (a status word,
// or a record numbered with the largest int32, may get it refused, with its
// files untouched); then every index sorts
// its records in order and keeps them all, every value shows as a text (a
// damaged date as "??.??.????"), searches, totals, the export lines, a
// booking, a deletion and a new price end, raising at most, and the book
// opens again.

#include "PartThreadsKit.h"
#include "StoreTestKit.h"

#include "UDatFile.h"
#include "UDateTime.h"
#include "UExportLines.h"
#include "UException.h"
#include "UFaultEnv.h"
#include "UParts.h"
#include "UStoreData.h"
#include "UTextConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace tv;
using namespace tv::testkit;

namespace {

constexpr int kGoods = 400;
constexpr int kRounds = 120;
constexpr size_t kPartSize = 16;

// Where a table's records and fields lie in its file.
struct TLayout {
    int32_t HeaderSize = 0, RecordSize = 0, RecordCount = 0;
    std::vector<int32_t> Offsets, Sizes;  // of each field in a record
    std::vector<char> Types;              // the fields' type letters
};

TLayout LayoutOf(TTable& table)
{
    TLayout l;
    TDatHeader h;
    table.GetHeader(h);
    l.HeaderSize = h.HeaderSize;
    l.RecordSize = h.RecordSize;
    l.RecordCount = h.RecordCount;
    for (int32_t i = 0; i < table.Fields()->Count(); ++i) {
        l.Offsets.push_back(TDatFile::PrefixBytes + table.Fields()->Offsets(i));
        l.Sizes.push_back(table.Fields()->Items(i)->DataSize());
        l.Types.push_back(table.Fields()->Items(i)->TypeChar());
    }
    return l;
}

// Dates no change writes, and a few a change does.
double DamagedDate(std::mt19937& random)
{
    const double inf = std::numeric_limits<double>::infinity();
    const uint64_t payload = (uint64_t(random()) << 32 | random()) & 0x000FFFFFFFFFFFFFull;
    switch (random() % 12) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return -std::numeric_limits<double>::quiet_NaN();
    case 2: return std::bit_cast<double>(0x7FF0000000000000ull | (payload | 1));
    case 3: return std::bit_cast<double>(0xFFF0000000000000ull | (payload | 1));
    case 4: return inf;
    case 5: return -inf;
    case 6: return random() % 2 ? 1e300 : -1e300;
    case 7: return -0.0;
    case 8: return std::numeric_limits<double>::denorm_min();
    case 9: return 46000.0 + double(random() % 1000) / 8.0;
    case 10: return -700000.0 - double(random() % 1000);
    default: return std::bit_cast<double>(uint64_t(random()) << 32 | random());
    }
}

// Any bytes for a field of the type.
void DamageField(std::string& file, size_t at, int32_t size, char type, std::mt19937& random)
{
    if (type == 'D') {
        const double d = DamagedDate(random);
        std::memcpy(&file[at], &d, 8);
        return;
    }
    if (size == 4 && random() % 2 == 0) {
        const uint32_t edges[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};
        const uint32_t v = edges[random() % std::size(edges)];
        std::memcpy(&file[at], &v, 4);
        return;
    }
    for (int32_t k = 0; k < size; ++k)
        if (size <= 4 || random() % 3 == 0)
            file[at + size_t(k)] = static_cast<char>(random() % 4 == 0 ? 0 : random());
}

// Damages the bytes of one table's file; true when a status word was hit.
bool Damage(std::string& file, const TLayout& l, std::mt19937& random, bool statusToo)
{
    if (l.RecordCount == 0)
        return false;
    const auto place = [&](int32_t record, int32_t field) {
        return size_t(l.HeaderSize) + size_t(record) * l.RecordSize + size_t(l.Offsets[size_t(field)]);
    };
    int32_t date = -1;
    for (size_t f = 0; f < l.Types.size(); ++f)
        if (l.Types[f] == 'D')
            date = int32_t(f);
    switch (random() % 3) {
    case 0: {
        // Every k-th date, as the damage that once hung the start.
        const int32_t step = 1 + int32_t(random() % 9);
        for (int32_t r = int32_t(random() % step); r < l.RecordCount; r += step)
            DamageField(file, place(r, date), 8, 'D', random);
        break;
    }
    case 1:
        // Dates at random.
        for (int n = 1 + int(random() % 60); n > 0; --n)
            DamageField(file, place(int32_t(random() % l.RecordCount), date), 8, 'D', random);
        break;
    default:
        // Any field at random.
        for (int n = 1 + int(random() % 30); n > 0; --n) {
            const auto f = int32_t(random() % l.Types.size());
            DamageField(file, place(int32_t(random() % l.RecordCount), f), l.Sizes[size_t(f)], l.Types[size_t(f)],
                        random);
        }
        break;
    }
    if (!statusToo)
        return false;
    const uint32_t status = random() % 3 == 0 ? 0xFFFFFFFFu : uint32_t(random());
    std::memcpy(&file[size_t(l.HeaderSize) + size_t(random() % l.RecordCount) * l.RecordSize], &status, 4);
    return true;
}

// Whether a record's number is the largest int32: no number follows it,
// and the open refuses the file as it is.
bool LastNumberTaken(const std::string& file, const TLayout& l)
{
    for (int32_t r = 0; r < l.RecordCount; ++r) {
        int32_t id;
        std::memcpy(&id, &file[size_t(l.HeaderSize) + size_t(r) * l.RecordSize + size_t(l.Offsets[0])], 4);
        if (id == std::numeric_limits<int32_t>::max())
            return true;
    }
    return false;
}

// The short date of the texts with every digit a question mark.
std::string DamagedDateText()
{
    std::string t = DateToStr(EncodeDate(2000, 10, 10), TextTable.LangFormatSettings);
    for (char& c : t)
        if (c >= '0' && c <= '9')
            c = '?';
    return t;
}

bool DateDamaged(double value)
{
    int year, month, day;
    return value != 0.0 && !TryDecodeDate(value, year, month, day);
}

// Every index of the table in turn: its records in order, none lost, none
// added, and each record's texts.
void ExpectEveryIndexSorts(TTable& table, const std::vector<TIndex*>& indexes)
{
    const int32_t count = table.RecordCount();
    const auto size = static_cast<size_t>(table.Fields()->DataSize());
    const auto records = [&] {
        std::vector<std::string> all;
        for (int32_t i = 0; i < count; ++i)
            all.emplace_back(reinterpret_cast<const char*>(table.GetElemData(i, 0)), size);
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> held = records();
    for (TIndex* index : indexes) {
        SCOPED_TRACE(index->GetName());
        if (index->IsPrimaryKey()) {
            // The slots of the key values refuse a key outside them, as
            // only a damaged file holds it, and keep the order.
            const TField& key = *index->GetKeyField();
            bool outside = false;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t v = TIntegerField::DataValue(table.GetElemData(i, 0));
                outside = outside || v < 0 || v >= key.GetNextKeyValue();
            }
            if (outside) {
                TIndex* const former = table.GetIndex();
                EXPECT_THROW(table.SetIndex(index), ERangeError);
                EXPECT_EQ(table.GetIndex(), former);
                continue;
            }
        }
        table.SetIndex(index);
        ASSERT_EQ(table.RecordCount(), count);
        for (int32_t i = 1; i < count; ++i)
            ASSERT_LE(index->CompareRecords(table.GetElemData(i - 1, 0), table.GetElemData(i, 0)), 0) << i;
        ASSERT_EQ(records(), held);
    }
}

class StoreOpenFuzz : public ::testing::TestWithParam<unsigned> {
protected:
    StoreOpenFuzz()
    {
        LoadEnglishTexts();
        std::filesystem::create_directory(FFolder.Path() + "Data");
        TStore store;
        store.SetEnv(&FStart);
        store.Open(true, "Data");
        std::mt19937 random(7);
        std::vector<TStore::TNewGoods> lines;
        const char* names[] = {"Apple", "apple", "Яблуко", "Груша", "Pear", "Ёлка", "Ґудзик", "Plum"};
        for (int i = 0; i < kGoods; ++i)
            lines.push_back({std::to_string(random() % 100000), names[random() % 8] + std::to_string(random() % 50),
                             Money(1 + random() % 5000), Money(random() % 100000), std::to_string(random() % 20)});
        store.ImportGoods(lines, "fuzz");
        TTableStore& g = store.Goods();
        g.SetIndex(g.IndID.get());
        for (int i = 0; i < 120; ++i) {
            g.SetRecNo(int32_t(random() % kGoods));
            if (random() % 2)
                store.AddGoods(Money(random() % 1000), "1", "in");
            else if (store.CanDeduct("0.50", "0"))
                store.DeductGoods("0.50", "0", "out");
        }
        FGoodsLayout = LayoutOf(store.Goods());
        FMovesLayout = LayoutOf(store.Moves());
        store.Close();
    }

    std::string GoodsName() const { return FFolder.Path() + "Data/store.dat"; }
    std::string MovesName() const { return FFolder.Path() + "Data/moves.dat"; }

    TProgramFolder FFolder;
    TFaultEnv FStart;
    TLayout FGoodsLayout, FMovesLayout;
    // Splits in parts of a few records, on the test's threads.
    TPartSizeScope FParts{kPartSize};
    TPartThreadsScope FThreads{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(, StoreOpenFuzz, tv::testkit::PartThreadCounts(), tv::testkit::PartThreadsName);

TEST_P(StoreOpenFuzz, DamagedBytesNeverHangCrashOrLoseTheBook)
{
    const std::string damagedText = DamagedDateText();
    int opened = 0, refused = 0, damagedShown = 0;
    for (unsigned seed = 1; seed <= kRounds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::string goods = FStart.Contents(GoodsName()), moves = FStart.Contents(MovesName());
        const bool statusToo = random() % 8 == 0;
        bool status = false;
        if (random() % 4 != 0)
            status = Damage(goods, FGoodsLayout, random, statusToo) || status;
        if (random() % 2 == 0)
            status = Damage(moves, FMovesLayout, random, statusToo && !status) || status;
        TFaultEnv env;
        env.SetContents(GoodsName(), goods);
        env.SetContents(MovesName(), moves);

        TRecordingMessages messages;
        TStore store;
        store.SetEnv(&env);
        try {
            store.Open(false, "Data");
        } catch (const Exception& e) {
            ++refused;
            EXPECT_TRUE(status || LastNumberTaken(goods, FGoodsLayout) || LastNumberTaken(moves, FMovesLayout))
                << "refused for damaged field values: " << e.Message();
            EXPECT_FALSE(e.Message().empty());
            // The goods file opens first and may have mended what a cut
            // change leaves; the file refused is left as it was.
            EXPECT_TRUE(env.Contents(MovesName()) == moves) << "a refused book is left as it was";
            continue;
        }
        ++opened;
        TTableStore& g = store.Goods();
        TTableMoves& m = store.Moves();
        ExpectEveryIndexSorts(g, {g.IndID.get(), g.IndCode.get(), g.IndName.get(), g.IndPock.get(),
                                  g.IndWeight.get(), g.IndCost.get(), g.IndSum.get(), g.IndDate.get()});
        ExpectEveryIndexSorts(m, {m.IndID.get(), m.IndSD.get()});
        if (HasFatalFailure())
            return;

        // Every value shows; a damaged date as damaged. The export lines.
        g.SetIndex(g.IndDate.get());
        int32_t damagedGoods = -1;
        for (int32_t i = 0; i < g.RecordCount(); ++i) {
            std::vector<std::string> texts;
            for (int32_t f = 0; f < g.Fields()->Count(); ++f)
                texts.push_back(g.GetElemText(i, f));
            double date;
            std::memcpy(&date, g.GetElemData(i, 7), 8);
            if (DateDamaged(date)) {
                EXPECT_EQ(texts[7], damagedText);
                damagedGoods = i;
                ++damagedShown;
            }
            const TGoodsRow row{texts[1], texts[2], texts[5], texts[7], texts[4], texts[3], texts[6]};
            EXPECT_FALSE(CsvRow(row, {';', ','}).empty());
            EXPECT_FALSE(TxtRow(row).empty());
        }
        for (int32_t i = 0; i < m.RecordCount(); ++i)
            for (int32_t f = 0; f < m.Fields()->Count(); ++f)
                m.GetElemText(i, f);

        // Each goods' movements begin where its lowest key finds them.
        m.SetIndex(m.IndSD.get());
        for (int k = 0; k < 5 && m.RecordCount() > 0; ++k) {
            const int32_t id = m.IDStore.DataValue(m.GetElemData(int32_t(random() % m.RecordCount()), 1));
            m.FindKey(TTableMoves::GoodsLowKey(id));
            const int32_t at = m.GetRecNo();
            EXPECT_EQ(m.IDStore.GetValue(), id);
            if (at > 0) {
                EXPECT_LT(m.IDStore.DataValue(m.GetElemData(at - 1, 1)), id);
            }
        }

        // Searches, totals, and changes of goods with a damaged date.
        const std::string prefixes[] = {"", "A", "Я", "1", "\xff", "zz"};
        for (const std::string& p : prefixes) {
            store.FindByName(p);
            store.FindByCode(p);
        }
        try {
            std::string packages, quantity, value, count;
            store.GetTotals(packages, quantity, value, count);
        } catch (const Exception&) {
        }
        g.SetIndex(g.IndDate.get());
        if (damagedGoods >= 0)
            g.SetRecNo(damagedGoods);
        const auto tryChange = [](auto change) {
            try {
                change();
                return true;
            } catch (const Exception&) {
                return false;
            }
        };
        if (g.RecordCount() > 0 && tryChange([&] { store.AddGoods("1.00", "1", "fuzz"); })) {
            EXPECT_FALSE(DateDamaged(g.LastDate.GetValue()));
            EXPECT_EQ(g.LastDate.GetText().find('?'), std::string::npos);
        }
        if (g.RecordCount() > 0)
            tryChange([&] { store.EditGoods(g.Code.GetText(), g.Name.GetText(), "1.23"); });
        if (g.RecordCount() > 1) {
            g.SetRecNo(int32_t(random() % g.RecordCount()));
            tryChange([&] { store.DeleteGoods(); });
        }
        ExpectEveryIndexSorts(g, {g.IndDate.get(), g.IndName.get()});
        ExpectEveryIndexSorts(m, {m.IndSD.get()});
        store.Close();

        // The book opens again, and a second start finds nothing to mend
        // that the first left.
        store.Open(false, "Data");
        store.Close();
        store.Open(false, "Data");
        EXPECT_EQ(store.RepairedCount(), 0);
    }
    EXPECT_GT(opened, kRounds / 2);
    EXPECT_GT(damagedShown, 0);
    std::printf("%d opened, %d refused, %d damaged dates shown\n", opened, refused, damagedShown);
}

// The book of the report: 70 000 goods, every seventh date a NaN (one of
// them a negative NaN), at the part sizes of the program (parts start at
// 65 536 elements): it opens, and the NaNs stand last by date.
class ManyDamagedDates : public ::testing::TestWithParam<unsigned> {
protected:
    TPartThreadsScope FThreads{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(, ManyDamagedDates, tv::testkit::PartThreadCounts(), tv::testkit::PartThreadsName);

TEST_P(ManyDamagedDates, SeventyThousandGoodsWithNaNDatesOpen)
{
    constexpr int32_t kMany = 70000;
    LoadEnglishTexts();
    TProgramFolder folder;
    std::filesystem::create_directory(folder.Path() + "Data");
    TFaultEnv env;
    TLayout layout;
    {
        TStore store;
        store.SetEnv(&env);
        store.Open(true, "Data");
        std::vector<TStore::TNewGoods> lines;
        for (int32_t i = 0; i < kMany; ++i)
            lines.push_back({std::to_string(i), "Goods " + std::to_string(i % 977), "1.00", "1.00", "1"});
        store.ImportGoods(lines, "");
        layout = LayoutOf(store.Goods());
        store.Close();
    }
    const std::string name = folder.Path() + "Data/store.dat";
    std::string goods = env.Contents(name);
    for (int32_t r = 3; r < layout.RecordCount; r += 7) {
        const double nan = r == 3 ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
        std::memcpy(&goods[size_t(layout.HeaderSize) + size_t(r) * layout.RecordSize + size_t(layout.Offsets[7])],
                    &nan, 8);
    }
    env.SetContents(name, goods);
    TRecordingMessages messages;
    TStore store;
    store.SetEnv(&env);
    store.Open(false, "Data");
    EXPECT_TRUE(store.Repair().FilesApart);
    TTableStore& g = store.Goods();
    ASSERT_EQ(g.RecordCount(), kMany);
    EXPECT_EQ(g.GetIndexName(), "IndDate");
    const int32_t real = kMany - kMany / 7;
    g.SetRecNo(real - 1);
    EXPECT_FALSE(std::isnan(g.LastDate.GetValue()));
    g.SetRecNo(real);
    EXPECT_TRUE(std::isnan(g.LastDate.GetValue()));
    EXPECT_EQ(g.LastDate.GetText(), DamagedDateText());
    EXPECT_EQ(DamagedDateText().size(), 10u);
    g.SetRecNo(kMany - 1);
    EXPECT_TRUE(std::isnan(g.LastDate.GetValue()));
    g.SetIndex(g.IndName.get());
    g.SetIndex(g.IndDate.get());
    g.SetRecNo(real);
    EXPECT_TRUE(std::isnan(g.LastDate.GetValue()));
}

} // namespace
