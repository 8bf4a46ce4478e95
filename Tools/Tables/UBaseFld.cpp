/*
 * Implements the conversions of the four basic field types between stored values, display texts,
 * edited texts and variants, and each type's class record with its id, letter and factory. The
 * integer, boolean and date-time fields supply static hooks that TFixedField calls. The string
 * field overrides TField directly: it keeps its 1251 bytes in FValue and copies them into a
 * zero-padded FBuffer whenever the record data is asked for. Parse and variant type failures raise
 * Exception, parse errors with the offending text appended.
 */
#include "UBaseFld.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "UCodePage.h"
#include "UException.h"

namespace tv {

const char* const BoolTexts[2] = {"False", "True"};
const char* const BoolDataTexts[2] = {"False", "True"};

namespace {

template <typename T>
int32_t Compare(T a, T b)
{
    // Uses only operator<, so values that are neither less nor greater give 0; for doubles this
    // makes 0 and -0 equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Optional sign and decimal digits, within the int32 range.
bool TryParseInt32(const std::string& text, int32_t& result)
{
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    // A lone sign, like an empty text, has no digits and is rejected.
    if (pos == text.size()) return false;
    int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // The magnitude may reach 2147483648 so that "-2147483648" can parse; checking inside the
        // loop also keeps long digit runs from overflowing int64.
        if (value > 2147483648LL) return false;
    }
    if (negative) value = -value;
    // After the sign only a positive 2147483648 is out of range: "2147483648" fails here, while
    // "-2147483648" gives the int32 minimum.
    if (value > 2147483647LL) return false;
    result = static_cast<int32_t>(value);
    return true;
}

int32_t ParseIntegerText(const std::string& text)
{
    // An empty text means 0 rather than an error.
    if (text.empty()) return 0;
    int32_t value;
    if (!TryParseInt32(text, value)) throw Exception("Неверно задано целое число: " + text);
    return value;
}

int32_t BoolFromText(const std::string& text)
{
    // Returns -1, the written form of true; any other text, such as "1" or "yes", gives 0.
    return AnsiUpperCase(text) == "TRUE" ? -1 : 0;
}

TDateTime ParseDateText(const std::string& text)
{
    TDateTime value;
    if (!TryStrToDateTime(text, value)) throw Exception("Неверно задана дата(время): " + text);
    return value;
}

std::string DateText(TDateTime value)
{
    // A zero date-time shows as an empty text.
    return value == 0 ? std::string() : DateTimeToStr(value);
}

} // namespace

// Integer

const TFieldClass& TIntegerField::ClassInfo()
{
    static const TFieldClass cls{"TIntegerField", &TField::ClassInfo(), 1, 'I',
                                 [](int32_t) -> std::unique_ptr<TField> {
                                     return std::make_unique<TIntegerField>();
                                 }};
    return cls;
}

void TIntegerField::ApplyKeyValue()
{
    FValue = GetNextKeyValue();
}

std::string TIntegerField::ValueText(int32_t value)
{
    return std::to_string(value);
}

int32_t TIntegerField::EditText(const std::string& text)
{
    return ParseIntegerText(text);
}

int32_t TIntegerField::FromVariant(const TVariant& value)
{
    if (value.VarType() != varInteger) throw Exception("Тип варианта не является Integer");
    return value.AsInteger();
}

// String

const TFieldClass& TStringField::ClassInfo()
{
    static const TFieldClass cls{"TStringField", &TField::ClassInfo(), 2, 'S',
                                 [](int32_t size) -> std::unique_ptr<TField> {
                                     return std::make_unique<TStringField>(size);
                                 }};
    return cls;
}

TStringField::TStringField(int32_t n, const TFieldClass& cls) : TField(cls), FWidth(n)
{
    TV_ASSERT(n >= 0, "Negative string field width");
    // FBuffer always holds FWidth bytes, the record form that GetData hands out.
    FBuffer.resize(static_cast<size_t>(n));
}

const void* TStringField::GetData()
{
    // Relies on FValue being at most FWidth bytes: width 5 and value "ab" give a, b, then three
    // zero bytes. Width 0 leaves the buffer empty.
    if (FWidth > 0) {
        std::memcpy(FBuffer.data(), FValue.data(), FValue.size());
        std::memset(FBuffer.data() + FValue.size(), 0, FBuffer.size() - FValue.size());
    }
    return FBuffer.data();
}

void TStringField::SetData(const void* data) { FValue.assign(DataValue(data)); }

std::string TStringField::GetText() const
{
    return Cp1251ToOneLine(FValue);
}

void TStringField::SetText(const std::string& text)
{
    CheckEditable();
    // The text the field shows stands for the bytes it holds, also those
    // shown as blanks.
    if (Cp1251ShowsAs(FValue, text))
        return;
    FValue = TextToCp1251Line(text, static_cast<size_t>(FWidth));
}

int32_t TStringField::CompareData(const void* a, const void* b) const
{
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    for (int32_t i = 0; i < FWidth; ++i) {
        // Bytes compare unsigned, so 1251 letters above the ASCII range sort after ASCII.
        if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
        // The bytes are equal here, so a zero in b is a zero in a too: both strings end together.
        if (pb[i] == 0) return 0;
    }
    // All FWidth bytes equal with no zero means a full-width match.
    return 0;
}

void TStringField::VariantToData(const TVariant& value, void* dest) const
{
    if (value.VarType() != varString) throw Exception("Тип варианта не является String");
    if (FWidth == 0) return;
    const std::string bytes = TextToCp1251Line(value.AsString(), static_cast<size_t>(FWidth));
    // n never exceeds FWidth, and dest is zeroed first, so a shorter value leaves no stale bytes
    // behind it.
    const size_t n = std::min(bytes.size(), static_cast<size_t>(FWidth));
    std::memset(dest, 0, static_cast<size_t>(FWidth));
    std::memcpy(dest, bytes.data(), n);
}

void TStringField::TextToData(const std::string& text, void* dest) const
{
    // The text is wrapped in a string variant so it gets the same conversion, cut and padding.
    VariantToData(TVariant(text), dest);
}

std::string TStringField::DataToText(const void* data) const { return Cp1251ToOneLine(DataValue(data)); }

// Boolean

const TFieldClass& TBooleanField::ClassInfo()
{
    static const TFieldClass cls{"TBooleanField", &TField::ClassInfo(), 3, 'L',
                                 [](int32_t) -> std::unique_ptr<TField> {
                                     return std::make_unique<TBooleanField>();
                                 }};
    return cls;
}

std::string TBooleanField::ValueText(int32_t value)
{
    return BoolTexts[value != 0 ? 1 : 0];
}

std::string TBooleanField::DataText(int32_t value)
{
    return BoolDataTexts[value != 0 ? 1 : 0];
}

int32_t TBooleanField::EditText(const std::string& text)
{
    return BoolFromText(text);
}

int32_t TBooleanField::FromVariant(const TVariant& value)
{
    if (value.VarType() != varBoolean) throw Exception("Тип варианта не является Boolean");
    return value.AsBoolean() ? 1 : 0;
}

int32_t TBooleanField::CompareValues(int32_t a, int32_t b)
{
    // Compares truth, not the stored number: -1 and 1 are equal.
    return Compare(a != 0, b != 0);
}

// Date-time

const TFieldClass& TDateTimeField::ClassInfo()
{
    static const TFieldClass cls{"TDateTimeField", &TField::ClassInfo(), 4, 'D',
                                 [](int32_t) -> std::unique_ptr<TField> {
                                     return std::make_unique<TDateTimeField>();
                                 }};
    return cls;
}

std::string TDateTimeField::ValueText(TDateTime value)
{
    return DateText(value);
}

TDateTime TDateTimeField::EditText(const std::string& text)
{
    // An empty edit clears the date to 0, while DataFromText passes an empty text on to the parser
    // unchanged.
    return text.empty() ? 0 : ParseDateText(text);
}

TDateTime TDateTimeField::DataFromText(const std::string& text)
{
    return ParseDateText(text);
}

TDateTime TDateTimeField::FromVariant(const TVariant& value)
{
    if (value.VarType() != varDate) throw Exception("Тип варианта не является TDateTime");
    return value.AsDouble();
}

int32_t TDateTimeField::CompareValues(TDateTime a, TDateTime b)
{
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    // Ordinary values, infinities included, compare as numbers.
    if (!nanA && !nanB) return Compare(a, b);
    // Exactly one NaN: it sorts after the other value.
    if (nanA != nanB) return nanA ? 1 : -1;
    // Both NaN: the raw 64-bit patterns decide, so distinct NaNs still have a fixed order.
    return Compare(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b));
}

} // namespace tv
