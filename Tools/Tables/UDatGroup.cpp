#include "UDatFile.h"

#include <cstring>

#include "UChecked.h"
#include "UException.h"
#include "UFields.h"

namespace tv {

using namespace DatFormat;

void TDatFile::WriteGroup(const uint8_t* Records, int32_t Count)
{
    CheckNamed();
    // A header a Deferred count owes goes with the records, flushed with them.
    const bool withHeader = FOwed.Header && !FOwed.Record && !FOwed.Tail;
    if (!withHeader)
        Settle();
    TV_ASSERT(Count >= 1 && Count <= MaxGroupRecords, "a group of records out of its size");
    const int32_t rs = FHeader.RecordSize;
    const auto dataSize = static_cast<size_t>(FFields->DataSize());
    for (int32_t i = 0; i < FFields->Count(); ++i) {
        TField* f = FFields->Items(i);
        if (f->GetPrimaryKey())
            CheckedAdd(f->GetNextKeyValue(), Count);
        if (!IsNumberedKey(f))
            continue;
        for (int32_t k = 0; k < Count; ++k)
            if (int64_t(GetInt(Records + k * dataSize + FFields->Offsets(i))) != int64_t(f->GetNextKeyValue()) + k)
                throw Exception(SBadKeyValue);
    }
    CheckedAdd(FHeader.RecordCount, Count);
    const int32_t pos = AppendPosition();
    CheckedAdd(pos, CheckedMul(rs, Count));
    std::vector<uint8_t> buf(static_cast<size_t>(rs) * Count, 0);
    for (int32_t k = 0; k < Count; ++k)
        std::memcpy(buf.data() + static_cast<size_t>(k) * rs + PrefixBytes, Records + k * dataSize, dataSize);
    FOwed.Tail = true;
    if (withHeader)
        WriteHeaderAndKeys();
    Seek(pos, 0);
    Write(buf.data(), static_cast<int32_t>(buf.size()));
    // The records are on the disk before any header counts them.
    Flush();
    FOwed.Header = false;
    FGroupData.assign(Records, Records + static_cast<size_t>(Count) * dataSize);
    FGroupCount = Count;
}

void TDatFile::CountGroup(TGroupCount How)
{
    TV_ASSERT(FGroupCount > 0, "no group written to count");
    if (How == TGroupCount::Deferred) {
        CheckOpen();
        // WriteGroup checked that the counts hold the group.
        FRecordOffset = AppendPosition();
        CountInMemory(FGroupCount);
        FGroupCount = 0;
        std::vector<uint8_t>().swap(FGroupData);
        FOwed.Tail = false;
        FOwed.Header = true;
        return;
    }
    CheckNamed();
    const int32_t count = FGroupCount;
    FGroupCount = 0;
    std::vector<uint8_t>().swap(FGroupData);
    const TSaved saved = Save();
    try {
        FRecordOffset = AppendPosition();
        CountRecords(count);
        FOwed.Tail = false;
        FOwed.Header = false;
    } catch (...) {
        Restore(saved);
        RestoreOnDisk();
        throw;
    }
}

void TDatFile::ShortenGroup(int32_t Count)
{
    CheckOpen();
    TV_ASSERT(Count >= 0 && Count <= FGroupCount, "a group shortened to more than it holds");
    if (Count == FGroupCount)
        return;
    const int32_t rs = FHeader.RecordSize;
    Seek(int64_t(AppendPosition()) + int64_t(Count) * rs, 0);
    Truncate();
    Flush();
    FGroupCount = Count;
    FGroupData.resize(static_cast<size_t>(Count) * static_cast<size_t>(FFields->DataSize()));
    FFileSize = int64_t(AppendPosition()) + int64_t(Count) * rs;
}

void TDatFile::DropGroup()
{
    CheckOpen();
    FGroupCount = 0;
    std::vector<uint8_t>().swap(FGroupData);
    Seek(AppendPosition(), 0);
    Truncate();
    Flush();
    FFileSize = AppendPosition();
    FOwed.Tail = false;
}

} // namespace tv
