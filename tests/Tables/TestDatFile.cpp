/*
 * Checks TDatFile against byte strings assembled by hand. The format is a 32-byte header, then one
 * 36-byte descriptor per field, then fixed-size records, each led by a status word and a reserved
 * word. The helpers build a sound three-record file. Each test writes a variant of it, opens it
 * with an attached or a built field set, and compares the error message, the header TDatFile
 * reports and the bytes left on disk. Damaged files must be refused untouched, crash leftovers
 * mended, and group tails kept or cut according to the setting, with TFaultEnv making header
 * writes fail for deferred and flushed counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "TablesTestKit.h"
#include "UBaseFld.h"
#include "UDatFile.h"
#include "UFaultEnv.h"
#include "UException.h"
#include "UFields.h"
#include "UMoneyFld.h"

using namespace tv;
using namespace tv::testkit;

namespace {

// Bytes built by hand, independently of the engine.
std::string Le(int32_t v)
{
    std::string s(4, '\0');
    // The bytes are written least significant first, so Le(1) gives 01 00 00 00 and Le(-1) gives
    // four FF bytes.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

std::string Desc(int32_t type, int32_t size, const std::string& name1251, int32_t nextKey)
{
    // The name slot is 24 bytes: a length byte, then the name, then zero padding. With the type,
    // size and next-key words the descriptor comes to 4 + 4 + 24 + 4 = 36 bytes.
    std::string name(24, '\0');
    name[0] = static_cast<char>(name1251.size());
    name.replace(1, name1251.size(), name1251);
    return Le(type) + Le(size) + name + Le(nextKey);
}

std::string Str(const std::string& s, size_t width)
{
    std::string r = s;
    // resize both pads with zero bytes and cuts a longer string down to its first width bytes.
    r.resize(width, '\0');
    return r;
}

// Integer key "Id", string of width 8 "Name", money "Цена" (a Cyrillic
// name, D6 E5 ED E0 in code page 1251): 16 data bytes, 24-byte records.
// Set fills a new record.
struct Goods : TGoodsFields {
    Goods() : TGoodsFields(8, "Цена") {}
    void Set(const std::string& name, uint32_t price) { SetNew(name, price); }
};

// The header size is 32 header bytes plus three 36-byte descriptors, 140 in all. RS is a 4-byte
// status, 4 reserved bytes and 16 data bytes.
const int32_t HS = 32 + 3 * 36;
const int32_t RS = 24;

std::string HeaderBytes(int32_t count, int32_t deleted, int32_t nextKey)
{
    // The header words in order are: magic, reserved, header size at 8, field count at 12, record
    // size at 16, record count at 20, deleted count at 24 and reserved at 28. The Id descriptor's
    // next key therefore sits at 32 + 32 = 64.
    return "WrDt" + Le(0) + Le(HS) + Le(3) + Le(RS) + Le(count) + Le(deleted) + Le(0) +
           Desc(1, 4, "Id", nextKey) + Desc(2, 8, "Name", 0) + Desc(5, 4, "\xD6\xE5\xED\xE0", 0);
}

std::string RecordBytes(int32_t status, int32_t id, const std::string& name, uint32_t price)
{
    // The status is 0 for a live record and -1 for a deleted one. The id lies at record offset 8,
    // the name at 12 and the price at 20.
    return Le(status) + Le(0) + Le(id) + Str(name, 8) + Le(static_cast<int32_t>(price));
}

// Three records, the second deleted: the file every damage case starts from.
std::string SoundFile()
{
    // The third price, 4294967295, is stored as the int32 -1. The next key 4 is one above the
    // highest stored id.
    return HeaderBytes(3, 1, 4) + RecordBytes(0, 1, "Apple", 150) +
           RecordBytes(-1, 2, "Pear", 2500) + RecordBytes(0, 3, "ABCDEFGH", 4294967295u);
}

void Patch(std::string& s, size_t at, int32_t v) { s.replace(at, 4, Le(v)); }

std::string Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // The names are sorted so that a listing compares as one string, each name followed by a
    // space.
    std::sort(names.begin(), names.end());
    std::string s;
    for (const std::string& n : names)
        s += n + " ";
    return s;
}

} // namespace

TEST(TDatFile, WritesTheFileByteForByte)
{
    TempDir dir;
    const std::string path = dir.Path("goods.dat");
    Goods g;
    TDatFile f;
    f.SetFields(&g.Fields);
    f.SetFileName(path);
    f.CreateNew(false);
    // A new file's header counts no records and carries next key 1.
    EXPECT_EQ(ReadAll(path), HeaderBytes(0, 0, 1)) << "the new file is flushed with its header";
    EXPECT_EQ(f.GetRecordOffset(), HS);

    g.Set("Apple", 150);
    f.AppendRecord();
    // After an append, the offset points at the record just written, not past it.
    EXPECT_EQ(f.GetRecordOffset(), HS);
    g.Set("Pear", 2500);
    f.AppendRecord();
    // A ten-character name is cut to the field's 8 bytes, which is why SoundFile holds ABCDEFGH.
    g.Set("ABCDEFGHIJ", 4294967295u);
    f.AppendRecord();
    EXPECT_EQ(f.GetRecordOffset(), HS + 2 * RS);
    // The three appends numbered the keys 1, 2 and 3 and left the next key at 4.
    EXPECT_EQ(g.Id.GetNextKeyValue(), 4);

    f.SetRecordOffset(HS + RS);
    // Deleting sets the status word to -1 and raises the deleted count, which is exactly what
    // SoundFile holds.
    f.DeleteRecord();
    EXPECT_EQ(ReadAll(path), SoundFile());

    TDatHeader h;
    f.GetHeader(h);
    EXPECT_EQ(h.RecordCount, 3);
    EXPECT_EQ(h.DeletedCount, 1);

    f.SetRecordOffset(HS + RS);
    // ReadRecord returns false for a deleted record but still fills the fields.
    EXPECT_FALSE(f.ReadRecord()) << "a deleted record still loads";
    EXPECT_EQ(g.Name.GetText(), "Pear");
    f.SetRecordOffset(HS + 2 * RS);
    EXPECT_TRUE(f.ReadRecord());
    EXPECT_EQ(g.Name.GetText(), "ABCDEFGH");

    f.SetRecordOffset(HS);
    f.ReadRecord();
    g.Fields.AllowEdit();
    g.Price.SetValue(7);
    // WriteRecord rewrites the record at the current offset in place, so only the price bytes
    // differ from SoundFile.
    f.WriteRecord();
    std::string expected = SoundFile();
    expected.replace(HS, RS, RecordBytes(0, 1, "Apple", 7));
    EXPECT_EQ(ReadAll(path), expected);

    // Empty truncates the file to the bare header, sets the next key back to 1, clears the fields
    // and puts the offset at the first record.
    f.Empty();
    EXPECT_EQ(ReadAll(path), HeaderBytes(0, 0, 1));
    EXPECT_EQ(g.Id.GetNextKeyValue(), 1);
    EXPECT_EQ(g.Name.GetText(), "");
    EXPECT_EQ(f.GetRecordOffset(), HS);
}

TEST(TDatFile, OpensASoundFileWithAttachedOrBuiltFields)
{
    TempDir dir;
    const std::string path = dir.Path("goods.dat");
    WriteAll(path, SoundFile());
    {
        Goods g;
        TDatFile f;
        f.SetFields(&g.Fields);
        f.SetFileName(path);
        // With fields attached, Open takes the next key 4 from the file's Id descriptor.
        f.Open(false);
        EXPECT_EQ(g.Id.GetNextKeyValue(), 4);
        EXPECT_EQ(f.GetRecordOffset(), HS);
        EXPECT_TRUE(f.ReadRecord());
        EXPECT_EQ(g.Name.GetText(), "Apple");
        f.Close();
        EXPECT_EQ(g.Id.GetNextKeyValue(), 1) << "closing resets the key";
        EXPECT_EQ(f.Fields(), &g.Fields) << "an attached set stays attached";
    }
    {
        TDatFile f;
        f.SetFileName(path);
        // With no fields attached, Open builds a set from the descriptors: names, type ids, sizes,
        // the primary-key flag and the next key.
        f.Open(false);
        TFields* built = f.Fields();
        ASSERT_NE(built, nullptr);
        ASSERT_EQ(built->Count(), 3);
        EXPECT_EQ(built->Items(0)->GetName(), "Id");
        EXPECT_TRUE(built->Items(0)->GetPrimaryKey());
        EXPECT_EQ(built->Items(0)->GetNextKeyValue(), 4);
        EXPECT_EQ(built->Items(1)->TypeId(), 2);
        EXPECT_EQ(built->Items(1)->DataSize(), 8);
        EXPECT_FALSE(built->Items(1)->GetPrimaryKey());
        EXPECT_EQ(built->Items(2)->GetName(), "Цена");
        f.SetRecordOffset(HS + 2 * RS);
        EXPECT_TRUE(f.ReadRecord());
        // The money field shows 4294967295 hundredths as 42'949'672.95, so the stored -1 is read
        // as unsigned.
        EXPECT_EQ(built->Items(2)->GetText(), "42'949'672.95");
        f.Close();
        EXPECT_EQ(f.Fields(), nullptr) << "a built set goes with the file";
    }
    EXPECT_EQ(ReadAll(path), SoundFile()) << "opening a sound file writes nothing";
}

// Parts of the format that Open reads past: such files open as they are.
TEST(TDatFile, OpenIgnoresReservedWordsNamesAndOtherMarks)
{
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
    };
    // desc1 is the offset of the second descriptor, the one for Name.
    const size_t desc1 = 32 + 36;
    // Name's length byte is 4, so bytes 5 to 7 of its slot are padding. The last case turns the
    // second record's status from -1 to 1.
    const std::vector<Case> cases = {
        {"reserved header words", [](std::string& s) { Patch(s, 4, 7); Patch(s, 28, -1); }},
        {"reserved word of a record", [](std::string& s) { Patch(s, HS + 4, 12345); }},
        {"other field names",
         [&](std::string& s) { s.replace(desc1 + 8, 24, std::string("\x03Qty") + std::string(20, '\0')); }},
        {"bytes after a name", [&](std::string& s) { s.replace(desc1 + 8 + 5, 3, "xyz"); }},
        {"next key value of a field that is no key", [&](std::string& s) { Patch(s, desc1 + 32, 9); }},
        {"a status other than -1 marks a deleted record", [](std::string& s) { Patch(s, HS + RS, 1); }},
    };
    TempDir dir;
    const std::string path = dir.Path("odd.dat");
    for (const Case& c : cases) {
        std::string bytes = SoundFile();
        c.change(bytes);
        WriteAll(path, bytes);
        Goods g;
        TDatFile f;
        f.SetFields(&g.Fields);
        f.SetFileName(path);
        // Open must succeed on every variant, and the names of the attached fields win over the
        // names stored in the file.
        ASSERT_EQ(MessageOf([&] { f.Open(false); }), kNoFailure) << c.name;
        EXPECT_EQ(g.Id.GetNextKeyValue(), 4) << c.name;
        EXPECT_EQ(g.Name.GetName(), "Name") << c.name << ": the attached names stay";
        std::string live;
        for (int32_t i = 0; i < 3; ++i) {
            f.SetRecordOffset(HS + i * RS);
            // This builds "Apple - ABCDEFGH ". The second record reads as deleted even with status
            // 1.
            live += f.ReadRecord() ? g.Name.GetText() + " " : "- ";
        }
        EXPECT_EQ(live, "Apple - ABCDEFGH ") << c.name;
        f.Close();
        EXPECT_EQ(ReadAll(path), bytes) << c.name << ": the file was changed";
    }
}

TEST(TDatFile, EdgeCasesOfTheFormat)
{
    TempDir dir;
    Goods g;

    // A file of exactly header size opens without records.
    const std::string empty = dir.Path("empty.dat");
    WriteAll(empty, HeaderBytes(0, 0, 1));
    TDatFile f;
    f.SetFields(&g.Fields);
    f.SetFileName(empty);
    f.Open(false);
    EXPECT_EQ(f.GetRecordOffset(), HS);
    // In a file that is only a header, the first record offset is already the append position, so
    // reading there fails.
    EXPECT_EQ(MessageOf([&] { f.ReadRecord(); }), "Ошибка при чтении из файла");
    f.Close();

    // Open with CreateIfMissing makes header and descriptors only.
    const std::string fresh = dir.Path("fresh.dat");
    f.SetFileName(fresh);
    // Open(true) creates the missing file with just the header and descriptors.
    f.Open(true);
    EXPECT_EQ(ReadAll(fresh), HeaderBytes(0, 0, 1));

    // Record offsets: the append position is accepted, one more record not.
    g.Set("a", 1);
    f.AppendRecord();
    // With one record stored, HS + RS is the append position and is accepted.
    f.SetRecordOffset(HS + RS);
    EXPECT_EQ(f.GetRecordOffset(), HS + RS);
    // These offsets are refused: one record past the append position, before the first record, off
    // the 24-byte grid, and zero.
    for (int32_t bad : {HS + 2 * RS, HS - 1, HS + 1, HS + RS - 1, 0})
        EXPECT_EQ(MessageOf([&] { f.SetRecordOffset(bad); }), "Неверное смещение записи в файле")
            << bad;
    const std::string oneRecord = ReadAll(fresh);
    // WriteRecord and DeleteRecord at the append position throw the offset error and write
    // nothing.
    EXPECT_EQ(MessageOf([&] { f.WriteRecord(); }), "Неверное смещение записи в файле");
    EXPECT_EQ(MessageOf([&] { f.DeleteRecord(); }), "Неверное смещение записи в файле");
    EXPECT_EQ(ReadAll(fresh), oneRecord) << "nothing is written at the append position";

    // A second open of the same path, by another data file, fails.
    TDatFile other;
    other.SetFields(&g.Fields);
    other.SetFileName(fresh);
    // f still holds the file open, so a second TDatFile cannot open it.
    EXPECT_EQ(MessageOf([&] { other.Open(false); }), "Ошибка открытия файла");
    f.Close();

    // CreateNew without Overwrite leaves an existing file as it was.
    const std::string before = ReadAll(fresh);
    // Without Overwrite, CreateNew on an existing path throws and leaves the bytes as they were.
    EXPECT_EQ(MessageOf([&] { f.CreateNew(false); }), "Файл существует");
    EXPECT_EQ(ReadAll(fresh), before);
}

TEST(TDatFile, NamesAreCodePage1251CutToTwentyBytes)
{
    TempDir dir;
    TIntegerField a;
    TIntegerField b;
    a.SetName("ABCDEFGHIJKLMNOPQRST");       // 20 characters
    b.SetName("Ёжик в тумане и ещё немного");  // cut to 20 characters
    TFields fields({&a, &b});
    TDatFile f;
    f.SetFields(&fields);
    f.SetFileName(dir.Path("names.dat"));
    f.CreateNew(false);
    f.Close();
    const std::string bytes = ReadAll(dir.Path("names.dat"));
    // Offset 32 + 8 is the first descriptor's name slot: the length byte 0x14 = 20, twenty name
    // bytes, then 3 zero bytes to fill the 24.
    EXPECT_EQ(bytes.substr(32 + 8, 24), "\x14" "ABCDEFGHIJKLMNOPQRST" + std::string(3, '\0'));
    // Each Cyrillic character takes one byte in code page 1251, so the cut name also fills exactly
    // twenty bytes.
    EXPECT_EQ(bytes.substr(32 + 36 + 8, 24),
              "\x14" "\xA8\xE6\xE8\xEA \xE2 \xF2\xF3\xEC\xE0\xED\xE5 \xE8 \xE5\xF9\xB8 " +
                  std::string(3, '\0'));
}

TEST(TDatFile, OperationsOnAClosedFileAndFieldRules)
{
    Goods g;
    TDatFile f;
    const char* closed = "Недопустимая операция при закрытом файле";
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"GetRecordOffset", [&] { f.GetRecordOffset(); }},
        {"SetRecordOffset", [&] { f.SetRecordOffset(HS); }},
        {"ReadRecord", [&] { f.ReadRecord(); }},
        {"AppendRecord", [&] { f.AppendRecord(); }},
        {"WriteRecord", [&] { f.WriteRecord(); }},
        {"DeleteRecord", [&] { f.DeleteRecord(); }},
        {"Empty", [&] { f.Empty(); }},
        {"Close", [&] { f.Close(); }},
    };
    // Every listed operation, Close included, throws the same closed-file message on a file that
    // was never opened.
    for (const auto& [name, op] : ops) EXPECT_EQ(MessageOf(op), closed) << name;

    TempDir dir;
    f.SetFileName(dir.Path("x.dat"));
    // Creation checks for a field set before it touches the disk.
    EXPECT_EQ(MessageOf([&] { f.CreateNew(false); }), "Не определен объект полей");
    EXPECT_FALSE(std::ifstream(dir.Path("x.dat")).good()) << "nothing is created without fields";
    EXPECT_EQ(MessageOf([&] { f.SetFields(nullptr); }), "Не определен объект полей");
    f.SetFields(&g.Fields);
    f.CreateNew(false);
    // Once the file is open, neither the field set nor a second Open is accepted.
    EXPECT_EQ(MessageOf([&] { f.SetFields(&g.Fields); }), "Недопустимая операция при открытом файле");
    EXPECT_EQ(MessageOf([&] { f.Open(false); }), "Недопустимая операция при открытом файле");

    // The subclass only exposes the protected BuildFields, which refuses to run when a field set
    // is already attached.
    struct TBuilding : TDatFile {
        using TDatFile::BuildFields;
    } b;
    b.SetFields(&g.Fields);
    EXPECT_EQ(MessageOf([&] { b.BuildFields(); }), "Объект полей уже определен");
}

TEST(TDatFile, DamagedFilesAreRefusedAndLeftUntouched)
{
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool attach;
        std::string message;
    };
    const std::string hdrSize = "Неверный размер заголовка файла";
    const std::string count = "Неверное количество записей";
    // desc1 and desc2 are the offsets of the Name and price descriptors.
    const size_t desc1 = 32 + 36, desc2 = 32 + 72;
    // Some cases change a second word so that only the named check fails. A field count of -1 gets
    // header size -4, which is 32 + (-1) * 36. A Name size of 0 gets record size 24 - 8 = 16, and
    // a size of -8 gets 8. The 5-byte money case sets record size 25, cuts the file to the header
    // and zeroes the counts. For the overflow cases, 100000000 descriptors of 36 bytes or 2^30
    // records of 24 bytes go past the int32 range.
    const std::vector<Case> cases = {
        {"empty file", [](std::string& s) { s.clear(); }, true, hdrSize},
        {"one byte", [](std::string& s) { s.resize(1); }, true, hdrSize},
        {"31 bytes with a wrong magic", [](std::string& s) { s = std::string(31, 'x'); }, true, hdrSize},
        {"wrong magic", [](std::string& s) { s[3] = 'x'; }, true, "Неверный тип файла"},
        {"header size off", [](std::string& s) { Patch(s, 8, HS + 1); }, true, hdrSize},
        {"field count off", [](std::string& s) { Patch(s, 12, 4); }, true, hdrSize},
        {"negative field count", [](std::string& s) { Patch(s, 8, -4); Patch(s, 12, -1); }, false, hdrSize},
        {"shorter than its header", [](std::string& s) { s.resize(HS - 1); }, true, hdrSize},
        {"record size off", [](std::string& s) { Patch(s, 16, RS + 1); }, true, "Неверный размер записи"},
        {"descriptor size 0",
         [&](std::string& s) { Patch(s, desc1 + 4, 0); Patch(s, 16, RS - 8); }, false, "Неверный размер поля"},
        {"descriptor size negative",
         [&](std::string& s) { Patch(s, desc1 + 4, -8); Patch(s, 16, RS - 16); }, false, "Неверный размер поля"},
        {"money descriptor of 5 bytes",
         [&](std::string& s) { Patch(s, desc2 + 4, 5); Patch(s, 16, RS + 1); s.resize(HS); Patch(s, 20, 0); Patch(s, 24, 0); },
         false, "Неверный размер поля"},
        {"unknown type id", [&](std::string& s) { Patch(s, desc2, 9); }, false,
         "Класс поля не зарегистрирован: TField"},
        {"more records counted than stored", [](std::string& s) { Patch(s, 20, 4); }, true, count},
        {"last record one byte short", [](std::string& s) { s.pop_back(); }, true, count},
        {"more deleted than records", [](std::string& s) { Patch(s, 24, 4); }, true, count},
        {"negative record count", [](std::string& s) { Patch(s, 20, -1); }, true, count},
        {"negative deleted count", [](std::string& s) { Patch(s, 24, -1); }, true, count},
        {"field count beyond the 32-bit range", [](std::string& s) { Patch(s, 12, 100000000); }, true,
         "Integer overflow"},
        {"record count beyond the 32-bit range", [](std::string& s) { Patch(s, 20, 1 << 30); }, true,
         "Integer overflow"},
        {"fields of another count", [](std::string& s) {
             // A two-field file with header size 32 + 72 and record size 20 is sound in itself but
             // does not match the attached three-field set.
             s = "WrDt" + Le(0) + Le(32 + 72) + Le(2) + Le(20) + Le(0) + Le(0) + Le(0) +
                 Desc(1, 4, "Id", 1) + Desc(2, 8, "Name", 0);
         }, true, "Поврежден заголовок файла"},
        {"field of another type", [&](std::string& s) { Patch(s, desc2, 1); }, true, "Неверный тип поля"},
        {"fields of other sizes, same record size",
         [&](std::string& s) { Patch(s, desc1 + 4, 9); Patch(s, desc2 + 4, 3); }, true, "Неверный размер поля"},
        {"key without a next value", [](std::string& s) { Patch(s, 32 + 32, 0); }, true,
         "Неверное очередное значение ключевого поля"},
        {"key at the top of the range",
         [](std::string& s) { Patch(s, HS + 2 * RS + 8, 2147483647); }, true,
         "Неверное очередное значение ключевого поля"},
        {"negative next key value", [](std::string& s) { Patch(s, 32 + 32, -3); }, true,
         "Неверное очередное значение ключевого поля"},
        {"negative next key value below negative keys",
         [](std::string& s) { Patch(s, 32 + 32, -5); for (int r = 0; r < 3; ++r) Patch(s, HS + r * RS + 8, -1 - r); },
         true, "Неверное очередное значение ключевого поля"},
        // Tails and counts no single cut change leaves.
        {"two records no header counts, not numbered on from the next key",
         [](std::string& s) { s += RecordBytes(0, 4, "Plum", 1) + RecordBytes(0, 6, "Fig", 2); }, true, count},
        {"two records no header counts, one of them deleted",
         [](std::string& s) { s += RecordBytes(0, 4, "Plum", 1) + RecordBytes(-1, 5, "Fig", 2); }, true, count},
        {"a record and a byte no header counts", [](std::string& s) { s += RecordBytes(0, 4, "Plum", 1) + "x"; },
         true, count},
        {"header one record short, the last a stored record",
         [](std::string& s) { Patch(s, 20, 2); }, true, count},
        {"header two records short", [](std::string& s) { Patch(s, 20, 1); Patch(s, 24, 0); }, true, count},
        {"header at no records, the next key not back at 1",
         [](std::string& s) { Patch(s, 20, 0); Patch(s, 24, 0); }, true, count},
        {"header at no records, records and a byte after it",
         [](std::string& s) { Patch(s, 20, 0); Patch(s, 24, 0); Patch(s, 32 + 32, 1); s += "x"; }, true, count},
        {"deleted count two above the marks", [](std::string& s) { Patch(s, 24, 3); }, true, count},
        {"deleted count two below the marks",
         [](std::string& s) { Patch(s, 24, 0); Patch(s, HS, -1); }, true, count},
        {"a status word no change writes, not counted",
         [](std::string& s) { Patch(s, HS, 5); }, true, count},
    };

    TempDir dir;
    const std::string path = dir.Path("bad.dat");
    // Each case starts from SoundFile. Open must throw the listed message, leave the file closed
    // and byte-identical, and, when no set was attached, leave no built set behind.
    for (const Case& c : cases) {
        std::string bytes = SoundFile();
        c.damage(bytes);
        WriteAll(path, bytes);
        Goods g;
        TDatFile f;
        if (c.attach)
            f.SetFields(&g.Fields);
        f.SetFileName(path);
        EXPECT_EQ(MessageOf([&] { f.Open(false); }), c.message) << c.name;
        EXPECT_FALSE(f.IsOpen()) << c.name;
        EXPECT_EQ(ReadAll(path), bytes) << c.name << ": the file was changed";
        if (!c.attach) {
            EXPECT_EQ(f.Fields(), nullptr) << c.name;
        }
    }
}

// What a crash in the middle of a change leaves opens, and the file is
// mended to the sound state.
TEST(TDatFile, CrashLeftoversAreMendedOnOpen)
{
    struct Case {
        const char* name;
        std::function<void(std::string&)> leftover;
        // Most leftovers must mend back to SoundFile; the emptied cases expect the bare header of
        // an empty file instead.
        std::string mended = SoundFile();
    };
    const std::string emptied = HeaderBytes(0, 0, 1);
    // The leftovers are bytes past the counted records (torn, zero-filled, or a record-sized block
    // with status 77), deleted counts that disagree with the marks, a next key not above the
    // stored keys, and an emptied header followed by old records.
    const std::vector<Case> cases = {
        {"torn tail of one byte", [](std::string& s) { s += 'x'; }},
        {"append cut before its header", [](std::string& s) { s += RecordBytes(0, 4, "Plum", 1); }},
        {"append cut one byte short", [](std::string& s) { s += RecordBytes(0, 4, "Plum", 1).substr(0, RS - 1); }},
        {"append whose bytes never came", [](std::string& s) { s += std::string(RS, '\0'); }},
        {"group append cut before its header",
         [](std::string& s) { s += RecordBytes(0, 4, "Plum", 1) + RecordBytes(0, 5, "Fig", 2); }},
        {"group append torn in its second record",
         [](std::string& s) { s += RecordBytes(0, 4, "Plum", 1) + RecordBytes(0, 5, "Fig", 2).substr(0, 10); }},
        {"group append with a record that never came",
         [](std::string& s) { s += std::string(RS, '\0') + RecordBytes(0, 5, "Fig", 2); }},
        {"rewrite copy cut short", [](std::string& s) { s += RecordBytes(77, HS, "Plum", 1).substr(0, 13); }},
        {"rewrite copy torn", [](std::string& s) { s += RecordBytes(77, HS, "Plum", 1); }},
        {"delete mark without its count", [](std::string& s) { Patch(s, 24, 0); }},
        {"deleted count without its mark", [](std::string& s) { Patch(s, 24, 2); }},
        {"next key behind the stored keys", [](std::string& s) { Patch(s, 32 + 32, 3); }},
        {"all three at once",
         [](std::string& s) { Patch(s, 24, 0); Patch(s, 32 + 32, 1); s += std::string(RS - 1, '\7'); }},
        {"empty cut after its header", [&](std::string& s) { s = emptied + s.substr(HS); }, emptied},
        {"empty of one record cut after its header",
         [&](std::string& s) { s = emptied + RecordBytes(0, 1, "Apple", 150); }, emptied},
        {"empty of one record with a key of its own cut after its header",
         [&](std::string& s) { s = emptied + RecordBytes(0, 9, "Apple", 150); }, emptied},
    };
    TempDir dir;
    const std::string path = dir.Path("torn.dat");
    for (const Case& c : cases) {
        // Each leftover is opened both with Goods attached and with a set built from the file, and
        // both ways must mend to the same bytes.
        for (bool attach : {true, false}) {
            std::string bytes = SoundFile();
            c.leftover(bytes);
            WriteAll(path, bytes);
            Goods g;
            TDatFile f;
            if (attach)
                f.SetFields(&g.Fields);
            f.SetFileName(path);
            ASSERT_EQ(MessageOf([&] { f.Open(false); }), kNoFailure) << c.name;
            // Only the emptied cases mend to a file of header size. They expect 0 records, 0
            // deleted and next key 1, instead of 3, 1 and 4.
            const bool empty = c.mended.size() == size_t(HS);
            TDatHeader h;
            f.GetHeader(h);
            EXPECT_EQ(h.RecordCount, empty ? 0 : 3) << c.name;
            EXPECT_EQ(h.DeletedCount, empty ? 0 : 1) << c.name;
            EXPECT_EQ(f.Fields()->Items(0)->GetNextKeyValue(), empty ? 1 : 4) << c.name;
            EXPECT_EQ(ReadAll(path), c.mended) << c.name << (attach ? " attached" : " built");
        }
    }
}

// A file that keeps a group tail keeps only one as WriteGroup leaves it
// (whole, live, numbered on), untouched until the caller counts or drops
// it; every other tail is cut as ever, and a tail kept and neither counted
// nor dropped goes before the next change.
TEST(TDatFile, AKeptGroupTailIsCountedOrDroppedByTheCaller)
{
    // Keys 4 and 5 carry on from SoundFile's next key 4.
    const std::string group = RecordBytes(0, 4, "Plum", 1) + RecordBytes(0, 5, "Fig", 2);
    std::string groups;
    // These are two groups' worth of records with keys numbered on from 4, the longest tail a file
    // that keeps tails accepts.
    for (int32_t k = 0; k < 2 * TDatGroup::MaxRecords; ++k)
        groups += RecordBytes(0, 4 + k, "N" + std::to_string(k), uint32_t(k));
    struct Case {
        const char* name;
        std::string tail;
        int32_t kept;  // leading records kept as a group; the rest is cut
        bool staleKeys = false;  // the header counts the records, its key values do not
    };
    // A torn tail, or one with a zero-filled second record, keeps only the whole records before
    // the damage. A zero-filled first record or a status-77 block keeps none.
    const std::vector<Case> cases = {
        {"group of two", group, 2},
        {"group of one", RecordBytes(0, 4, "Plum", 1), 1},
        {"group torn in its second record", group.substr(0, RS + 10), 1},
        {"group whose second record never came", RecordBytes(0, 4, "Plum", 1) + std::string(RS, '\0'), 1},
        {"group with a first record that never came", std::string(RS, '\0') + RecordBytes(0, 5, "Fig", 2), 0},
        {"a group and the group before it", groups, 2 * TDatGroup::MaxRecords},
        {"a count that reached the disk without its key values", group, 2, true},
        {"rewrite copy", RecordBytes(77, HS, "Plum", 1), 0},
    };
    TempDir dir;
    const std::string path = dir.Path("tail.dat");
    for (const Case& c : cases)
        for (const char* then : {"count", "count the first", "drop", "change"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + then);
            std::string file = SoundFile();
            if (c.staleKeys)
                Patch(file, 32 + 32, 3);
            WriteAll(path, file + c.tail);
            Goods g;
            TDatFile f;
            f.SetFields(&g.Fields);
            // The setting is made before Open, which is where the tail is judged.
            f.Group().SetKeepsTail(true);
            f.SetFileName(path);
            f.Open(false);
            ASSERT_EQ(f.Group().Records(), c.kept);
            if (c.kept == 0) {
                // With nothing kept, the tail is cut just as it would be without the setting.
                EXPECT_EQ(ReadAll(path).size(), SoundFile().size());
                continue;
            }
            const std::string kept = c.tail.substr(0, size_t(c.kept) * RS);
            EXPECT_EQ(ReadAll(path), SoundFile() + kept) << "only what follows the kept records is cut";
            TDatHeader h;
            if (std::string(then) == "count" || std::string(then) == "count the first") {
                const int32_t counted = std::string(then) == "count" ? c.kept : 1;
                // Shorten trims the kept group to its first records before Count adds them.
                // Counting the group of two whole takes the header from 3 to 5 records and the
                // next key from 4 to 6.
                f.Group().Shorten(counted);
                f.Group().Count();
                f.GetHeader(h);
                EXPECT_EQ(h.RecordCount, 3 + counted);
                EXPECT_EQ(g.Fields.Items(0)->GetNextKeyValue(), 4 + counted);
                // Past the three sound records, the disk must hold exactly the counted records;
                // the rest has been cut.
                EXPECT_EQ(ReadAll(path).substr(HS + 3 * RS), kept.substr(0, size_t(counted) * RS));
            } else {
                if (std::string(then) == "drop") {
                    f.Group().Drop();
                } else {
                    // Rewriting the first record is an ordinary change, and the expected bytes
                    // show that it removes a kept tail nobody counted.
                    f.SetRecordOffset(HS);
                    f.ReadRecord();
                    f.WriteRecord();
                }
                f.GetHeader(h);
                EXPECT_EQ(h.RecordCount, 3);
                EXPECT_EQ(ReadAll(path), SoundFile());
            }
            // Whichever path was taken, no group is left pending afterwards.
            EXPECT_EQ(f.Group().Records(), 0);
        }
    // More than a group and the one before it is no cut's tail.
    WriteAll(path, SoundFile() + groups + RecordBytes(0, 4 + 2 * TDatGroup::MaxRecords, "X", 1));
    {
        Goods g;
        TDatFile f;
        f.SetFields(&g.Fields);
        f.Group().SetKeepsTail(true);
        f.SetFileName(path);
        EXPECT_THROW(f.Open(false), Exception);
    }
    // Without the setting the group is cut at the open.
    WriteAll(path, SoundFile() + group);
    Goods g;
    TDatFile f;
    f.SetFields(&g.Fields);
    f.SetFileName(path);
    // Without SetKeepsTail, the same two-record tail is cut on open.
    f.Open(false);
    EXPECT_EQ(f.Group().Records(), 0);
    EXPECT_EQ(ReadAll(path), SoundFile());
}

// The sound file open in a fault environment.
struct TSoundFaultFile {
    TempDir Dir;
    std::string Path = Dir.Path("g.dat");
    TFaultEnv Env;
    Goods G;
    TDatFile F;
    TSoundFaultFile()
    {
        // SoundFile goes into the environment's contents and is opened there, so tests read the
        // disk back through Env.Contents.
        Env.SetContents(Path, SoundFile());
        F.SetEnv(&Env);
        F.SetFields(&G.Fields);
        F.SetFileName(Path);
        F.Open(false);
    }
};

// A count whose header write fails: memory keeps a group counted Deferred
// (and the header reaches the disk before the next change), and drops a
// group counted Flushed with the next change.
TEST(TDatFile, AFailedHeaderWriteOfADeferredCountStaysCounted)
{
    const std::string group = RecordBytes(0, 4, "Plum", 1) + RecordBytes(0, 5, "Fig", 2);
    std::string data;
    // Group().Write takes only the 16 data bytes of each record, so the first 8 bytes (status and
    // reserved words) are skipped.
    for (int k = 0; k < 2; ++k) data += group.substr(size_t(k) * RS + 8, RS - 8);
    for (const bool deferred : {true, false}) {
        SCOPED_TRACE(deferred ? "deferred" : "flushed");
        TSoundFaultFile sound;
        TFaultEnv& env = sound.Env;
        const std::string& path = sound.Path;
        Goods& g = sound.G;
        TDatFile& f = sound.F;
        f.Group().Write(reinterpret_cast<const uint8_t*>(data.data()), 2);
        if (deferred) {
            // A deferred count changes memory at once. The write that fails is the header write
            // Settle makes.
            f.Group().Count(TDatGroup::TCount::Deferred);
            env.FailWrite(1);
            EXPECT_THROW(f.Settle(), Exception);
        } else {
            env.FailWrite(1);
            // A flushed count writes the header at once, and when that write fails, memory stays
            // at the old count.
            EXPECT_THROW(f.Group().Count(TDatGroup::TCount::Flushed), Exception);
        }
        // A deferred count keeps 3 + 2 = 5 records and next key 6. A flushed count stays at 3
        // records and next key 4.
        const int32_t count = deferred ? 5 : 3;
        TDatHeader h;
        f.GetHeader(h);
        EXPECT_EQ(h.RecordCount, count);
        EXPECT_EQ(g.Fields.Items(0)->GetNextKeyValue(), count + 1);
        EXPECT_EQ(env.Contents(path), SoundFile() + group) << "the disk's header as it was";
        f.SetRecordOffset(HS);
        f.ReadRecord();
        // This change writes the header. The deferred count reaches the disk and its group stays,
        // while the flushed group is cut.
        f.WriteRecord();
        std::string expected = SoundFile();
        Patch(expected, 20, count);
        Patch(expected, 32 + 32, count + 1);
        EXPECT_EQ(env.Contents(path), deferred ? expected + group : expected);
        f.Close();
        // Reopening confirms that the count on disk matches what memory held.
        f.Open(false);
        f.GetHeader(h);
        EXPECT_EQ(h.RecordCount, count);
    }
}

// A Deferred count is memory's at once; its header reaches the disk with
// the next group's records, under their one flush, or when the file settles.
TEST(TDatFile, ADeferredCountGoesToTheDiskWithTheNextGroup)
{
    const auto data = [](int32_t first, int32_t count) {
        std::string d;
        for (int32_t k = 0; k < count; ++k)
            d += RecordBytes(0, first + k, "G" + std::to_string(first + k), 7).substr(8);
        return d;
    };
    TSoundFaultFile sound;
    TFaultEnv& env = sound.Env;
    const std::string& path = sound.Path;
    Goods& g = sound.G;
    TDatFile& f = sound.F;
    // Reads the record count word at offset 20 directly from the environment's contents.
    const auto diskCount = [&] { return tv::DatFormat::GetInt(reinterpret_cast<const uint8_t*>(env.Contents(path).data()) + 20); };
    const auto count = [&] { TDatHeader h; f.GetHeader(h); return h.RecordCount; };
    const std::string first = data(4, 2), second = data(6, 3);
    const int64_t syncs = env.Syncs();
    f.Group().Write(reinterpret_cast<const uint8_t*>(first.data()), 2);
    f.Group().Count(TDatGroup::TCount::Deferred);
    // Memory counts 3 + 2 = 5 at once, while the disk header still says 3.
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(g.Fields.Items(0)->GetNextKeyValue(), 6);
    EXPECT_EQ(diskCount(), 3);
    f.Group().Write(reinterpret_cast<const uint8_t*>(second.data()), 3);
    // The pending header reached the disk along with the second group's records, and the test
    // counts two flushes in all up to here.
    EXPECT_EQ(diskCount(), 5) << "the first group's count went with the second's records";
    EXPECT_EQ(env.Syncs() - syncs, 2);
    f.Group().Count(TDatGroup::TCount::Deferred);
    EXPECT_EQ(diskCount(), 5);
    f.Settle();
    // Settle writes the pending 5 + 3 = 8 under one more flush.
    EXPECT_EQ(diskCount(), 8);
    EXPECT_EQ(env.Syncs() - syncs, 3);
    f.Close();
    f.Open(false);
    EXPECT_EQ(count(), 8);
    // After reopening, the file holds 8 records and next key 9.
    EXPECT_EQ(g.Fields.Items(0)->GetNextKeyValue(), 9);
}

// A new file is written under a temporary name and renamed when whole: once
// made, only the file is in the folder, and it stays held until closed.
TEST(TDatFile, CreationOnDiskLeavesOnlyTheWholeFileHeld)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare;
        std::function<void(TDatFile&)> run;
    };
    // The cases cover a plain create, a create through Open, a create over a stale temporary file,
    // and an overwrite of a sound file.
    const std::vector<Case> cases = {
        {"CreateNew", [](const std::string&) {}, [](TDatFile& f) { f.CreateNew(false); }},
        {"Open creating", [](const std::string&) {}, [](TDatFile& f) { f.Open(true); }},
        {"over a stale temporary", [](const std::string& p) { WriteAll(p + ".tmp", "WrDt\1"); },
         [](TDatFile& f) { f.Open(true); }},
        {"overwriting", [](const std::string& p) { WriteAll(p, SoundFile()); },
         [](TDatFile& f) { f.CreateNew(true); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.Path("goods.dat");
        c.prepare(path);
        Goods g;
        TDatFile f;
        f.SetFields(&g.Fields);
        f.SetFileName(path);
        c.run(f);
        // Whichever way the file was made, it holds just the header and the temporary name is gone
        // from the folder.
        EXPECT_EQ(ReadAll(path), HeaderBytes(0, 0, 1)) << c.name;
        EXPECT_EQ(Listing(dir.Path("")), "goods.dat ") << c.name;

        Goods g2;
        TDatFile other;
        other.SetFields(&g2.Fields);
        other.SetFileName(path);
        // While f has the file open, no other TDatFile can open or recreate that path.
        EXPECT_EQ(MessageOf([&] { other.Open(false); }), "Ошибка открытия файла") << c.name;
        EXPECT_EQ(MessageOf([&] { other.CreateNew(true); }), "Невозможно создать файл") << c.name;
        // OpenInChild must give 0 while f holds the file and 1 once f has closed it.
        EXPECT_EQ(OpenInChild(path), 0) << c.name;
        g.Set("Apple", 150);
        f.AppendRecord();
        f.Close();
        EXPECT_EQ(OpenInChild(path), 1) << c.name;
        // After one append, the header counts 1 record and carries next key 2.
        EXPECT_EQ(ReadAll(path), HeaderBytes(1, 0, 2) + RecordBytes(0, 1, "Apple", 150)) << c.name;
        EXPECT_EQ(Listing(dir.Path("")), "goods.dat ") << c.name;
    }
}

TEST(TDatFile, CreationThatCannotBeginChangesNothing)
{
    TempDir dir;
    const std::string path = dir.Path("goods.dat");
    Goods g;
    TDatFile f;
    f.SetFields(&g.Fields);
    f.SetFileName(path);

    // A directory at the temporary name stops creation before anything else is touched.
    std::filesystem::create_directory(path + ".tmp");
    EXPECT_EQ(MessageOf([&] { f.Open(true); }), "Невозможно создать файл") << "temporary name taken";
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(Listing(dir.Path("")), "goods.dat.tmp ");
    std::filesystem::remove(path + ".tmp");

    WriteAll(path, SoundFile());
    Goods g2;
    TDatFile holder;
    holder.SetFields(&g2.Fields);
    holder.SetFileName(path);
    holder.Open(false);
    // The held file blocks the overwrite, and neither the file nor the folder changes.
    EXPECT_EQ(MessageOf([&] { f.CreateNew(true); }), "Невозможно создать файл") << "file held";
    EXPECT_EQ(ReadAll(path), SoundFile());
    EXPECT_EQ(Listing(dir.Path("")), "goods.dat ");
    holder.Close();
    // Once the holder has closed the file, the overwrite succeeds and leaves an empty file.
    f.CreateNew(true);
    EXPECT_EQ(ReadAll(path), HeaderBytes(0, 0, 1));
}
