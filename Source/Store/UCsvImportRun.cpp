#include "UCsvImportRun.h"

#include "UCodePage.h"
#include "UImportGroup.h"
#include "UFileEnv.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace tv {

int ReadCsvImportFile(TFileEnv& env, const std::string& path, std::string& bytes)
{
    const auto reason = [] { return errno != 0 ? errno : EIO; };
    errno = 0;
    const std::unique_ptr<TEnvFile> file = env.OpenReadOnly(path);
    if (!file)
        return env.FolderExists(path) ? EISDIR : !env.FileExists(path) ? ENOENT : reason();
    const int64_t size = file->Seek(0, 2);
    if (size > int64_t(MaxCsvImportBytes))
        return CsvFileTooLarge;
    if (size < 0 || file->Seek(0, 0) != 0)
        return reason();
    bytes.clear();
    bytes.reserve(size_t(size));
    char buffer[1 << 16];
    for (;;) {
        const size_t room = std::min(sizeof buffer, MaxCsvImportBytes + 1 - bytes.size());
        const int64_t n = file->Read(buffer, int64_t(room));
        if (n < 0)
            return reason();
        if (n == 0)
            return 0;
        bytes.append(buffer, size_t(n));
        if (bytes.size() > MaxCsvImportBytes)
            return CsvFileTooLarge;
    }
}

bool ParseCsvGoods(TStore& store, const std::string& line, TCsvSeparators separators, TCsvGoods& goods)
{
    if (!ParseCsvLine(line, separators, goods))
        return false;
    goods.Name = TrimUnicodeSpace(goods.Name);
    // A longer code or name would be stored cut.
    const TTableStore& g = store.Goods();
    return Utf8Length(goods.Code) <= size_t(g.Code.GetWidth()) && Utf8Length(goods.Name) <= size_t(g.Name.GetWidth());
}

TCsvImportRun::TCsvImportRun(TStore& store, TCsvSeparators locale, std::string note, TAskBadLine askBadLine,
                             TBetweenGroups betweenGroups)
    : FStore(store), FLocale(locale), FNote(std::move(note)), FAskBadLine(std::move(askBadLine)),
      FBetweenGroups(std::move(betweenGroups)),
      FTries{locale, LanguageSeparators(0), LanguageSeparators(1), LanguageSeparators(2)}
{
}

TCsvImportRun::TSummary TCsvImportRun::Run(std::string bytes)
{
    FSummary = {};
    FQueue.clear();
    // Accepted lines go to the stock book a group at a time, and before
    // every question, so that what was received is in stock whenever the
    // user is asked or told.
    try {
        // What was stored before a failure goes on the disk while it can.
        const TStore::TImportGuard guard(FStore);
        FStore.BeginImport();
        TCsvRecords records(DecodeCsvText(std::move(bytes)));
        while (!records.AtEnd() && !FSummary.Aborted)
            TakeRecord(records);
        StoreQueue();
    } catch (const std::exception&) {
        FQueue.clear();
        FSummary.Failure = std::current_exception();
    }
    // Should the mark's removal not reach the disk, the next start tells of
    // the import with what the summary counts.
    FStore.EndImport();
    return FSummary;
}

void TCsvImportRun::TakeRecord(TCsvRecords& records)
{
    const std::string line = records.Peek(FLocale.List);
    if (IsCsvHeaderLine(line, FLocale.List)) {
        records.Next(FLocale.List);
        return;
    }
    for (const TCsvSeparators& sep : FTries) {
        const std::string& record = records.Peek(sep.List);
        TCsvGoods g;
        // A text the data file would store changed is no goods line.
        if (Cp1251Holds(record) && ParseCsvGoods(FStore, record, sep, g) &&
            FStore.CanInsert(g.Price, g.Quantity, g.Packages)) {
            FQueue.push_back({g.Code, g.Name, g.Price, g.Quantity, g.Packages});
            records.Next(sep.List);
            ++FSummary.Received;
            if (FQueue.size() == size_t(TImportGroup::MaxLines))
                StoreQueue(true);
            return;
        }
    }
    records.Next(FLocale.List);
    StoreQueue();
    if (FAskBadLine(line))
        ++FSummary.Skipped;
    else
        FSummary.Aborted = true;
}

void TCsvImportRun::StoreQueue(bool More)
{
    if (FQueue.empty()) {
        if (!More)
            FStore.SettleImport();
        return;
    }
    const int32_t before = FStore.Goods().RecordCount();
    try {
        FStore.ImportGoods(FQueue, FNote, More);
    } catch (...) {
        // The failing group is in stock only when its movements were
        // counted.
        const auto stored = static_cast<size_t>(FStore.Goods().RecordCount() - before);
        FSummary.Received -= static_cast<uint32_t>(FQueue.size() - std::min(stored, FQueue.size()));
        FQueue.clear();
        throw;
    }
    FQueue.clear();
    if (FBetweenGroups)
        FBetweenGroups(FSummary.Received);
}

} // namespace tv
