/*
 * TStore's stock changes, lookups, totals, open and close. Each change follows one order:
 * everything that can fail on the texts or overflow is checked first, then BeginChange settles
 * what earlier failures left, then the movement is written before the goods record, and a failure
 * undoes what was written. A movement that cannot be undone is queued in FMoveLeftAt, and
 * movements of deleted goods are flagged by FMovesLeft and FMovesLeftOf; DeleteMovesLeft removes
 * both at the next change or at Close. Open completes a cut pair replacement, opens both tables
 * and repairs them only when both files already existed, then tells the user of repairs and a cut
 * import.
 */
#include "UStoreData.h"

#include "UChecked.h"
#include "UDateTime.h"
#include "UException.h"
#include "UImportGroup.h"
#include "UMessages.h"
#include "UProgFolder.h"
#include "UStoreCopy.h"
#include "UStoreEditing.h"
#include "UStoreMessages.h"
#include "UStoreRepair.h"
#include "UStockValue.h"
#include "UStringUtils.h"
#include "UTextConst.h"

#include <vector>

namespace tv {

namespace {

const char* const SEmptyTable = "Недопустимая операция при пустой таблице";
const char* const SPairNotFinished = "Cannot complete the copy of the data files in ";

} // namespace

// Stock operations

TStore::TStore() = default;

TStore::~TStore()
{
    // Close gives owed counts and left movements a last try on the disk.
    Close();
}

void TStore::SetEnv(TFileEnv* Env)
{
    // Env reads the environment back from the goods table only, so both tables must be given the
    // same one.
    FGoods.SetEnv(Env);
    FMoves.SetEnv(Env);
}

void TStore::Book(bool Received, const std::string& AQuantity, const std::string& APackages,
                  const std::string& ANote)
{
    // All new values are computed before BeginChange, and the Checked helpers raise on overflow,
    // so a refused booking writes nothing.
    if (FGoods.RecordCount() == 0)
        throw Exception(SEmptyTable);
    const uint32_t weight = MoneyFieldValue(AQuantity);
    const int32_t packages = StrToInt(APackages);
    const int32_t goodsID = FGoods.ID.GetValue();
    const uint32_t cost = FGoods.Cost.GetValue();
    uint32_t newWeight, newSum, sum;
    int32_t newPCount;
    if (Received) {
        sum = TMoneyField::MulMoney(cost, weight);
        newWeight = CheckedAddU(FGoods.Weight.GetValue(), weight);
        newPCount = CheckedAdd(FGoods.PCount.GetValue(), packages);
        newSum = CheckedAddU(FGoods.Sum.GetValue(), sum);
    } else {
        newWeight = CheckedSubU(FGoods.Weight.GetValue(), weight);
        newPCount = CheckedSub(FGoods.PCount.GetValue(), packages);
        // The issue's value comes from the totals before the issue, so issuing the whole quantity
        // takes the whole sum on hand.
        sum = IssueValue(cost, weight, FGoods.Weight.GetValue(), FGoods.Sum.GetValue());
        newSum = CheckedSubU(FGoods.Sum.GetValue(), sum);
    }
    // One timestamp serves the movement's date and the goods' LastDate.
    const TDateTime now = Now();
    BeginChange();

    FMoves.Insert();
    try {
        FMoves.IDStore.SetValue(goodsID);
        FMoves.MoveDate.SetValue(now);
        FMoves.Direction.SetValue(Received);
        FMoves.Cost.SetValue(cost);
        FMoves.Weight.SetValue(weight);
        FMoves.PCount.SetValue(packages);
        FMoves.Note.SetText(ANote);
        FMoves.Sum.SetValue(sum);
        FMoves.Post();
    } catch (...) {
        CancelEditing(FMoves);
        throw;
    }

    try {
        FGoods.Edit();
        FGoods.Weight.SetValue(newWeight);
        FGoods.PCount.SetValue(newPCount);
        FGoods.Sum.SetValue(newSum);
        FGoods.LastDate.SetValue(now);
        FGoods.Post();
    } catch (...) {
        CancelEditing(FGoods);
        // The position is taken before Delete so it can still be queued should the deletion fail.
        const int32_t posted = FMoves.GetRecordPos();  // the movement just posted is current
        try {
            FMoves.Delete();
        } catch (...) {
            // It goes before the next change (or, should that fail too, the
            // repair at the next open completes the booking).
            FMoveLeftAt.push_back(posted);
        }
        throw;
    }
}

void TStore::AddGoods(const std::string& AQuantity, const std::string& APackages,
                      const std::string& ANote)
{
    Book(true, AQuantity, APackages, ANote);
}

void TStore::DeductGoods(const std::string& AQuantity, const std::string& APackages,
                         const std::string& ANote)
{
    Book(false, AQuantity, APackages, ANote);
}

void TStore::InsertGoods(const std::string& ACode, const std::string& AName,
                         const std::string& APrice, const std::string& AQuantity,
                         const std::string& APackages, const std::string& ANote)
{
    // Everything that can fail on the texts fails before the first write.
    const uint32_t price = MoneyFieldValue(APrice);
    // The results are dropped: these calls only make bad texts or an overflowing value raise
    // before BeginChange writes anything.
    TMoneyField::MulMoney(price, MoneyFieldValue(AQuantity));
    StrToInt(APackages);
    BeginChange();

    // Kept so an undone insert can return to the record that was current; a position of 0 is not
    // restored.
    const int32_t before = FGoods.GetRecordPos();
    FGoods.Insert();
    try {
        FGoods.Code.SetText(ACode);
        FGoods.Name.SetText(AName);
        FGoods.Cost.SetText(APrice);
        FGoods.Weight.SetValue(0);
        FGoods.PCount.SetValue(0);
        FGoods.Sum.SetValue(0);
        FGoods.LastDate.SetValue(Now());
        FGoods.Post();
    } catch (...) {
        CancelEditing(FGoods);
        throw;
    }
    try {
        // Book acts on the current goods record, which is the one just posted.
        Book(true, AQuantity, APackages, ANote);
    } catch (...) {
        try {
            FGoods.Delete();
            if (before != 0)
                FGoods.SetRecordPos(before);
        } catch (...) {
            // The repair at the next open removes goods left without a movement.
        }
        throw;
    }
}


uint32_t TStore::RepricedTotal(int32_t GoodsID, uint32_t Price)
{
    std::vector<TValuedMove> moves = ReadMovesOf(FMoves, GoodsID);
    return ValueMoves(moves, Price);
}

void TStore::BeginChange()
{
    FGoods.CheckNamed();
    FMoves.CheckNamed();
    TImportGroup(FGoods, FMoves).Settle();
    DeleteMovesLeft();
}

void TStore::EditGoods(const std::string& ACode, const std::string& AName,
                       const std::string& APrice)
{
    if (FGoods.RecordCount() == 0)
        throw Exception(SEmptyTable);
    const int32_t goodsID = FGoods.ID.GetValue();
    const uint32_t oldCost = FGoods.Cost.GetValue();
    const uint8_t* record = FGoods.Fields()->GetRecord();
    // The whole record is copied as raw bytes so a failed repricing can put it back unchanged.
    const std::vector<uint8_t> old(record, record + FGoods.Fields()->DataSize());
    uint32_t total = 0;
    BeginChange();

    FGoods.Edit();
    try {
        FGoods.Code.SetText(ACode);
        FGoods.Name.SetText(AName);
        FGoods.Cost.SetText(APrice);
        // The total is computed before Post, so a running total leaving 32 bits raises here and
        // CancelEditing leaves the record as it was.
        if (FGoods.Cost.GetValue() != oldCost)
            total = RepricedTotal(goodsID, FGoods.Cost.GetValue());
        FGoods.Post();
    } catch (...) {
        CancelEditing(FGoods);
        throw;
    }
    const uint32_t newCost = FGoods.Cost.GetValue();
    if (newCost == oldCost)
        return;
    // As stored, to be put back should a write fail.
    const std::vector<TValuedMove> moves = ReadMovesOf(FMoves, goodsID);

    try {
        // Movements are repriced first and the goods sum set after; on failure the old record and
        // the movements at the old price are written back.
        RepriceMovesOf(FMoves, goodsID, newCost);
        FGoods.Edit();
        FGoods.Sum.SetValue(total);
        FGoods.Post();
    } catch (...) {
        CancelEditing(FGoods);
        try {
            FGoods.Edit();
            FGoods.Fields()->SetRecord(old.data());
            FGoods.Post();
            RewriteMoves(FMoves, moves, oldCost);
        } catch (...) {
            // The repair at the next open completes whichever price the
            // goods record holds.
            CancelEditing(FGoods);
        }
        throw;
    }
}

void TStore::DeleteGoods()
{
    if (FGoods.RecordCount() == 0)
        throw Exception(SEmptyTable);
    const int32_t goodsID = FGoods.ID.GetValue();
    // The index is set before BeginChange, which may run DeleteMovesLeft on the same index.
    FMoves.SetIndex(FMoves.IndSD.get());
    BeginChange();
    // The goods record goes first: from then on the history is only orphans,
    // which go before any other change should one of them fail to go now.
    FGoods.Delete();
    // The flag is set before the movements go, so any that fail to go now stay owed to the next
    // change or the close.
    FMovesLeft = true;
    FMovesLeftOf = goodsID;
    DeleteMovesLeft();
}

void TStore::DeleteMovesLeft()
{
    // Each position is popped only after its Delete succeeds, so a failure leaves it and the ones
    // before it queued.
    while (!FMoveLeftAt.empty()) {
        FMoves.SetRecordPos(FMoveLeftAt.back());
        FMoves.Delete();
        FMoveLeftAt.pop_back();
    }
    if (!FMovesLeft)
        return;
    FMoves.SetIndex(FMoves.IndSD.get());
    // In IndSD order the movements of one goods follow each other from this key; the loop relies
    // on Delete making the next record current.
    FMoves.FindKey(TTableMoves::GoodsLowKey(FMovesLeftOf));
    while (!FMoves.Eof() && FMoves.IDStore.GetValue() == FMovesLeftOf && FMoves.RecordCount() > 0)
        FMoves.Delete();
    // Cleared only once every movement of those goods is gone; a failure above leaves the flag
    // set.
    FMovesLeft = false;
}

bool TStore::CanInsert(const std::string& APrice, const std::string& AQuantity,
                       const std::string& APackages)
{
    try {
        const uint32_t price = TMoneyField::TextToMoney(APrice);
        const uint32_t quantity = TMoneyField::TextToMoney(AQuantity);
        TMoneyField::MulMoney(price, quantity);
        // Mirrors InsertGoods' checks, and also refuses a negative package count.
        return StrToInt(APackages) >= 0;
    } catch (...) {
        return false;
    }
}

bool TStore::CanAdd(const std::string& AQuantity, const std::string& APackages)
{
    try {
        if (FGoods.RecordCount() == 0)
            return false;
        const uint32_t q = TMoneyField::TextToMoney(AQuantity);
        // The same overflow checks a received booking makes, on the current goods' totals.
        const uint32_t v = TMoneyField::MulMoney(FGoods.Cost.GetValue(), q);
        CheckedAddU(FGoods.Sum.GetValue(), v);
        CheckedAddU(FGoods.Weight.GetValue(), q);
        const int32_t packages = StrToInt(APackages);
        return packages >= 0 && CheckedAdd(FGoods.PCount.GetValue(), packages) >= 0;
    } catch (...) {
        return false;
    }
}

bool TStore::CanDeduct(const std::string& AQuantity, const std::string& APackages)
{
    try {
        if (FGoods.RecordCount() == 0)
            return false;
        // The value an issue takes always fits: it is never more than on hand.
        if (FGoods.Weight.GetValue() < TMoneyField::TextToMoney(AQuantity))
            return false;
        const int32_t packages = StrToInt(APackages);
        return packages >= 0 && CheckedSub(FGoods.PCount.GetValue(), packages) >= 0;
    } catch (...) {
        return false;
    }
}

bool TStore::CanSetCost(const std::string& APrice)
{
    try {
        if (FGoods.RecordCount() == 0)
            return false;
        const uint32_t price = TMoneyField::TextToMoney(APrice);
        // Both the value on hand at the new price and the repriced movements' running total must
        // fit in 32 bits.
        TMoneyField::MulMoney(price, FGoods.Weight.GetValue());
        // Every single movement, and the running total the re-pricing forms.
        RepricedTotal(FGoods.ID.GetValue(), price);
        return true;
    } catch (...) {
        return false;
    }
}

void TStore::FindByName(const std::string& Text)
{
    FGoods.SetIndex(FGoods.IndName.get());
    FGoods.FindText(Text);
}

void TStore::FindByCode(const std::string& Text)
{
    FGoods.SetIndex(FGoods.IndCode.get());
    FGoods.FindText(Text);
}

void TStore::GetTotals(std::string& Packages, std::string& Quantity, std::string& Value,
                       std::string& Count)
{
    // The current record number is restored on success and when a total overflows alike.
    const int32_t recNo = FGoods.GetRecNo();
    uint32_t packages = 0, quantity = 0, value = 0, count = 0;
    try {
        FGoods.First();
        while (!FGoods.Eof()) {
            packages = CheckedAddU(packages, static_cast<uint32_t>(FGoods.PCount.GetValue()));
            quantity = CheckedAddU(quantity, FGoods.Weight.GetValue());
            value = CheckedAddU(value, FGoods.Sum.GetValue());
            count = CheckedAddU(count, 1);
            FGoods.Next();
        }
    } catch (...) {
        FGoods.SetRecNo(recNo);
        throw;
    }
    FGoods.SetRecNo(recNo);
    Packages = std::to_string(packages);
    Quantity = TMoneyField::MoneyToText(quantity);
    Value = TMoneyField::MoneyToText(value);
    Count = std::to_string(count);
}

// The folder, open and close

TFileEnv& TStore::Env()
{
    return *FGoods.GetEnv();
}

bool TStore::DataExists(std::string& Missing, const std::string& Folder)
{
    const std::string path = ProgramFolder() + Folder;
    if (!Env().FolderExists(path))
        return false;
    const bool store = Env().FileExists(InFolder(path, StoreFileName));
    const bool moves = Env().FileExists(InFolder(path, MovesFileName));
    // False when the folder is missing or holds neither file.
    if (!store && !moves)
        return false;
    Missing.clear();
    if (!store)
        Missing = StoreFileName;
    if (!moves)
        Missing = MovesFileName;
    return true;
}

void TStore::Open(bool Create, const std::string& Folder)
{
    const std::string path = ProgramFolder() + Folder;
    if (!Env().FolderExists(path) && (!Create || !MakeFolder(Env(), path)))
        throw Exception(TextTable[SlotDataFolderNotFound]);
    // Completing or dropping a cut pair replacement first keeps both files from one copy.
    if (!FinishPair(Env(), path))
        throw Exception(SPairNotFinished + path);
    // Reset so a failed open leaves no report from an earlier one.
    FRepair = {};
    FGoods.SetFileName(InFolder(path, StoreFileName));
    FMoves.SetFileName(InFolder(path, MovesFileName));
    // A file made empty here is no cut operation: its partner is kept as it is.
    const bool bothThere = Env().FileExists(FGoods.GetFileName()) &&
                           Env().FileExists(FMoves.GetFileName());
    FGoods.Open(Create);
    FGoods.First();
    FMoves.Open(Create);
    // bothThere was measured before Open could create a file, so a freshly made empty file is not
    // repaired against its partner; only goods kept past the count are cut then.
    if (bothThere)
        FRepair = RepairStore(FGoods, FMoves);
    else
        TImportGroup(FGoods, FMoves).DropKept();
    TellCutImport(path);
    if (FRepair.Rewritten > 0)
        ShowOneButton(TextTable[SlotRepairedOnOpen], TextTable[SlotRepairCaption], MB_ICONEXCLAMATION);
    if (FRepair.FilesApart)
        ShowOneButton(TextTable[SlotFilesApart], TextTable[SlotRepairCaption], MB_ICONEXCLAMATION);
}

void TStore::Close()
{
    // What a failed change left unsettled goes on the disk while it can;
    // else the next open mends it as a cut's, and says so. (A close cannot
    // refuse: "Save to..." and a restore copy the files all the same, and
    // the copy's open mends it.)
    if (FGoods.GetState() != tsClosed && FMoves.GetState() != tsClosed) {
        try {
            BeginChange();
        } catch (...) {
        }
    }
    FMovesLeft = false;
    // Cleared after the last try, so nothing owed carries over into the next open.
    FMoveLeftAt.clear();
    if (FGoods.GetState() != tsClosed)
        FGoods.Close();
    if (FMoves.GetState() != tsClosed)
        FMoves.Close();
}


// The program's single stock book, with both tables closed until Open.
TStore Store;

} // namespace tv
