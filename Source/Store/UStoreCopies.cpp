#include "UStoreData.h"

#include "UException.h"
#include "UMessages.h"
#include "UProgFolder.h"
#include "UStoreCopy.h"
#include "UStoreMessages.h"
#include "UTextConst.h"

namespace tv {

namespace {

const char* const SFolderNotMade = "Cannot create the folder ";

} // namespace

bool TStore::CopyBase(const std::string& Sub, bool Overwrite, const std::string& Source,
                      const std::string& Root)
{
    const std::string root = ProgramFolder() + Root;
    const std::string to = InFolder(root, Sub);
    for (const std::string& folder : {root, to})
        if (!MakeFolder(Env(), folder))
            throw Exception(SFolderNotMade + folder);
    return CopyPair(Env(), ProgramFolder() + Source, to, Overwrite);
}

bool TStore::SaveAs(const std::string& Folder)
{
    if (!Env().FolderExists(Folder))
        return false;
    const std::string goodsIndex = FGoods.GetIndexName();
    const std::string movesIndex = FMoves.GetIndexName();
    const int32_t goodsPos = FGoods.GetRecordPos();
    const int32_t movesPos = FMoves.GetRecordPos();
    const std::string data = FolderOf(FGoods.GetFileName());
    Close();
    const bool result = ReplacePair(Env(), data, Folder);
    Open(false, DataFolder);
    FGoods.SetIndexName(goodsIndex);
    if (goodsPos != 0)
        FGoods.SetRecordPos(goodsPos);
    FMoves.SetIndexName(movesIndex);
    if (movesPos != 0)
        FMoves.SetRecordPos(movesPos);
    return result;
}

std::string TStore::SafetyCopyFolder()
{
    return InFolder(ProgramFolder() + HistFolder, SafetyFolder);
}

bool TStore::SaveSafetyCopy()
{
    const std::string folder = SafetyCopyFolder();
    return MakeFolder(Env(), ProgramFolder() + HistFolder) && MakeFolder(Env(), folder) &&
           SaveAs(folder);
}

void TStore::FinishRestore()
{
    const std::string safety = SafetyCopyFolder();
    const std::string tmp = InFolder(safety, "tmp");
    const std::string data = ProgramFolder() + DataFolder;
    if (!Env().FolderExists(tmp) || !FinishPair(Env(), data) || !FinishPair(Env(), tmp))
        return;
    const bool whole = Env().FileExists(InFolder(tmp, StoreFileName)) &&
                       Env().FileExists(InFolder(tmp, MovesFileName));
    if (whole && !SamePairContents(Env(), tmp, data) && !ReplacePair(Env(), tmp, safety))
        return;
    RemoveFolderWithFiles(Env(), tmp);
}

namespace {

// Both files open as the stock book's tables.
bool OpenAsTables(TFileEnv& env, const std::string& store, const std::string& moves)
{
    try {
        TTableStore goods;
        goods.SetEnv(&env);
        goods.SetFileName(store);
        goods.Open(false);
        goods.Close();
        TTableMoves movements;
        movements.SetEnv(&env);
        movements.SetFileName(moves);
        movements.Open(false);
        movements.Close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool TStore::RestoreBase(const std::string& Folder)
{
    FRestoreFailureShown = false;
    Close();
    FinishRestore();
    const std::string data = ProgramFolder() + DataFolder;
    // Restoring from the safety copy itself keeps the current files apart
    // in its tmp subfolder until the restore is done.
    const bool tmp = Env().SameFile(Folder, SafetyCopyFolder());
    const std::string safetySub = tmp ? InFolder(SafetyFolder, "tmp") : SafetyFolder;
    const std::string safety = InFolder(ProgramFolder() + HistFolder, safetySub);
    bool safe = false;
    try {
        safe = CopyBase(safetySub, true, DataFolder, HistFolder);
    } catch (const std::exception&) {
    }
    // A tmp folder left by a restore whose end was not on the disk is stale
    // now, and must not be taken for one cut short at the next start.
    if (safe && !tmp)
        RemoveFolderWithFiles(Env(), InFolder(safety, "tmp"));

    // A copy into the folder that was cut short is completed first.
    const bool whole = safe && FinishPair(Env(), Folder) &&
                       Env().FileExists(InFolder(Folder, StoreFileName)) &&
                       Env().FileExists(InFolder(Folder, MovesFileName));
    // Files that do not open never replace the working ones.
    bool begun = false, damaged = false;
    const auto opens = [&](const std::string& store, const std::string& moves) {
        damaged = !OpenAsTables(Env(), store, moves);
        return !damaged;
    };
    bool restored = whole && ReplacePair(Env(), Folder, data, &begun, opens);
    if (begun && !restored) {
        // The new pair took the names but is not known to be on the disk.
        ReplacePair(Env(), safety, data);
    }
    if (restored) {
        try {
            Open(false, DataFolder);
        } catch (const std::exception&) {
            Close();
            ReplacePair(Env(), safety, data);
            restored = false;
            damaged = true;
        }
    }
    if (restored && tmp) {
        // The data just replaced become the safety copy.
        if (ReplacePair(Env(), safety, Folder))
            RemoveFolderWithFiles(Env(), safety);
    } else if (tmp) {
        // The working files are as the safety copy in tmp holds them.
        RemoveFolderWithFiles(Env(), safety);
    }
    if (restored)
        return true;
    Open(false, DataFolder);
    if (damaged) {
        ShowOneButton(TextTable[SlotRestoredOpenFailed], TextTable[SlotRestoreCaption], MB_ICONSTOP);
        FRestoreFailureShown = true;
    }
    return false;
}

} // namespace tv
