/*
 * Imports goods lines in groups of at most MaxLines: each group's texts are parsed, its goods
 * records and receipt movements are built in memory by inserts that are then cancelled, and
 * TImportGroup appends both sets together. BeginImport stores the next goods number in an import
 * mark and EndImport clears it. TellCutImport reads a mark left by an interrupted import and
 * reports how many goods arrived. SettleImport begins a change, and TImportGuard calls it when an
 * exception leaves its scope.
 */
#include "UStoreData.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "UDateTime.h"
#include "UImportGroup.h"
#include "UImportMark.h"
#include "UMessages.h"
#include "URecordView.h"
#include "UStoreCopy.h"
#include "UStoreMessages.h"
#include "UStoreEditing.h"
#include "UStringUtils.h"
#include "UTextConst.h"

namespace tv {

void TStore::ImportGoods(const std::vector<TNewGoods>& Lines, const std::string& ANote, bool More)
{
    // With 250 lines and a MaxLines of 100, groups start at 0, 100 and 200 and hold 100, 100 and
    // 50 lines.
    for (size_t k = 0; k < Lines.size(); k += TImportGroup::MaxLines) {
        const auto count = static_cast<int32_t>(std::min<size_t>(Lines.size() - k, TImportGroup::MaxLines));
        ImportGroup(Lines.data() + k, count, ANote);
    }
    // With More set, settling is left to a later call, so several calls can feed one import.
    if (!More)
        SettleImport();
}

void TStore::SettleImport()
{
    BeginChange();
}

TStore::TImportGuard::TImportGuard(TStore& Store) : FStore(Store), FUncaught(std::uncaught_exceptions())
{
}

TStore::TImportGuard::~TImportGuard()
{
    // Settles only when an exception thrown after construction is unwinding; on a normal exit the
    // count is unchanged and nothing happens.
    if (std::uncaught_exceptions() <= FUncaught)
        return;
    try {
        FStore.SettleImport();
    } catch (const std::exception&) {
        // Still owed: the next change settles it first.
    }
}

void TStore::BeginImport()
{
    BeginChange();
    // The mark holds the first number the import's goods take, from which TellCutImport counts
    // what arrived.
    TImportMark(Env(), FolderOf(FGoods.GetFileName())).Set(FGoods.ID.GetNextKeyValue());
}

bool TStore::EndImport()
{
    return TImportMark(Env(), FolderOf(FGoods.GetFileName())).Clear();
}

void TStore::TellCutImport(const std::string& Folder)
{
    TImportMark mark(Env(), Folder);
    int32_t first = 0;
    const TImportMark::TState state = mark.Read(first);
    if (state == TImportMark::imNone)
        return;
    std::string text = TextTable[SlotImportMarkDamaged];
    if (state == TImportMark::imSet) {
        // The import's goods are numbered from the first on, in the order
        // of its lines; every goods before it has a lower number.
        const TRecordView view(FGoods);
        const TRecordView::TColumn<TIntegerField> ids = view.Column(FGoods.ID);
        int64_t lines = 0;
        int32_t last = -1;
        // Counts goods at or above the mark's number and keeps the record with the highest number
        // as the last one that arrived.
        for (int32_t n = 0; n < view.Count(); ++n)
            if (ids(n) >= first) {
                ++lines;
                if (last < 0 || ids(n) > ids(last))
                    last = n;
            }
        text = last < 0 ? TextTable[SlotImportNoneArrived]
                        : FormatText(TextTable[SlotImportInterrupted],
                                     {lines, view.Column(FGoods.Code).Text(last) + " " +
                                                 view.Column(FGoods.Name).Text(last)});
    }
    ShowOneButton(text, TextTable[SlotRepairCaption], MB_ICONEXCLAMATION);
    // Should the removal not reach the disk, the next start tells it again.
    mark.Clear();
}

namespace {

// The fields' records, one for each of count settings of every field by
// fill(k), in one insert that is then cancelled: nothing is written.
template <class Fill>
void RecordsOf(TTable& Table, std::vector<uint8_t>& Out, int32_t Count, Fill fill)
{
    const auto size = static_cast<size_t>(Table.Fields()->DataSize());
    Out.reserve(size * static_cast<size_t>(Count));
    // One insert serves every record: each fill overwrites the fields, and the record buffer is
    // copied out.
    Table.Insert();
    try {
        for (int32_t k = 0; k < Count; ++k) {
            fill(k);
            const uint8_t* record = Table.Fields()->GetRecord();
            Out.insert(Out.end(), record, record + size);
        }
    } catch (...) {
        // A failing fill cancels the insert before rethrowing, so the table is not left in insert
        // state.
        CancelEditing(Table);
        throw;
    }
    Table.Cancel();
}

} // namespace

void TStore::ImportGroup(const TNewGoods* Lines, int32_t Count, const std::string& ANote)
{
    // Record k takes goodsID + k and moveID + k, so the group's numbers run on from the next key
    // values and each movement names its goods by IDStore.
    const int32_t goodsID = FGoods.ID.GetNextKeyValue();
    const int32_t moveID = FMoves.ID.GetNextKeyValue();
    const TDateTime now = Now();
    struct TValues {
        uint32_t Price, Weight, Sum;
        int32_t Packages;
    };
    std::vector<TValues> values(static_cast<size_t>(Count));
    // All texts are parsed before any insert, so a bad price, quantity or package count raises
    // EConvertError with both tables untouched.
    for (int32_t k = 0; k < Count; ++k) {
        const TNewGoods& line = Lines[k];
        TValues& v = values[static_cast<size_t>(k)];
        v.Price = MoneyFieldValue(line.Price);
        v.Weight = MoneyFieldValue(line.Quantity);
        v.Packages = StrToInt(line.Packages);
        v.Sum = TMoneyField::MulMoney(v.Price, v.Weight);
    }
    // Every field is set for every record.
    std::vector<uint8_t> goods, moves;
    RecordsOf(FMoves, moves, Count, [&](int32_t k) {
        const TValues& v = values[static_cast<size_t>(k)];
        FMoves.ID.SetValue(moveID + k);
        FMoves.IDStore.SetValue(goodsID + k);
        FMoves.MoveDate.SetValue(now);
        FMoves.Direction.SetValue(true);
        FMoves.Cost.SetValue(v.Price);
        FMoves.Weight.SetValue(v.Weight);
        FMoves.PCount.SetValue(v.Packages);
        FMoves.Note.SetText(ANote);
        FMoves.Sum.SetValue(v.Sum);
    });
    RecordsOf(FGoods, goods, Count, [&](int32_t k) {
        const TValues& v = values[static_cast<size_t>(k)];
        FGoods.ID.SetValue(goodsID + k);
        FGoods.Code.SetText(Lines[k].Code);
        FGoods.Name.SetText(Lines[k].Name);
        FGoods.Cost.SetValue(v.Price);
        FGoods.Weight.SetValue(v.Weight);
        FGoods.PCount.SetValue(v.Packages);
        FGoods.Sum.SetValue(v.Sum);
        FGoods.LastDate.SetValue(now);
    });
    TImportGroup(FGoods, FMoves).Append(goods, moves, Count);
}

} // namespace tv
