/*
 * Writes one batch of goods records and their movement records into the two tables' groups,
 * movements first, prepares both and leaves their counting deferred; Settle then settles movements
 * before goods, and the kept goods can be read, shortened and counted, or dropped.
 */
#include "UImportGroup.h"

#include "UStoreTables.h"

namespace tv {

TImportGroup::TImportGroup(TTableStore& Goods, TTableMoves& Moves) : FGoods(Goods), FMoves(Moves)
{
}

void TImportGroup::Append(const std::vector<uint8_t>& Goods, const std::vector<uint8_t>& Moves, int32_t Count)
{
    FGoods.CheckNamed();
    FMoves.CheckNamed();
    // Each write settles its own file, the movements first; the headers the
    // group before owes go with these records.
    FMoves.Group().Write(Moves.data(), Count);
    FGoods.Group().Write(Goods.data(), Count);
    FMoves.Group().Prepare();
    try {
        FGoods.Group().Prepare();
    } catch (...) {
        FMoves.Group().Unprepare();
        throw;
    }
    FMoves.Group().Count(TDatGroup::TCount::Deferred);
    FGoods.Group().Count(TDatGroup::TCount::Deferred);
}

void TImportGroup::Settle()
{
    FMoves.Settle();
    FGoods.Settle();
}

int32_t TImportGroup::KeptCount() const
{
    return FGoods.Group().Records();
}

const std::vector<uint8_t>& TImportGroup::KeptData() const
{
    return FGoods.Group().Data();
}

void TImportGroup::CountKept(int32_t Count)
{
    // The group is cut to Count records before it is counted.
    FGoods.Group().Shorten(Count);
    FGoods.Group().Count();
}

void TImportGroup::DropKept()
{
    if (FGoods.Group().Records() > 0)
        FGoods.Group().Drop();
}

} // namespace tv
