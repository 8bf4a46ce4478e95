/*
 * Creates, opens, checks and closes a table's data file. Open reads the header and descriptors,
 * checks them against the file's size, then either checks them against the attached fields or
 * builds fields from them, and lets TDatRecovery mend what a cut-off change left. Any failure
 * during create or open closes the file again. Close resets the header, descriptors, next key
 * values, record offset and built fields, so the same object can open another file. After both
 * create and open, the record offset names the first record.
 */
#include "UDatFile.h"

#include <limits>

#include "UChecked.h"
#include "UDatRecovery.h"
#include "UException.h"
#include "UFields.h"

namespace tv {

using namespace DatFormat;

namespace {

const char* const SNoFields = "Не определен объект полей";
const char* const SBadHeaderSize = "Неверный размер заголовка файла";
const char* const SBadRecordSize = "Неверный размер записи";
const char* const SBadFieldSize = "Неверный размер поля";
const char* const SBadHeader = "Поврежден заголовок файла";

} // namespace

TDatFile::TDatFile() = default;

// Close errors are swallowed because a throwing destructor would end the program. The qualified
// call runs TDatFile's own close, since the derived part is already gone.
TDatFile::~TDatFile()
{
    if (IsOpen()) {
        try {
            TDatFile::Close();
        } catch (...) {
        }
    }
    // When the built set is the one in use, FreeBuiltFields nulls FFields first, so no dangling
    // pointer is left.
    FreeBuiltFields();
}

void TDatFile::SetFields(TFields* Fields)
{
    if (IsOpen())
        throw Exception(SOpened);
    if (!Fields)
        throw Exception(SNoFields);
    FFields = Fields;
}

void TDatFile::CheckOpen() const
{
    if (!IsOpen())
        throw Exception(SClosed);
}

int32_t TDatFile::GetRecordOffset() const
{
    CheckOpen();
    return FRecordOffset;
}

void TDatFile::SetRecordOffset(int32_t Offset)
{
    CheckOpen();
    // The end is computed in 64 bits so the count times the size cannot wrap. For header 100,
    // record size 20 and 3 records, the valid offsets are 100, 120, 140 and 160, where 160 is the
    // append position.
    int64_t end = int64_t(FHeader.HeaderSize) + int64_t(FHeader.RecordCount) * FHeader.RecordSize;
    if (Offset < FHeader.HeaderSize || Offset > end ||
        (int64_t(Offset) - FHeader.HeaderSize) % FHeader.RecordSize != 0)
        throw Exception("Неверное смещение записи в файле");
    FRecordOffset = Offset;
}

int32_t TDatFile::AppendPosition() const
{
    return CheckedAdd(FHeader.HeaderSize, CheckedMul(FHeader.RecordCount, FHeader.RecordSize));
}

void TDatFile::WriteHeader()
{
    uint8_t buf[HeaderBytes];
    EncodeHeader(FHeader, buf);
    Seek(0, 0);
    Write(buf, HeaderBytes);
}

// The header and every descriptor up to the last primary key's go out in
// one write: inside the first sector the disk keeps all of it or none, so
// a count never reaches the disk without the key values that go with it.
void TDatFile::WriteHeaderAndKeys()
{
    // end stops after the last primary key's descriptor. With the key at field 2 it is HeaderBytes
    // + 3 * DescBytes; with no key it is the header alone.
    int32_t end = HeaderBytes;
    for (int32_t i = 0; i < FFields->Count(); ++i)
        if (FFields->Items(i)->GetPrimaryKey())
            end = HeaderBytes + DescBytes * (i + 1);
    std::vector<uint8_t> buf(static_cast<size_t>(end));
    EncodeHeader(FHeader, buf.data());
    for (int32_t i = 0; HeaderBytes + DescBytes * i < end; ++i)
        EncodeDesc(FDescs[static_cast<size_t>(i)], buf.data() + HeaderBytes + DescBytes * i);
    Seek(0, 0);
    Write(buf.data(), end);
}

void TDatFile::CreateNew(bool Overwrite)
{
    if (!FFields)
        throw Exception(SNoFields);
    BeginCreate(Overwrite);
    try {
        int32_t count = FFields->Count();
        FHeader = TDatHeader();
        FHeader.Magic = DatMagic;
        FHeader.HeaderSize = HeaderSizeFor(count);
        FHeader.FieldCount = count;
        // Each record is the status prefix followed by the field data. ReadRecord reads the status
        // word from that prefix.
        FHeader.RecordSize = CheckedAdd(FFields->DataSize(), PrefixBytes);
        std::vector<uint8_t> buf(static_cast<size_t>(FHeader.HeaderSize));
        EncodeHeader(FHeader, buf.data());
        FDescs.assign(static_cast<size_t>(count), TFieldDesc());
        for (int32_t i = 0; i < count; ++i) {
            TField* f = FFields->Items(i);
            TFieldDesc& d = FDescs[static_cast<size_t>(i)];
            d.TypeId = f->TypeId();
            d.DataSize = f->DataSize();
            SetDescName(d, f->GetName());
            // Only keys store a next value. BuildFields treats a stored 0 as "not a key".
            d.NextKeyValue = f->GetPrimaryKey() ? f->GetNextKeyValue() : 0;
            EncodeDesc(d, buf.data() + HeaderBytes + DescBytes * i);
        }
        Seek(0, 0);
        Write(buf.data(), FHeader.HeaderSize);
        CommitCreate();
        FRecordOffset = FHeader.HeaderSize;
    } catch (...) {
        // Close resets the partly filled header and descriptors.
        Close();
        throw;
    }
}

void TDatFile::Open(bool CreateIfMissing)
{
    TFile::Open(CreateIfMissing);
    try {
        ReadHeader();
        if (FFields)
            CheckFields();
        else
            BuildFields();
        Recover();
        FRecordOffset = FHeader.HeaderSize;
    } catch (...) {
        Close();
        throw;
    }
}

void TDatFile::ReadHeader()
{
    // Seeking to the end yields the file size.
    int64_t size = Seek(0, 2);
    if (size < HeaderBytes)
        throw Exception(SBadHeaderSize);
    uint8_t buf[HeaderBytes];
    Seek(0, 0);
    Read(buf, HeaderBytes);
    FHeader = DecodeHeader(buf);
    if (FHeader.Magic != DatMagic)
        throw Exception("Неверный тип файла");
    // The header size must match the field count exactly, so a damaged count cannot steer the
    // descriptor reads.
    if (FHeader.FieldCount < 0 || HeaderSizeFor(FHeader.FieldCount) != FHeader.HeaderSize)
        throw Exception(SBadHeaderSize);
    if (size < FHeader.HeaderSize)
        throw Exception(SBadHeaderSize);
    FDescs.assign(static_cast<size_t>(FHeader.FieldCount), TFieldDesc());
    // The sum starts at PrefixBytes so it matches CreateNew's RecordSize.
    int32_t sum = PrefixBytes;
    for (auto& d : FDescs) {
        uint8_t db[DescBytes];
        Read(db, DescBytes);
        d = DecodeDesc(db);
        // Refusing sizes of zero or below keeps the record size check meaningful.
        if (d.DataSize <= 0)
            throw Exception(SBadFieldSize);
        sum = CheckedAdd(sum, d.DataSize);
    }
    if (FHeader.RecordSize != sum)
        throw Exception(SBadRecordSize);
    if (FHeader.RecordCount < 0 || FHeader.DeletedCount < 0)
        throw Exception(SBadRecordCount);
    int32_t expected = AppendPosition();
    // A longer file may hold the tail of a change cut off by a crash, which
    // Recover judges; a shorter one no crash can leave.
    if (size < expected || size > std::numeric_limits<int32_t>::max())
        throw Exception(SBadRecordCount);
    // Deleted records are counted among the records, so they can never outnumber them.
    if (FHeader.RecordCount < FHeader.DeletedCount)
        throw Exception(SBadRecordCount);
    FFileSize = size;
}

void TDatFile::CheckFields()
{
    if (!FFields)
        throw Exception(SNoFields);
    if (FFields->Count() != FHeader.FieldCount)
        throw Exception(SBadHeader);
    if (HeaderSizeFor(FFields->Count()) != FHeader.HeaderSize)
        throw Exception(SBadHeader);
    if (CheckedAdd(FFields->DataSize(), PrefixBytes) != FHeader.RecordSize)
        throw Exception(SBadRecordSize);
    for (int32_t i = 0; i < FFields->Count(); ++i) {
        TField* f = FFields->Items(i);
        const TFieldDesc& d = FDescs[static_cast<size_t>(i)];
        if (f->TypeId() != d.TypeId)
            throw Exception("Неверный тип поля");
        if (f->DataSize() != d.DataSize)
            throw Exception(SBadFieldSize);
        if (f->GetPrimaryKey()) {
            // 0 and below: no change writes them.
            if (d.NextKeyValue <= 0)
                throw Exception(SBadKeyValue);
            // The attached field takes the file's next key value, so appends continue from it.
            f->SetNextKeyValue(d.NextKeyValue);
        }
    }
}

void TDatFile::BuildFields()
{
    if (FFields)
        throw Exception("Объект полей уже определен");
    auto fields = std::make_unique<TFields>();
    std::vector<std::unique_ptr<TField>> items;
    for (const TFieldDesc& d : FDescs) {
        std::unique_ptr<TField> f = TField::CreateByTypeId(d.TypeId, d.DataSize);
        // A field whose created size differs from its descriptor's is refused.
        if (f->DataSize() != d.DataSize)
            throw Exception(SBadFieldSize);
        fields->Add(f.get());
        f->SetName(DescName(d));
        if (d.NextKeyValue > 0) {
            f->SetPrimaryKey(true);
            f->SetNextKeyValue(d.NextKeyValue);
        }
        // items owns every field until the end of the loop. If a later descriptor throws, all
        // fields made so far are freed.
        items.push_back(std::move(f));
    }
    FBuiltItems = std::move(items);
    FBuiltFields = std::move(fields);
    FFields = FBuiltFields.get();
    FOwnsFields = true;
}

// Mends only what one change cut off by a crash leaves (an uncounted tail,
// a rewrite to finish, a deleted count one off, a next key value not above
// the stored keys); any other disagreement refuses the file unchanged.
// Nothing is written unless something needs mending.
void TDatFile::Recover()
{
    TDatRecovery r(*this, FHeader, *FFields, FFileSize);
    // The tail is judged first, then a cut rewrite is found, then the records are scanned. The
    // deleted count and the keys are checked against that scan.
    r.CheckTail(FGroup.FKeepsTail);
    if (r.KeptGroup())
        FGroup.Take(r);
    r.FindRewriteCopy();
    r.Scan(FScanSink);
    FOddStatusCount = r.OddCount();
    r.CheckDeletedCount();
    const bool keys = r.MendKeys(FDescs);
    // Nothing is written unless keys, a tail or the deleted count need mending.
    if (keys || r.Tail() > 0 || r.NotLiveCount() != FHeader.DeletedCount)
        WriteMends(r);
}

// The rewrite is finished first, flushed, then the header and descriptors
// that count the records go on the disk and the tail is cut.
void TDatFile::WriteMends(TDatRecovery& r)
{
    r.FinishRewrite();
    FHeader.DeletedCount = r.NotLiveCount();
    TV_ASSERT(FHeader.DeletedCount <= FHeader.RecordCount, "a mend would count more deleted records than records");
    WriteHeaderAndKeys();
    if (r.Tail() > 0) {
        // The tail is cut only after the counting header is written, so a crash between the two
        // leaves a tail that the next Open cuts.
        Seek(r.CutAt(), 0);
        Truncate();
        FFileSize = r.CutAt();
    }
    Flush();
}

bool TDatFile::ReadRecord()
{
    CheckOpen();
    Seek(FRecordOffset, 0);
    FScratch.resize(static_cast<size_t>(FHeader.RecordSize));
    Read(FScratch.data(), FHeader.RecordSize);
    // The fields load whatever the status. A status word of 0 marks a live record.
    FFields->SetRecord(FScratch.data() + PrefixBytes);
    return GetInt(FScratch.data()) == 0;
}

void TDatFile::FreeBuiltFields()
{
    // An attached set belongs to the caller and is left attached.
    if (FFields == FBuiltFields.get())
        FFields = nullptr;
    FBuiltFields.reset();
    FBuiltItems.clear();
    FOwnsFields = false;
}

void TDatFile::Close()
{
    FGroup.Clear();
    FOwed = TOwed();
    if (FOwnsFields)
        FreeBuiltFields();
    FHeader = TDatHeader();
    FHeader.Magic = DatMagic;
    FDescs.clear();
    if (FFields)
        for (int32_t i = 0; i < FFields->Count(); ++i) {
            TField* f = FFields->Items(i);
            if (f->GetPrimaryKey())
                f->SetNextKeyValue(1);
        }
    FRecordOffset = 0;
    FFileSize = 0;
    FOddStatusCount = 0;
    TFile::Close();
}

} // namespace tv
