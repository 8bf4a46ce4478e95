#pragma once
// The mark of an import under way: a small file beside the data files that
// holds the number the import's first goods takes. It is on the disk, whole,
// before the import writes its first group, and goes once the import has
// ended or a start has told the user that it was cut short; so whatever a
// cut leaves, a start that finds it tells the import's goods from those
// before it. Every step goes through the file environment.

#include <cstdint>
#include <string>

namespace tv {

class TFileEnv;

extern const char* const ImportMarkFileName;

class TImportMark {
public:
    // The mark in the folder of the data files.
    TImportMark(TFileEnv& env, const std::string& folder);

    // Writes the mark through a temporary file that takes its name once
    // flushed; the name is flushed too. A failure raises EFileError with
    // the file and the system's reason and leaves the mark as it was.
    void Set(int32_t firstGoods);

    enum TState { imNone, imSet, imDamaged };
    // imSet with the first goods' number; imDamaged for a file that cannot
    // be read or holds no mark.
    TState Read(int32_t& firstGoods);

    // Removes the mark and a temporary file a cut left. True when there was
    // none or its removal is on the disk.
    bool Clear();

private:
    TFileEnv& FEnv;
    const std::string FPath;
};

} // namespace tv
