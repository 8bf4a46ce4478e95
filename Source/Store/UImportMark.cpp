#include "UImportMark.h"

#include "UFile.h"
#include "UFileEnv.h"
#include "UStoreCopy.h"

#include <charconv>
#include <memory>

namespace tv {

const char* const ImportMarkFileName = "import.mark";

namespace {

const std::string MarkPrefix = "import ";

// The mark's file made whole under its name or not at all.
class TMarkFile : public TFile {
public:
    using TFile::BeginCreate;
    using TFile::CommitCreate;
    using TFile::TempName;
};

} // namespace

TImportMark::TImportMark(TFileEnv& env, const std::string& folder)
    : FEnv(env), FPath(InFolder(folder, ImportMarkFileName))
{
}

void TImportMark::Set(int32_t firstGoods)
{
    const std::string text = MarkPrefix + std::to_string(firstGoods) + "\n";
    TMarkFile file;
    file.SetEnv(&FEnv);
    file.SetFileName(FPath);
    file.BeginCreate(true);
    file.Write(text.data(), static_cast<int32_t>(text.size()));
    file.CommitCreate();
    file.Close();
}

TImportMark::TState TImportMark::Read(int32_t& firstGoods)
{
    if (!FEnv.FileExists(FPath))
        return imNone;
    const std::unique_ptr<TEnvFile> file = FEnv.OpenReadOnly(FPath);
    // A mark is a dozen bytes or so; a file that fills the buffer is none.
    char buffer[32];
    const int64_t n = file ? file->Read(buffer, sizeof buffer) : -1;
    if (n <= 0 || n == int64_t(sizeof buffer))
        return imDamaged;
    const std::string text(buffer, static_cast<size_t>(n));
    if (text.size() < MarkPrefix.size() + 2 || text.compare(0, MarkPrefix.size(), MarkPrefix) != 0 ||
        text.back() != '\n')
        return imDamaged;
    const char* first = text.data() + MarkPrefix.size();
    const char* last = text.data() + text.size() - 1;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || value <= 0)
        return imDamaged;
    firstGoods = value;
    return imSet;
}

bool TImportMark::Clear()
{
    const std::string temp = TMarkFile::TempName(FPath);
    const bool mark = FEnv.FileExists(FPath);
    const bool leftover = FEnv.FileExists(temp);
    if (!mark && !leftover)
        return true;
    bool removed = true;
    if (mark)
        removed = FEnv.RemoveFile(FPath);
    // A leftover that stays is emptied and used by the next mark.
    if (leftover)
        FEnv.RemoveFile(temp);
    return FEnv.SyncDir(FPath) && removed;
}

} // namespace tv
