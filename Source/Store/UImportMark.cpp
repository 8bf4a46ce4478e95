#include "UImportMark.h"

#include "UFile.h"
#include "UFileEnv.h"
#include "UStoreCopy.h"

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
    int64_t value = 0;
    for (size_t i = MarkPrefix.size(); i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || value > INT32_MAX)
            return imDamaged;
        value = value * 10 + (text[i] - '0');
    }
    if (value <= 0 || value > INT32_MAX)
        return imDamaged;
    firstGoods = static_cast<int32_t>(value);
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
