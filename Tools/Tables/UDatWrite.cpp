#include "UDatFile.h"

#include <cstring>

#include "UChecked.h"
#include "UException.h"
#include "UFields.h"

namespace tv {

using namespace DatFormat;

TDatFile::TSaved TDatFile::Save() const
{
    TSaved s{FHeader, FDescs, {}, FRecordOffset};
    for (int32_t i = 0; i < FFields->Count(); ++i)
        s.NextKeys.push_back(FFields->Items(i)->GetNextKeyValue());
    return s;
}

void TDatFile::Restore(const TSaved& s)
{
    FHeader = s.Header;
    FDescs = s.Descs;
    FRecordOffset = s.RecordOffset;
    for (int32_t i = 0; i < FFields->Count(); ++i) {
        TField* f = FFields->Items(i);
        if (f->GetPrimaryKey())
            f->SetNextKeyValue(s.NextKeys[static_cast<size_t>(i)]);
    }
}

// After a failed change: the header and key descriptors of memory go back on
// the disk, so that the records they count are the ones memory holds.
void TDatFile::RestoreOnDisk()
{
    try {
        WriteHeaderAndKeys();
        Flush();
    } catch (...) {
        FOwed.Header = true;
    }
}

void TDatFile::AppendRecord()
{
    CheckNamed();
    Settle();
    const TSaved saved = Save();
    try {
        int32_t pos = AppendPosition();
        CheckedAdd(pos, FHeader.RecordSize);
        Seek(pos, 0);
        FRecordOffset = pos;
        FScratch.assign(static_cast<size_t>(FHeader.RecordSize), 0);
        std::memcpy(FScratch.data() + PrefixBytes, FFields->GetRecord(),
                    static_cast<size_t>(FFields->DataSize()));
        Write(FScratch.data(), FHeader.RecordSize);
        // The record is on the disk before any header counts it.
        Flush();
        CountRecords(1);
    } catch (...) {
        Restore(saved);
        RestoreOnDisk();
        throw;
    }
}

void TDatFile::CountInMemory(int32_t count)
{
    // Checked before anything changes.
    const int32_t records = CheckedAdd(FHeader.RecordCount, count);
    for (int32_t i = 0; i < FFields->Count(); ++i)
        if (FFields->Items(i)->GetPrimaryKey())
            CheckedAdd(FFields->Items(i)->GetNextKeyValue(), count);
    FHeader.RecordCount = records;
    for (int32_t i = 0; i < FFields->Count(); ++i) {
        TField* f = FFields->Items(i);
        if (!f->GetPrimaryKey())
            continue;
        f->SetNextKeyValue(f->GetNextKeyValue() + count);
        FDescs[static_cast<size_t>(i)].NextKeyValue = f->GetNextKeyValue();
    }
}

void TDatFile::CountRecords(int32_t count)
{
    CountInMemory(count);
    WriteHeaderAndKeys();
    Flush();
}

// The append position is a valid record offset but names no record.
void TDatFile::CheckRecordThere() const
{
    CheckOpen();
    if (FRecordOffset >= AppendPosition())
        throw Exception("Неверное смещение записи в файле");
}

// A record inside one sector is rewritten in place: the disk keeps the old
// or the new bytes whole. Any other goes first, flushed, past the counted
// records with the check word and the target offset, then in place, then
// the copy is cut off; a crash while it is written in place leaves the
// copy, from which the next Open finishes the rewrite.
void TDatFile::WriteRecord()
{
    CheckRecordThere();
    CheckNamed();
    Settle();
    const int32_t rs = FHeader.RecordSize;
    std::vector<uint8_t> old(static_cast<size_t>(rs));
    Seek(FRecordOffset, 0);
    Read(old.data(), rs);
    FScratch.assign(static_cast<size_t>(rs), 0);
    std::memcpy(FScratch.data() + PrefixBytes, FFields->GetRecord(),
                static_cast<size_t>(FFields->DataSize()));
    if (FRecordOffset / SectorBytes == (int64_t(FRecordOffset) + rs - 1) / SectorBytes) {
        try {
            Seek(FRecordOffset, 0);
            Write(FScratch.data(), rs);
            Flush();
        } catch (...) {
            try {
                Seek(FRecordOffset, 0);
                Write(old.data(), rs);
                Flush();
            } catch (...) {
                // The new bytes may be on the disk: the old ones go back
                // before any other change.
                KeepPending(FRecordOffset, std::move(old));
            }
            throw;
        }
        return;
    }

    const int32_t tail = AppendPosition();
    CheckedAdd(tail, rs);
    std::vector<uint8_t> image(FScratch);
    PutInt(image.data(), ImageCheck(FRecordOffset, FScratch.data() + PrefixBytes, static_cast<size_t>(rs - PrefixBytes)));
    PutInt(image.data() + 4, FRecordOffset);
    bool copied = false;
    try {
        Seek(tail, 0);
        Write(image.data(), rs);
        Flush();
        copied = true;
        Seek(FRecordOffset, 0);
        Write(FScratch.data(), rs);
        Flush();
        Seek(tail, 0);
        Truncate();
    } catch (...) {
        UndoRewrite(copied, old);
        throw;
    }
}

// Puts the old bytes back after a failed rewrite. Once the copy is on the
// disk the record in place may be torn, and only the copy can mend it: it
// stays until the old bytes are on the disk in place. When they cannot be
// put there, the copy is kept and every later change first settles it.
void TDatFile::UndoRewrite(bool copied, const std::vector<uint8_t>& old)
{
    const int32_t tail = AppendPosition();
    try {
        if (copied) {
            Seek(FRecordOffset, 0);
            Write(old.data(), FHeader.RecordSize);
            Flush();
        }
    } catch (...) {
        KeepPending(FRecordOffset, old);
        return;
    }
    try {
        Seek(tail, 0);
        Truncate();
        Flush();
    } catch (...) {
        // A copy left past the records would finish the rewrite at the next
        // open: it goes before any other change.
        FOwed.Tail = true;
    }
}

// The record at Offset is to hold Record whole on the disk before any other
// change: Settle writes it in place and cuts off whatever lies past the
// records.
void TDatFile::KeepPending(int32_t Offset, std::vector<uint8_t> Record)
{
    FOwed.Record = true;
    FOwed.RecordOffset = Offset;
    FOwed.RecordBytes = std::move(Record);
}

// A copy left by a rewrite whose undo failed stays needed until the record
// it names is whole in place: no change may write over it before.
void TDatFile::Settle()
{
    CheckOpen();
    if (FOwed.Record) {
        TV_ASSERT(FOwed.RecordOffset >= FHeader.HeaderSize && FOwed.RecordOffset < AppendPosition(),
                  "a pending rewrite copy names no record");
        Seek(FOwed.RecordOffset, 0);
        Write(FOwed.RecordBytes.data(), FHeader.RecordSize);
        Flush();
        Seek(AppendPosition(), 0);
        Truncate();
        Flush();
        FOwed.Record = false;
        FOwed.RecordBytes.clear();
    }
    if (FOwed.Header) {
        WriteHeaderAndKeys();
        Flush();
        FOwed.Header = false;
    }
    if (FOwed.Tail)
        FGroup.Drop();
}

void TDatFile::DeleteRecord()
{
    CheckRecordThere();
    CheckNamed();
    Settle();
    const TSaved saved = Save();
    std::vector<uint8_t> old(static_cast<size_t>(FHeader.RecordSize));
    Seek(FRecordOffset, 0);
    Read(old.data(), FHeader.RecordSize);
    try {
        uint8_t mark[PrefixBytes] = {};
        PutInt(mark, -1);
        Seek(FRecordOffset, 0);
        // The mark and the count go out with one flush: a crash keeps either
        // or both, and Open takes the count from the marks.
        Write(mark, PrefixBytes);
        FHeader.DeletedCount = CheckedAdd(FHeader.DeletedCount, 1);
        WriteHeader();
        Flush();
    } catch (...) {
        Restore(saved);
        try {
            Seek(FRecordOffset, 0);
            Write(old.data(), PrefixBytes);
        } catch (...) {
            // The mark may be on the disk: the record goes back whole
            // before any other change.
            KeepPending(FRecordOffset, std::move(old));
        }
        RestoreOnDisk();
        throw;
    }
}

void TDatFile::Empty()
{
    CheckNamed();
    Settle();
    const TSaved saved = Save();
    bool cut = false;
    try {
        FHeader.RecordCount = 0;
        FHeader.DeletedCount = 0;
        for (int32_t i = 0; i < FFields->Count(); ++i) {
            TField* f = FFields->Items(i);
            if (f->GetPrimaryKey()) {
                f->SetNextKeyValue(1);
                FDescs[static_cast<size_t>(i)].NextKeyValue = 1;
            }
        }
        WriteHeaderAndKeys();
        // The header says "no records" on the disk before the records go.
        Flush();
        Seek(FHeader.HeaderSize, 0);
        Truncate();
        cut = true;
        FFields->Clear();
        FRecordOffset = FHeader.HeaderSize;
        Flush();
    } catch (...) {
        // Once cut, the records are gone and the file stays empty.
        if (!cut) {
            Restore(saved);
            RestoreOnDisk();
        }
        throw;
    }
}

} // namespace tv
