// Text, number and check routines behind the formatting exports. All texts are
// code-page-949 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// A text argument of an export: a null pointer is the empty text.
inline std::string_view TextArg(const char* p) { return p ? std::string_view(p) : std::string_view(); }

// Leading and trailing bytes of value 32 or less removed.
std::string_view TrimCtl(std::string_view s);

// True when the byte at pos (0-based) is the lead byte of a double-byte
// character: it lies in the lead-byte range and the run of lead-range bytes
// directly before it is even. Never true under a single-byte code page.
bool IsLeadByteAt(std::string_view s, size_t pos);

// Every byte '0'-'9', 'A'-'Z' or 'a'-'z' (the empty text included).
bool IsAlphaNumericText(std::string_view s);

// Every occurrence of oldPat replaced by newPat, letter case ignored (also the
// letters of the double-byte range), matching only at character boundaries,
// left to right, inserted text never searched again.
std::string ReplaceText(std::string_view s, std::string_view oldPat, std::string_view newPat);
// Each pattern in turn replaced in the result of the step before; a single new
// pattern serves all, otherwise pattern i takes new pattern i (patterns without
// one are left as they are).
std::string ReplaceTexts(std::string_view s, const std::vector<std::string_view>& oldPats,
                         const std::vector<std::string_view>& newPats);

// S cut to index bytes without splitting a double-byte character.
std::string PrintableHangeul(std::string_view s, int32_t index);

bool IsDDD(std::string_view s);
bool IsCellular(std::string_view s);
bool IsValidEmail(std::string_view s);
std::string FormatPhoneNumber(std::string_view s);
std::string FormatSaupjaNo(std::string_view s, int32_t mask);
std::string FormatZipCode(std::string_view s);

// Delphi-style StrToIntDef: blanks, sign, '$' or "0x" hex; def when no number.
int64_t StrToIntDef(std::string_view s, int64_t def);

} // namespace qel
