#pragma once
// The four kinds of configuration parameter and their readers.
//
// Numbers are stored in the INI file as exactly 8 upper-case hexadecimal
// digits and read back as a hexadecimal number of at most signed 64-bit
// size (no sign, prefix or blanks; lower-case digits accepted) whose low
// 32 bits are the value. In the registry a number is an 8-byte binary value:
// the number times 10000 as a little-endian signed 64-bit integer. Texts are
// stored unchanged, in the registry as string values.

#include <cstdint>
#include <string>
#include <vector>

#include "UBaseOptions.h"
#include "UException.h"

namespace tv {

// The value of a hexadecimal text as the INI file stores numbers; false for
// any other text, the empty text included.
bool TryHexToCardinal(const std::string& text, uint32_t& value);
// The 8-digit upper-case text of a number.
std::string CardinalToHex(uint32_t value);

// The registry's 8-byte form of a number and back; the reading divides by
// 10000 rounding half to even and keeps the low 32 bits.
std::vector<uint8_t> CardinalToRegBytes(uint32_t value);
uint32_t RegBytesToCardinal(const std::vector<uint8_t>& bytes);

class TCardinalParam : public TParam {
public:
    TCardinalParam(TCfgOptions* owner, std::string scName, std::string prName);

    bool IsEmpty() const override { return FValue == 0; }
    void Clear() override { FValue = 0; }

    uint32_t GetValue();
    void SetValue(uint32_t value);

    // Reader routines; they raise on a value that cannot be read.
    void ReadCardinalIni(const TIniFile& ini);
    void WriteCardinalIni(TIniFile& ini);
    void ReadCardinalReg(TRegistry& reg);
    void WriteCardinalReg(TRegistry& reg);

private:
    uint32_t FValue = 0;
};

class TStringParam : public TParam {
public:
    TStringParam(TCfgOptions* owner, std::string scName, std::string prName);

    bool IsEmpty() const override { return FValue.empty(); }
    void Clear() override { FValue.clear(); }

    std::string GetValue();
    void SetValue(const std::string& value);

    void ReadStringIni(const TIniFile& ini);
    void WriteStringIni(TIniFile& ini);
    void ReadStringReg(TRegistry& reg);
    void WriteStringReg(TRegistry& reg);

private:
    std::string FValue;
};

// A number with the registry fallback of its store.
class TRegCardinalParam : public TCardinalParam {
public:
    TRegCardinalParam(TCfgOptions* owner, std::string scName, std::string prName);
};

// A text with the registry fallback of its store.
class TRegStringParam : public TStringParam {
public:
    TRegStringParam(TCfgOptions* owner, std::string scName, std::string prName);
};

// A reader of the INI file that binds the routines of parameter class P.
// The param must be given.
template <class P, void (P::*ReadIniOf)(const TIniFile&), void (P::*WriteIniOf)(TIniFile&)>
class TCfgReaderOf : public ICfgReader {
public:
    explicit TCfgReaderOf(P* param) : ICfgReader(param) { TV_ASSERT(param, "Not Assigned parent param"); }
    void ReadIni(const TIniFile& ini) override { (static_cast<P*>(FParam)->*ReadIniOf)(ini); }
    void WriteIni(TIniFile& ini) override { (static_cast<P*>(FParam)->*WriteIniOf)(ini); }
};

// The same with the registry's routines.
template <class P, void (P::*ReadIniOf)(const TIniFile&), void (P::*WriteIniOf)(TIniFile&),
          void (P::*ReadRegOf)(TRegistry&), void (P::*WriteRegOf)(TRegistry&)>
class TRegReaderOf : public IRegReader {
public:
    explicit TRegReaderOf(P* param) : IRegReader(param) { TV_ASSERT(param, "Not assigned parent param"); }
    void ReadIni(const TIniFile& ini) override { (static_cast<P*>(FParam)->*ReadIniOf)(ini); }
    void WriteIni(TIniFile& ini) override { (static_cast<P*>(FParam)->*WriteIniOf)(ini); }
    void ReadReg(TRegistry& reg) override { (static_cast<P*>(FParam)->*ReadRegOf)(reg); }
    void WriteReg(TRegistry& reg) override { (static_cast<P*>(FParam)->*WriteRegOf)(reg); }
};

using ICfgCardinalReader =
    TCfgReaderOf<TCardinalParam, &TCardinalParam::ReadCardinalIni, &TCardinalParam::WriteCardinalIni>;
using IRegCardinalReader =
    TRegReaderOf<TCardinalParam, &TCardinalParam::ReadCardinalIni, &TCardinalParam::WriteCardinalIni,
                 &TCardinalParam::ReadCardinalReg, &TCardinalParam::WriteCardinalReg>;
using ICfgStringReader =
    TCfgReaderOf<TStringParam, &TStringParam::ReadStringIni, &TStringParam::WriteStringIni>;
using IRegStringReader =
    TRegReaderOf<TStringParam, &TStringParam::ReadStringIni, &TStringParam::WriteStringIni,
                 &TStringParam::ReadStringReg, &TStringParam::WriteStringReg>;

} // namespace tv
