#pragma once
// TImportGroup: the import's group append over the stock book's two tables,
// and the goods group a cut left past the counted goods. It is the only way
// to the tables' group operations; the window reaches none of them.

#include <cstdint>
#include <vector>

#include "UDatGroup.h"

namespace tv {

class TTableMoves;
class TTableStore;

class TImportGroup {
public:
    // The most lines one group takes.
    static constexpr int32_t MaxLines = TDatGroup::MaxRecords;

    // Both tables must be open; they stay the caller's.
    TImportGroup(TTableStore& Goods, TTableMoves& Moves);

    // Appends count goods and their movements, packed as the tables' fields
    // pack them: the movements' records with the header counting the group
    // before, flushed; then the same of the goods; then both count the group
    // in memory, which cannot fail. A failure before that raises with
    // neither file counting the group, and the group is dropped before the
    // next change.
    void Append(const std::vector<uint8_t>& Goods, const std::vector<uint8_t>& Moves, int32_t Count);
    // Puts on the disk what either table still owes it, the movements
    // first: a goods group is dropped only once no movement on the disk
    // counts it. Raises when a write fails; what is owed stays owed.
    void Settle();

    // The goods Open kept past the counted ones, not yet counted.
    int32_t KeptCount() const;
    // The kept goods' record data, one after another.
    const std::vector<uint8_t>& KeptData() const;
    // Keeps the first count of them and counts them, flushed; the rest are
    // cut off first.
    void CountKept(int32_t Count);
    // Cuts the kept goods off the file, flushed; none kept: nothing.
    void DropKept();

private:
    TTableStore& FGoods;
    TTableMoves& FMoves;
};

} // namespace tv
