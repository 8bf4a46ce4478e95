/*
 * Builds the goods and movements tables. Each constructor names its fields, marks ID as primary
 * key, binds the field set and file name, and creates the indexes. Each Open first opens the file,
 * then attaches those indexes and picks the current one, so the indexes exist from construction
 * but join the table only after the base open. Each destructor closes a table that is still open.
 */
#include "UStoreTables.h"

#include "UDateTime.h"
#include "UStoreCopy.h"

#include <limits>
#include <utility>

namespace tv {

const char* const DataFolder = "Data";
const char* const HistFolder = "Hist";
const char* const SafetyFolder = "0000-00-00";

TTableStore::TTableStore()
    : FFieldSet({&ID, &Code, &Name, &PCount, &Weight, &Cost, &Sum, &LastDate})
{
    // Each field paired with its stored name, in the same order as the field set.
    const std::pair<TField*, const char*> names[] = {
        {&ID, "ID"}, {&Code, "Code"}, {&Name, "Name"}, {&PCount, "PCount"},
        {&Weight, "Weight"}, {&Cost, "Cost"}, {&Sum, "Sum"}, {&LastDate, "LastDate"},
    };
    for (auto [field, name] : names)
        field->SetName(name);
    ID.SetPrimaryKey(true);
    SetFields(&FFieldSet);
    SetFileName(StoreFileName);
    // Only the goods table keeps a group tail; the movements constructor sets none.
    Group().SetKeepsTail(true);
    IndID = TIndex::CreateNamed(&FFieldSet, "IndID", &ID);
    IndCode = TIndex::CreateNamed(&FFieldSet, "IndCode", &Code);
    IndName = TIndex::CreateNamed(&FFieldSet, "IndName", &Name);
    IndPock = TIndex::CreateNamed(&FFieldSet, "IndPock", &PCount);
    IndWeight = TIndex::CreateNamed(&FFieldSet, "IndWeight", &Weight);
    IndCost = TIndex::CreateNamed(&FFieldSet, "IndCost", &Cost);
    IndSum = TIndex::CreateNamed(&FFieldSet, "IndSum", &Sum);
    IndDate = TIndex::CreateNamed(&FFieldSet, "IndDate", &LastDate);
}

TTableStore::~TTableStore()
{
    if (GetState() != tsClosed)
        Close();
}

void TTableStore::Open(bool CreateIfMissing)
{
    TTable::Open(CreateIfMissing);
    // All eight indexes are attached only after TTable::Open has returned, in the order they were
    // created.
    for (TIndex* index : {IndID.get(), IndCode.get(), IndName.get(), IndPock.get(),
                          IndWeight.get(), IndCost.get(), IndSum.get(), IndDate.get()})
        AddIndex(index);
    // Unlike TTableMoves::Open, this selects the index without moving to the first record.
    SetIndex(IndDate.get());
}

TTableMoves::TTableMoves()
    : FFieldSet({&ID, &IDStore, &MoveDate, &Direction, &PCount, &Weight, &Cost, &Sum, &Note})
{
    const std::pair<TField*, const char*> names[] = {
        {&ID, "ID"}, {&IDStore, "IDStore"}, {&MoveDate, "MoveDate"},
        {&Direction, "Direction"}, {&PCount, "PCount"}, {&Weight, "Weight"},
        {&Cost, "Cost"}, {&Sum, "Sum"}, {&Note, "Note"},
    };
    for (auto [field, name] : names)
        field->SetName(name);
    ID.SetPrimaryKey(true);
    SetFields(&FFieldSet);
    SetFileName(MovesFileName);
    IndID = TIndex::CreateNamed(&FFieldSet, "IndID", &ID);
    // The key is the goods number, then the move date, so one goods' movements lie together in
    // this order.
    IndSD = TIndex::CreateCompositeNamed(&FFieldSet, "IndSD", {&IDStore, &MoveDate});
    SetScanOrder(IndSD.get());
}

TTableMoves::~TTableMoves()
{
    if (GetState() != tsClosed)
        Close();
}

std::vector<TVariant> TTableMoves::GoodsLowKey(int32_t GoodsID)
{
    // The least date of the order: also a damaged date (NaN, an infinity, a
    // day outside the calendar) of the goods sorts at or after it.
    return {TVariant(GoodsID), TVariant::DateTime(-std::numeric_limits<double>::infinity())};
}

void TTableMoves::Open(bool CreateIfMissing)
{
    TTable::Open(CreateIfMissing);
    AddIndex(IndID.get());
    AddIndex(IndSD.get());
    SetIndex(IndSD.get());
    // First runs after SetIndex, so the cursor starts at the lowest goods number and its earliest
    // date.
    First();
}

} // namespace tv
