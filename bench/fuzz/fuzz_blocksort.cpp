// Any bytes as the records of a block (a date, an integer, money, a
// boolean and a short name each), sorted by every single field and by the
// integer, the money and the name each followed by the date, in parts of a
// few elements on four threads: every sort ends, the elements are those it
// began with, and they stand in the order of the index. The part-size seam
// makes the threaded sorts and merges meet any bit pattern of every field.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "UBaseFld.h"
#include "UBlockSort.h"
#include "UFields.h"
#include "UIndex.h"
#include "UMoneyFld.h"
#include "UParts.h"

using namespace tv;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Layout {
    TDateTimeField Date;
    TIntegerField Group;
    TMoneyField Price;
    TBooleanField Flag;
    TStringField Name{6};
    TFields Fields{{&Date, &Group, &Price, &Flag, &Name}};
    std::vector<std::unique_ptr<TIndex>> Indexes;

    Layout()
    {
        for (TField* f : {static_cast<TField*>(&Date), static_cast<TField*>(&Group), static_cast<TField*>(&Price),
                          static_cast<TField*>(&Flag), static_cast<TField*>(&Name)})
            Indexes.push_back(TIndex::Create(&Fields, f));
        for (TField* f : {static_cast<TField*>(&Group), static_cast<TField*>(&Price), static_cast<TField*>(&Name)})
            Indexes.push_back(TIndex::CreateComposite(&Fields, {f, &Date}));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Layout layout;
    static TPartSizeScope parts(8);
    static TPartThreadsScope threads(4);
    const auto dataSize = static_cast<size_t>(layout.Fields.DataSize());
    const int32_t elemSize = (layout.Fields.DataSize() + 7) & ~3;
    const auto count = static_cast<int32_t>(std::min<size_t>(size / dataSize, 4096));
    for (const auto& index : layout.Indexes) {
        std::vector<uint8_t> block(size_t(count) * elemSize, 0);
        for (int32_t i = 0; i < count; ++i) {
            std::memcpy(block.data() + size_t(i) * elemSize, &i, 4);
            std::memcpy(block.data() + size_t(i) * elemSize + 4, data + size_t(i) * dataSize, dataSize);
        }
        const TBlockView view{block.data(), elemSize, count};
        BlockSort::StableSort(view, *index);
        std::vector<int32_t> numbers(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            std::memcpy(&numbers[size_t(i)], view.Elem(i), 4);
            Check(std::memcmp(view.Elem(i) + 4, data + size_t(numbers[size_t(i)]) * dataSize, dataSize) == 0);
            if (i > 0) {
                const int32_t c = index->CompareRecords(view.Elem(i - 1) + 4, view.Elem(i) + 4);
                Check(c < 0 || (c == 0 && numbers[size_t(i - 1)] < numbers[size_t(i)]));
            }
        }
        std::sort(numbers.begin(), numbers.end());
        for (int32_t i = 0; i < count; ++i)
            Check(numbers[size_t(i)] == i);
    }
    return 0;
}
