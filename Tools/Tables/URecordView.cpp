/*
 * Gives a read view over a table's elements, namely their count, the first element's data and the
 * element size, and finds a field's byte offset relative to the first field.
 */
#include "URecordView.h"

#include "UException.h"
#include "UFields.h"
#include "UTable.h"

namespace tv {

TRecordView::TRecordView(const TDatArr& table)
    : FTable(table), FCount(table.ElemCount()), FFirst(FCount > 0 ? table.GetElemData(0, 0) : nullptr),
      FElemSize(size_t(table.GetElemSize()))
{
}

TRecordView::TRecordView(const TTable& table) : TRecordView(static_cast<const TDatArr&>(table)) {}

size_t TRecordView::OffsetOf(const TField& field) const
{
    const TFields* fields = FTable.Fields();
    // With no field list, or a field not in it, the search falls through and throws.
    for (int32_t i = 0; fields != nullptr && i < fields->Count(); ++i)
        if (fields->Items(i) == &field)
            return size_t(fields->Offsets(i) - fields->Offsets(0));
    throw Exception("The table has no field " + field.GetName());
}

} // namespace tv
