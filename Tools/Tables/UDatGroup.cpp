/*
 * Appends a group of records to a data file in two steps. Write puts the packed records past the
 * counted ones, each behind a zeroed prefix, and flushes them while the header still leaves them
 * out. Count then adds them to the header, either flushed (with saved state to restore on failure)
 * or in memory only, with the header left owed. Shorten and Drop cut uncounted records off the
 * file and keep the group's count and data in step with those bytes. The file's owed flags track
 * what must settle before any other change.
 */
#include "UDatGroup.h"

#include <cstring>

#include "UChecked.h"
#include "UDatFile.h"
#include "UDatRecovery.h"
#include "UException.h"
#include "UFields.h"

namespace tv {

using namespace DatFormat;

TDatGroup::TDatGroup(TDatFile& File) : FFile(File)
{
}

void TDatGroup::Write(const uint8_t* Records, int32_t Count)
{
    TDatFile& f = FFile;
    f.CheckNamed();
    // A header a Deferred count owes goes with the records, flushed with them.
    const bool withHeader = f.FOwed.Header && !f.FOwed.Record && !f.FOwed.Tail;
    // When only a header is owed, Settle is skipped so that header goes to the disk with these
    // records under their flush. Anything else owed settles first.
    if (!withHeader)
        f.Settle();
    TV_ASSERT(Count >= 1 && Count <= MaxRecords, "a group of records out of its size");
    const int32_t rs = f.FHeader.RecordSize;
    TFields* fields = f.FFields;
    const auto dataSize = static_cast<size_t>(fields->DataSize());
    for (int32_t i = 0; i < fields->Count(); ++i) {
        TField* fl = fields->Items(i);
        if (fl->GetPrimaryKey())
            CheckedAdd(fl->GetNextKeyValue(), Count);
        if (!IsNumberedKey(fl))
            continue;
        // Each numbered key must run on from its next value: with next value 10 and Count 3, the
        // records hold 10, 11 and 12.
        for (int32_t k = 0; k < Count; ++k)
            if (int64_t(GetInt(Records + k * dataSize + fields->Offsets(i))) != int64_t(fl->GetNextKeyValue()) + k)
                throw Exception(SBadKeyValue);
    }
    CheckedAdd(f.FHeader.RecordCount, Count);
    const int32_t pos = f.AppendPosition();
    CheckedAdd(pos, CheckedMul(rs, Count));
    std::vector<uint8_t> buf(static_cast<size_t>(rs) * Count, 0);
    for (int32_t k = 0; k < Count; ++k)
        std::memcpy(buf.data() + static_cast<size_t>(k) * rs + PrefixBytes, Records + k * dataSize, dataSize);
    // The tail is marked owed before the bytes go out, so a failure from here leaves the group for
    // the next Settle to drop.
    f.FOwed.Tail = true;
    if (withHeader)
        f.WriteHeaderAndKeys();
    f.Seek(pos, 0);
    f.Write(buf.data(), static_cast<int32_t>(buf.size()));
    // The records are on the disk before any header counts them.
    f.Flush();
    f.FOwed.Header = false;
    FData.assign(Records, Records + static_cast<size_t>(Count) * dataSize);
    FCount = Count;
}

// Everything of the block that allocates happens before the file counts the
// group, so that once it has, the block takes the group without fail.
void TDatGroup::Count(TCount How)
{
    FFile.PrepareGroup();
    try {
        CountFile(How);
    } catch (...) {
        FFile.UnprepareGroup();
        throw;
    }
    FFile.GroupCounted();
}

void TDatGroup::Prepare()
{
    FFile.PrepareGroup();
}

void TDatGroup::Unprepare()
{
    FFile.UnprepareGroup();
}

void TDatGroup::CountFile(TCount How)
{
    TDatFile& f = FFile;
    TV_ASSERT(FCount > 0, "no group written to count");
    // The records become counted in memory only. Clearing Tail keeps Settle from cutting them off,
    // and the owed header is written by the next Write or Settle.
    if (How == TCount::Deferred) {
        f.CheckOpen();
        // Write checked that the counts hold the group.
        f.FRecordOffset = f.AppendPosition();
        f.CountInMemory(FCount);
        FCount = 0;
        std::vector<uint8_t>().swap(FData);
        f.FOwed.Tail = false;
        f.FOwed.Header = true;
        return;
    }
    f.CheckNamed();
    const int32_t count = FCount;
    FCount = 0;
    std::vector<uint8_t>().swap(FData);
    const TDatFile::TSaved saved = f.Save();
    try {
        f.FRecordOffset = f.AppendPosition();
        f.CountRecords(count);
        f.FOwed.Tail = false;
        f.FOwed.Header = false;
    } catch (...) {
        f.Restore(saved);
        f.RestoreOnDisk();
        throw;
    }
}

void TDatGroup::Shorten(int32_t Count)
{
    TDatFile& f = FFile;
    f.CheckOpen();
    TV_ASSERT(Count >= 0 && Count <= FCount, "a group shortened to more than it holds");
    if (Count == FCount)
        return;
    const int32_t rs = f.FHeader.RecordSize;
    // Cuts just past the kept records. For example, with the append position at 1000, a record
    // size of 20 and 2 records kept, the file ends at 1040.
    f.Seek(int64_t(f.AppendPosition()) + int64_t(Count) * rs, 0);
    f.Truncate();
    f.Flush();
    FCount = Count;
    FData.resize(static_cast<size_t>(Count) * static_cast<size_t>(f.FFields->DataSize()));
    f.FFileSize = int64_t(f.AppendPosition()) + int64_t(Count) * rs;
}

void TDatGroup::Drop()
{
    TDatFile& f = FFile;
    f.CheckOpen();
    FCount = 0;
    std::vector<uint8_t>().swap(FData);
    f.Seek(f.AppendPosition(), 0);
    f.Truncate();
    f.Flush();
    f.FFileSize = f.AppendPosition();
    f.FOwed.Tail = false;
}

void TDatGroup::Take(TDatRecovery& Recovery)
{
    FCount = Recovery.TakeGroup(FData);
    // A group taken from recovery is uncounted, so any later change drops it unless it is counted
    // first.
    FFile.FOwed.Tail = true;
}

void TDatGroup::Clear()
{
    FCount = 0;
    std::vector<uint8_t>().swap(FData);
}

} // namespace tv
