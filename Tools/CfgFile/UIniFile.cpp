/*
 * Keeps an INI file as an in-memory image of leading lines and named sections, parsed once in the
 * constructor. The image is searched and changed by section and key with ASCII case folding. Text
 * turns it back into CRLF text, which UpdateFile writes in one go. Lines that are not keys are
 * kept as they were, so comments survive a rewrite.
 */
#include "UIniFile.h"

#include "UFileUtils.h"
#include "UTextUtils.h"

#include <sys/stat.h>

namespace tv {

namespace {

const char* const Utf8Bom = "\xEF\xBB\xBF";

} // namespace

TIniFile::TIniFile(std::string fileName) : FFileName(std::move(fileName))
{
    std::string data;
    if (!ReadWholeFile(FFileName, data)) {
        struct stat st {};
        // A file that exists but could not be read is flagged, so UpdateFile will not replace it
        // with an image built from nothing; a missing file just leaves the image empty.
        FUnreadable = ::stat(FFileName.c_str(), &st) == 0;
        return;
    }
    if (data.rfind(Utf8Bom, 0) == 0)
        data.erase(0, 3);
    Section* current = nullptr;
    for (const std::string& raw : SplitLines(data)) {
        const std::string line = TrimBlanksAndTabs(raw);
        if (line.empty())
            continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = TrimBlanksAndTabs(line.substr(1, line.size() - 2));
            current = nullptr;
            // A repeated section header, in any letter case, continues the earlier section, so
            // each name appears only once in the image.
            for (auto& s : FImage.Sections)
                if (AsciiSameText(s.Name, name))
                    current = &s;
            if (!current) {
                FImage.Sections.push_back(Section{name, {}});
                current = &FImage.Sections.back();
            }
            continue;
        }
        Line entry;
        const auto eq = raw.find('=');
        // The key is trimmed, but the value keeps everything after the first '=', blanks included:
        // "  Size = 5 " gives key "Size" and value " 5 ". Comments, and lines with no '=' or an
        // empty key, are kept whole as value lines.
        if (line.front() != ';' && eq != std::string::npos && !TrimBlanksAndTabs(raw.substr(0, eq)).empty()) {
            entry.IsKey = true;
            entry.Key = TrimBlanksAndTabs(raw.substr(0, eq));
            entry.Value = raw.substr(eq + 1);
        } else {
            entry.Value = raw;
        }
        (current ? current->Lines : FImage.Leading).push_back(std::move(entry));
    }
}

const TIniFile::Line* TIniFile::Find(const std::string& section, const std::string& key) const
{
    for (const auto& s : FImage.Sections) {
        if (!AsciiSameText(s.Name, section))
            continue;
        for (const auto& l : s.Lines)
            if (l.IsKey && AsciiSameText(l.Key, key))
                return &l;
    }
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    const Line* l = Find(section, key);
    return l ? l->Value : defaultValue;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    return Find(section, key) != nullptr;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& text)
{
    std::string value = text;
    // Line breaks become blanks so that the value cannot split into extra lines in the written
    // file.
    for (char& c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    Section* target = nullptr;
    for (auto& s : FImage.Sections)
        if (AsciiSameText(s.Name, section)) {
            target = &s;
            break;
        }
    if (!target) {
        FImage.Sections.push_back(Section{section, {}});
        target = &FImage.Sections.back();
    }
    for (auto& l : target->Lines)
        if (l.IsKey && AsciiSameText(l.Key, key)) {
            l.Value = value;
            return;
        }
    // A new key goes at the end of its section; an existing key, the first match, was changed in
    // place above.
    target->Lines.push_back(Line{key, value, true});
}

std::string TIniFile::Text() const
{
    std::string out;
    auto put = [&out](const Line& l) { out += (l.IsKey ? l.Key + "=" + l.Value : l.Value) + "\r\n"; };
    for (const auto& l : FImage.Leading)
        put(l);
    for (const auto& s : FImage.Sections) {
        out += "[" + s.Name + "]\r\n";
        for (const auto& l : s.Lines)
            put(l);
        out += "\r\n";
    }
    // A first line that begins with the byte-order mark (a file that held it
    // twice) keeps it only behind a mark of its own: the reader drops one.
    if (out.rfind(Utf8Bom, 0) == 0)
        out.insert(0, Utf8Bom);
    return out;
}

bool TIniFile::UpdateFile() const
{
    if (FUnreadable)
        return false;
    return WriteFileAtomic(FFileName, Text());
}

} // namespace tv
