// Settings of the utility library: the regional values that a Windows desktop
// gives (date and time separators, short-date field order, lead bytes of the
// system code page) and the cipher texts used when a caller leaves key or IV
// empty. Every value has a default (the Korean Windows values and the texts the
// library always used); a small ini file can change them:
//
//   $QELUTILS_INI, or else QELUtils.ini in the host program's folder
//
//   [Locale]
//   DateSeparator=-        one character; empty gives '/'
//   TimeSeparator=:        one character; empty gives ':'
//   ShortDateOrder=YMD     YMD, MDY or DMY
//   LeadBytes=81-FE        lead-byte ranges "xx-yy[,xx-yy]"; empty: single-byte code page
//
//   [Cipher]
//   Key3DES=...  IV3DES=...  KeyRijndael=...  IVRijndael=...  KeyTwofish=...  IVTwofish=...
//                          (empty or missing: the built-in text)
//
// The file is read once, when the library is first used after loading.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace qel {

enum class TDateOrder { MDY, DMY, YMD };

struct TQelSettings {
    char DateSeparator = '-';
    char TimeSeparator = ':';
    TDateOrder ShortDateOrder = TDateOrder::YMD;
    std::array<bool, 256> LeadByte{}; // filled by DefaultSettings()
    std::string Key3DES, IV3DES, KeyRijndael, IVRijndael, KeyTwofish, IVTwofish;
};

// The Korean Windows defaults and the built-in cipher texts.
TQelSettings DefaultSettings();
// The defaults overridden by the ini text given (the contents of a file).
TQelSettings ParseSettings(std::string_view iniText);
// The settings in force (read once).
const TQelSettings& Settings();

// Folder of the host program (of /proc/self/exe), with a trailing '/';
// empty when it cannot be read.
std::string HostProgramFolder();

} // namespace qel
