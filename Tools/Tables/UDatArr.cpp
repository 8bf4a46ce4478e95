/*
 * Keeps an in-memory block of all the data file's records, each element a 4-byte file offset
 * followed by the record's packed field data, and keeps the block ordered by an optional index.
 * Open loads the block through the file's scan, and SetIndex sorts it. Appends, writes and deletes
 * update the file through TDatFile and shift the block around the change, undoing the block change
 * when the file call raises. Group appends go through PrepareGroup, which places the new records
 * at the tail and sorts them there; GroupCounted then merges them into the order, or
 * UnprepareGroup drops them. The current element decides the record offset and the record that
 * Fields shows.
 */
#include "UDatArr.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <ranges>
#include <utility>

#include "UBaseFld.h"
#include "UChecked.h"
#include "UException.h"
#include "UFields.h"
#include "UIndex.h"
#include "UOrderedLoad.h"
#include "UParts.h"

namespace tv {

namespace {

const char SNoIndex[] = "Не задан индексный объект";

} // namespace

TDatArr::TDatArr() = default;

TDatArr::~TDatArr()
{
    // Close can raise, and a destructor must not let that escape, so the error is dropped.
    if (IsOpen()) {
        try {
            Close();
        } catch (...) {
        }
    }
}

void TDatArr::CheckOpen() const
{
    if (!IsOpen()) throw Exception(SClosed);
}

TIndex* TDatArr::RequireIndex() const
{
    TIndex* index = GetIndex();
    if (index == nullptr) throw Exception(SNoIndex);
    return index;
}

void TDatArr::SetSizes()
{
    // Adds the 4-byte offset and rounds up to a multiple of 4: a data size of 10 gives (10 + 7) &
    // ~3 = 16.
    FElemSize = (Fields()->DataSize() + 7) & ~3;
    // Keeps capacity times element size within int32 bytes.
    FMaxElemCount = 2147483647 / FElemSize;
}

int32_t TDatArr::ElemOffset(int32_t i) const
{
    int32_t offset;
    // Read through memcpy, so no aligned int32 pointer into the byte block is needed.
    std::memcpy(&offset, Elem(i), 4);
    return offset;
}

void TDatArr::SetElemOffset(int32_t i, int32_t offset)
{
    std::memcpy(Elem(i), &offset, 4);
}

void TDatArr::MoveElems(int32_t to, int32_t from, int32_t count)
{
    // memmove, because the ranges overlap when elements shift by one place.
    if (count > 0)
        std::memmove(Elem(to), Elem(from), static_cast<size_t>(count) * FElemSize);
}

void TDatArr::Reallocate(int32_t capacity)
{
    FElems.Resize(static_cast<size_t>(capacity) * FElemSize);
    FCapacity = capacity;
}

int64_t TDatArr::GrowCapacity(int64_t n)
{
    // Small counts round up to a multiple of 16, at least 16: 20 gives 32.
    if (n < 64) return std::max<int64_t>(16, (n + 15) / 16 * 16);
    int64_t p = 1;
    while (p * 2 <= n) p *= 2;
    // Larger counts step by a quarter of the highest power of two not above n: n = 100 has p = 64
    // and grows 64, 80, 96, 112.
    int64_t capacity = p;
    while (capacity < n) capacity += p / 4;
    return capacity;
}

int32_t TDatArr::ElemCount() const
{
    CheckOpen();
    return FElemCount;
}

int32_t TDatArr::GetCurElem() const
{
    CheckOpen();
    return FCurElem;
}

void TDatArr::SetElemCount(int32_t n)
{
    CheckOpen();
    if (n < 0) throw Exception("Задано отрицательное количество элементов массива");
    if (n > FMaxElemCount) throw Exception("Задано слишком большое количество элементов массива данных");
    // The capacity changes when it is too small and also when the count shrinks, so it follows n
    // down; a count of 0 frees the block.
    int64_t capacity = FCapacity;
    if (n == 0)
        capacity = 0;
    else if (n > FCapacity || n < FElemCount)
        capacity = GrowCapacity(n);
    // GrowCapacity may overshoot, so the cap keeps Reallocate within FMaxElemCount elements.
    capacity = std::min<int64_t>(capacity, FMaxElemCount);
    if (capacity != FCapacity) Reallocate(static_cast<int32_t>(capacity));
    FElemCount = n;
    // Only an empty array resets the current element; a shrink can leave FCurElem at or past the
    // count, which GetRecordPos clamps.
    if (n == 0) FCurElem = 0;
}

void TDatArr::SetCurElem(int32_t i)
{
    CheckOpen();
    // An empty array has no current element and ignores the call.
    if (FElemCount == 0) return;
    if (i < 0 || i >= FElemCount) throw Exception("Неверный номер текущего элемента массива");
    FCurElem = i;
    // The current element sets both the file offset and the record data Fields reads, which starts
    // past the 4-byte offset.
    SetRecordOffset(ElemOffset(i));
    Fields()->SetRecord(Elem(i) + 4);
}

TIndex* TDatArr::GetIndex() const
{
    CheckOpen();
    return FIndex;
}

void TDatArr::SetIndex(TIndex* Index)
{
    CheckOpen();
    if (Index == FIndex) return;
    TIndex* const old = FIndex;
    FIndex = Index;
    if (Index == nullptr) return;
    // The current record is found again by its file offset after the sort moves it.
    const int32_t pos = GetRecordPos();
    try {
        // A primary key index takes the slot sort by key value, any other index the stable sort.
        if (Index->IsPrimaryKey())
            SortByKeyValue();
        else
            MergeSort();
    } catch (...) {
        // The old index pointer comes back and the exception passes on.
        FIndex = old;
        throw;
    }
    SetRecordPos(pos);
}

void TDatArr::SortByKeyValue()
{
    if (FIndex == nullptr || !FIndex->IsPrimaryKey()) throw Exception("Индекс не является первичным ключем");
    BlockSort::SortByKeyValue(View(), *FIndex);
}

void TDatArr::MergeSort()
{
    if (FIndex == nullptr) throw Exception(SNoIndex);
    BlockSort::StableSort(View(), *FIndex);
}

int32_t TDatArr::CompareKeyAt(const TIndex* index, int32_t i) const
{
    return index->CompareKey(Elem(i) + 4);
}

int32_t TDatArr::InsertPosition() const
{
    const TIndex* index = RequireIndex();
    const auto all = std::views::iota(int32_t{0}, FElemCount);
    // A negative CompareKeyAt means the key in the index buffer sorts before element i, so the
    // search returns the first element after the key and its equals, and a new record lands after
    // them. The key must be put into the index buffer first.
    const auto keyBelow = [&](int32_t, int32_t i) { return CompareKeyAt(index, i) < 0; };
    return static_cast<int32_t>(std::ranges::upper_bound(all, 0, keyBelow) - all.begin());
}

void TDatArr::Locate()
{
    TIndex* index = RequireIndex();
    if (FElemCount == 0) return;
    if (index->IsPrimaryKey())
        LocateUnique();
    else
        LocateFirst();
}

// A missing key lands on the element the halving probed last, which is
// the insert position or the one before it as the halving's path decides:
// no bound of the standard library gives that element, so the halving stays.
void TDatArr::LocateUnique()
{
    // mid starts at 0, but the loop always runs, since Locate calls this only when there are
    // elements.
    int32_t lo = 0, hi = FElemCount - 1, mid = 0;
    while (lo <= hi) {
        mid = lo + (hi - lo) / 2;
        const int32_t c = CompareKeyAt(FIndex, mid);
        if (c < 0)
            hi = mid - 1;
        else if (c > 0)
            lo = mid + 1;
        else
            break;
    }
    SetCurElem(mid);
}

void TDatArr::LocateFirst()
{
    const auto all = std::views::iota(int32_t{0}, FElemCount);
    // True while element i sorts before the key, so the result is the first element not before it;
    // past the end it falls back to the last element.
    const auto belowKey = [&](int32_t i, int32_t) { return CompareKeyAt(FIndex, i) > 0; };
    const auto first = static_cast<int32_t>(std::ranges::lower_bound(all, 0, belowKey) - all.begin());
    SetCurElem(std::min(first, FElemCount - 1));
}

int32_t TDatArr::GetRecordPos() const
{
    // Clamps FCurElem to the last element, since a delete or a shrink can leave it at the count.
    return FElemCount == 0 ? 0 : ElemOffset(FCurElem < FElemCount ? FCurElem : FElemCount - 1);
}

void TDatArr::SetRecordPos(int32_t Offset)
{
    if (FElemCount == 0) return;
    // A linear scan, because the block is ordered by the index and not by offset; an offset not in
    // the block raises.
    for (int32_t i = 0; i < FElemCount; ++i) {
        if (ElemOffset(i) == Offset) {
            SetCurElem(i);
            return;
        }
    }
    throw Exception("Неверный физический номер записи");
}

std::string TDatArr::GetElemText(int32_t Elem, int32_t Field) const
{
    const int32_t fieldCount = Fields() != nullptr ? Fields()->Count() : 0;
    if (Elem < 0 || Elem >= FElemCount || Field < 0 || Field >= fieldCount)
        throw Exception("Неверный индекс для получения строки данных\r\nElem = " + std::to_string(Elem) +
                        "\r\nFElemCount = " + std::to_string(FElemCount) +
                        "\r\nField = " + std::to_string(Field) +
                        "\r\nFields.Count = " + std::to_string(fieldCount));
    // A field's bytes sit past the element's 4-byte offset, at the field's own offset.
    return Fields()->Items(Field)->DataToText(this->Elem(Elem) + 4 + Fields()->Offsets(Field));
}

const uint8_t* TDatArr::GetElemData(int32_t Elem, int32_t Field) const
{
    const int32_t fieldCount = Fields() != nullptr ? Fields()->Count() : 0;
    if (Elem < 0 || Elem >= FElemCount || Field < 0 || Field >= fieldCount)
        throw Exception("Неверный индекс для получения значения элемента массива");
    return this->Elem(Elem) + 4 + Fields()->Offsets(Field);
}

void TDatArr::CreateNew(bool Overwrite)
{
    TDatFile::CreateNew(Overwrite);
    Fields()->Clear();
    SetSizes();
    // A new file has no records, so the block is emptied and its storage freed.
    FCurElem = 0;
    FElemCount = 0;
    FElems.Resize(0);
    FCapacity = 0;
}

void TDatArr::Open(bool CreateIfMissing)
{
    // The scan of the open loads the block.
    TOrderedLoad load(FScanOrder, FElems, [this](int32_t n) {
        SetSizes();
        SetElemCount(n);
        return FElemSize;
    });
    SetScanSink(&load);
    try {
        TDatFile::Open(CreateIfMissing);
    } catch (...) {
        // The sink points at a local loader, so it is cleared on every path.
        SetScanSink(nullptr);
        throw;
    }
    SetScanSink(nullptr);
    try {
        const int32_t loaded = load.Loaded();
        // Fewer records may arrive than announced, so the count drops to those loaded.
        if (loaded < FElemCount) SetElemCount(loaded);
        FCurElem = 0;
        if (FElemCount > 0) {
            SetCurElem(0);
        } else {
            TDatHeader header;
            GetHeader(header);
            // With no records, the record offset is the first place past the header.
            SetRecordOffset(header.HeaderSize);
            Fields()->Clear();
        }
    } catch (...) {
        try {
            // A half-opened array is closed before the error passes on.
            Close();
        } catch (...) {
        }
        throw;
    }
}

void TDatArr::Close()
{
    // Runs before TDatFile::Close because SetElemCount checks that the file is open; a pending
    // group is dropped with it.
    FPreparedCount = 0;
    std::vector<uint8_t>().swap(FFresh);
    SetElemCount(0);
    FElemSize = 0;
    FMaxElemCount = 0;
    FCurElem = 0;
    FIndex = nullptr;
    TDatFile::Close();
}

void TDatArr::AppendRecord()
{
    CheckOpen();
    const uint8_t* record = Fields()->GetRecord();
    const int32_t oldCount = FElemCount, oldCur = FCurElem;
    int32_t p = oldCount;
    if (FIndex != nullptr) {
        FIndex->KeyFromRecord(record);
        // The key comes from the new record, which goes after the elements with equal keys.
        p = InsertPosition();
    }
    SetElemCount(CheckedAdd(oldCount, 1));
    MoveElems(p + 1, p, oldCount - p);
    // Offset 0 marks the new element until the file append assigns the record's offset.
    SetElemOffset(p, 0);
    std::memcpy(Elem(p) + 4, record, static_cast<size_t>(Fields()->DataSize()));
    FCurElem = p;
    try {
        TDatFile::AppendRecord();
    } catch (...) {
        // On failure the slot is taken out again, and the old count and current element come back.
        MoveElems(p, p + 1, oldCount - p);
        SetElemCount(oldCount);
        FCurElem = oldCur;
        throw;
    }
    SetElemOffset(p, GetRecordOffset());
}

void TDatArr::WriteRecord()
{
    CheckOpen();
    TV_ASSERT(FElemCount > 0, "No current record to write");
    const int32_t cur = FCurElem;
    const int32_t offset = ElemOffset(cur);
    SetRecordOffset(offset);
    const uint8_t* record = Fields()->GetRecord();
    // The whole element, offset included, is kept so the change can be undone.
    const std::vector<uint8_t> saved(Elem(cur), Elem(cur) + FElemSize);
    int32_t place = cur;
    if (FIndex != nullptr) {
        FIndex->KeyFromRecord(record);
        // Only a changed key can move the element, and p is found while the element still holds
        // its old place. With cur = 5, p = 2 shifts elements 2 to 4 up and the record goes to 2; p
        // = 8 shifts 6 and 7 down and it goes to 7; p = 5 or 6 leaves it at 5.
        if (FIndex->CompareKey(Elem(cur) + 4) != 0) {
            const int32_t p = InsertPosition();
            if (p < cur) {
                MoveElems(p + 1, p, cur - p);
                place = p;
            } else if (p > cur + 1) {
                MoveElems(cur, cur + 1, p - 1 - cur);
                place = p - 1;
            }
            // The shift overwrote the slot's offset, so the record's offset is written into its
            // new element.
            SetElemOffset(place, offset);
        }
    }
    std::memcpy(Elem(place) + 4, record, static_cast<size_t>(Fields()->DataSize()));
    FCurElem = place;
    try {
        TDatFile::WriteRecord();
    } catch (...) {
        // Undoes the shift in reverse, then restores the saved bytes into the old place.
        if (place < cur)
            MoveElems(place, place + 1, cur - place);
        else if (place > cur)
            MoveElems(cur + 1, cur, place - cur);
        std::memcpy(Elem(cur), saved.data(), saved.size());
        FCurElem = cur;
        throw;
    }
}

void TDatArr::DeleteRecord()
{
    CheckOpen();
    TV_ASSERT(FElemCount > 0, "No current record to delete");
    SetRecordOffset(ElemOffset(FCurElem));
    TDatFile::DeleteRecord();
    // Later elements move down one. FCurElem keeps its number, so it now names the next element,
    // or the count when the last one was deleted.
    MoveElems(FCurElem, FCurElem + 1, FElemCount - FCurElem - 1);
    SetElemCount(FElemCount - 1);
    if (FElemCount == 0) Fields()->Clear();
}

void TDatArr::PrepareGroup()
{
    CheckOpen();
    // A group that is already prepared stays as it is.
    if (FPreparedCount > 0) return;
    const int32_t count = Group().Records();
    const auto dataSize = static_cast<size_t>(Fields()->DataSize());
    TV_ASSERT(count > 0 && Group().Data().size() == static_cast<size_t>(count) * dataSize, "no group written to count");
    TDatHeader header;
    GetHeader(header);
    // The group's records will follow the file's current ones, one RecordSize apart, so their
    // offsets are known before the write.
    const int32_t first = CheckedAdd(header.HeaderSize, CheckedMul(header.RecordCount, header.RecordSize));
    const int32_t oldCount = FElemCount;
    SetElemCount(CheckedAdd(oldCount, count));
    try {
        for (int32_t k = 0; k < count; ++k) {
            SetElemOffset(oldCount + k, first + k * header.RecordSize);
            std::memcpy(Elem(oldCount + k) + 4, Group().Data().data() + static_cast<size_t>(k) * dataSize, dataSize);
        }
        // Only the new tail is sorted here; FFresh is sized as the buffer for MergeTail.
        if (FIndex != nullptr) SortTail(count, FFresh);
    } catch (...) {
        // The tail is dropped if filling or sorting raises.
        SetElemCount(oldCount);
        throw;
    }
    FPreparedCount = count;
}

void TDatArr::UnprepareGroup()
{
    // The capacity stays: nothing is allocated.
    FElemCount -= FPreparedCount;
    std::vector<uint8_t>().swap(FFresh);
    FPreparedCount = 0;
}

void TDatArr::GroupCounted()
{
    const int32_t count = FPreparedCount;
    TDatHeader header;
    GetHeader(header);
    // The header now counts the group, so this is the offset of the group's last record.
    const int32_t last = header.HeaderSize + (header.RecordCount - 1) * header.RecordSize;
    FPreparedCount = 0;
    // Merges the sorted tail into the order; without an index the tail stays at the end in write
    // order.
    if (FIndex != nullptr) MergeTail(count, FFresh);
    std::vector<uint8_t>().swap(FFresh);
    // New records land at the end in most orders: look for the last there.
    for (int32_t i = FElemCount - 1; i >= 0; --i)
        if (ElemOffset(i) == last) {
            SetCurElem(i);
            break;
        }
}

void TDatArr::SortTail(int32_t count, std::vector<uint8_t>& fresh)
{
    const int32_t oldCount = FElemCount - count;
    std::vector<int32_t> from(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) from[static_cast<size_t>(k)] = oldCount + k;
    // Sorts only the tail, in place, and leaves the old elements alone.
    if (BlockSort::SortPlaces(View(), *FIndex, from)) BlockSort::Permute(View(), from, oldCount);
    fresh.resize(static_cast<size_t>(count) * static_cast<size_t>(FElemSize));
}

void TDatArr::MergeTail(int32_t count, std::vector<uint8_t>& fresh)
{
    const int32_t oldCount = FElemCount - count;
    // When the last old element is not after the first new one, the tail already follows the old
    // elements.
    if (oldCount == 0 || FIndex->CompareRecords(Elem(oldCount - 1) + 4, Elem(oldCount) + 4) <= 0) return;
    // From the back: an old element goes up only when it is strictly
    // greater, so new ones land after their equals. The new ones wait in
    // a buffer of their own.
    const auto size = static_cast<size_t>(FElemSize);
    std::memcpy(fresh.data(), Elem(oldCount), static_cast<size_t>(count) * size);
    // k = i + j + 1 stays above i, so each copy writes only a place already read. Old elements
    // still below i when the new ones run out are already in place.
    int32_t i = oldCount - 1, j = count - 1, k = FElemCount - 1;
    while (j >= 0) {
        const uint8_t* one = fresh.data() + static_cast<size_t>(j) * size;
        if (i >= 0 && FIndex->CompareRecords(Elem(i) + 4, one + 4) > 0) {
            std::memcpy(Elem(k), Elem(i), size);
            --i;
        } else {
            std::memcpy(Elem(k), one, size);
            --j;
        }
        --k;
    }
}

void TDatArr::Empty()
{
    TDatFile::Empty();
    SetElemCount(0);
    FCurElem = 0;
}

} // namespace tv
