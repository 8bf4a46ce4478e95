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
    FMoves.WriteGroup(Moves.data(), Count);
    FGoods.WriteGroup(Goods.data(), Count);
    FMoves.PrepareGroup();
    try {
        FGoods.PrepareGroup();
    } catch (...) {
        FMoves.UnprepareGroup();
        throw;
    }
    FMoves.CountGroup(TDatFile::TGroupCount::Deferred);
    FGoods.CountGroup(TDatFile::TGroupCount::Deferred);
}

void TImportGroup::Settle()
{
    FMoves.Settle();
    FGoods.Settle();
}

int32_t TImportGroup::KeptCount() const
{
    return FGoods.GroupCount();
}

const std::vector<uint8_t>& TImportGroup::KeptData() const
{
    return FGoods.GroupData();
}

void TImportGroup::CountKept(int32_t Count)
{
    FGoods.ShortenGroup(Count);
    FGoods.CountGroup();
}

void TImportGroup::DropKept()
{
    if (FGoods.GroupCount() > 0)
        FGoods.DropGroup();
}

} // namespace tv
