#pragma once
// TDatGroup: a data file's group append, in two steps so that two files can
// count their groups in an order of the caller's. Write puts the records
// past the counted ones, flushed, with no header counting them: a failure or
// a crash leaves the counted records as they were. Count then counts them,
// flushed or in memory only. A group not counted is dropped (cut off the
// file) before any other change of the file. The file owns its group.

#include <cstdint>
#include <vector>

#include "UDatFormat.h"

namespace tv {

class TDatFile;
class TDatRecovery;

class TDatGroup {
public:
    static constexpr int32_t MaxRecords = DatFormat::MaxGroupRecords;
    // Flushed: header and next key values on the disk; on failure both are
    // as before. Deferred: in memory only, which cannot fail; the header
    // goes on the disk with the next group's records, flushed by their
    // flush, or before the next change.
    enum class TCount { Flushed, Deferred };

    explicit TDatGroup(TDatFile& File);
    TDatGroup(const TDatGroup&) = delete;
    TDatGroup& operator=(const TDatGroup&) = delete;

    // Writes count records (1 .. MaxRecords; record data as TFields packs
    // it, one after another, each numbered key holding its next value and
    // on) past the counted ones and flushes them. The file must be open.
    void Write(const uint8_t* Records, int32_t Count);
    // Counts the group written or kept; the records join the file's block,
    // if it has one, the last of them current.
    void Count(TCount How = TCount::Flushed);
    // Everything of Count that can run out of memory, done ahead, so that
    // a Deferred count then cannot fail; Unprepare takes it back. Needs a
    // group written and not counted.
    void Prepare();
    void Unprepare();
    // Keeps the first count records of the group and cuts the rest off the
    // file, flushed.
    void Shorten(int32_t Count);
    // Cuts the group off the file, flushed.
    void Drop();

    // Records written, or kept by Open, and not yet counted, and their data
    // as Write takes it.
    int32_t Records() const { return FCount; }
    const std::vector<uint8_t>& Data() const { return FData; }
    // With this set (the file closed), Open keeps the whole records a tail
    // begins with (live, numbered on from the next key values, as Write
    // leaves them) as a group written and not counted, for the caller to
    // count, shorten or drop; what follows them, and other tails, are cut
    // off as ever.
    void SetKeepsTail(bool Keep) { FKeepsTail = Keep; }

private:
    friend class TDatFile;
    void Take(TDatRecovery& Recovery);
    void Clear();
    void CountFile(TCount How);

    TDatFile& FFile;
    int32_t FCount = 0;
    std::vector<uint8_t> FData;
    bool FKeepsTail = false;
};

} // namespace tv
