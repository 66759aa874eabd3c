/*
 * Builds the library settings from built-in defaults overridden by an ini file. Load picks the
 * file path, reads the whole file and hands the text to ParseSettings. ParseSettings walks it line
 * by line, tracks the current section, and passes each key/value pair to Apply, which ignores
 * anything it does not know. Settings caches the result in a function-local static, so the file is
 * read once per process and later edits are not seen.
 */
#include "utility_lib/QELSettings.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace qel {
namespace {

std::string_view TrimBlanks(std::string_view s)
{
    // CR is trimmed too, so lines from CR LF files parse the same as LF ones.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Only ASCII letters are folded. Other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x -= 32;
        if (y >= 'a' && y <= 'z')
            y -= 32;
        if (x != y)
            return false;
    }
    return true;
}

int HexByte(std::string_view s)
{
    s = TrimBlanks(s);
    // Only one or two hex digits are allowed, so the result is 0 to 255. "1FF" is refused.
    if (s.empty() || s.size() > 2)
        return -1;
    int v = 0;
    for (char c : s) {
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= c - '0';
        else if (c >= 'a' && c <= 'f')
            v |= c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v |= c - 'A' + 10;
        else
            return -1;
    }
    return v;
}

// "81-FE" or "81-A0,C0-FE"; false (table untouched) when malformed.
bool ParseLeadBytes(std::string_view text, std::array<bool, 256>& table)
{
    // The work is done on a copy, so a malformed list leaves the caller's table unchanged.
    std::array<bool, 256> t{};
    text = TrimBlanks(text);
    // An empty value skips the loop and sets no lead byte at all.
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view range = text.substr(0, comma);
        const size_t dash = range.find('-');
        const int lo = HexByte(range.substr(0, dash));
        // A single byte such as "A1" counts as the range A1-A1.
        const int hi = dash == std::string_view::npos ? lo : HexByte(range.substr(dash + 1));
        // Reversed ranges such as "FE-81", bad hex, and empty entries (as from "81-FE,") are
        // refused.
        if (lo < 0 || hi < lo)
            return false;
        for (int b = lo; b <= hi; ++b)
            t[b] = true;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    table = t;
    return true;
}

void Apply(TQelSettings& s, std::string_view section, std::string_view key, std::string_view value)
{
    if (EqualsNoCase(section, "Locale")) {
        if (EqualsNoCase(key, "DateSeparator"))
            s.DateSeparator = value.empty() ? '/' : value.front();
        else if (EqualsNoCase(key, "TimeSeparator"))
            s.TimeSeparator = value.empty() ? ':' : value.front();
        else if (EqualsNoCase(key, "ShortDateOrder")) {
            // An unknown order keeps the value set before.
            if (EqualsNoCase(value, "YMD"))
                s.ShortDateOrder = TDateOrder::YMD;
            else if (EqualsNoCase(value, "MDY"))
                s.ShortDateOrder = TDateOrder::MDY;
            else if (EqualsNoCase(value, "DMY"))
                s.ShortDateOrder = TDateOrder::DMY;
        } else if (EqualsNoCase(key, "LeadBytes"))
            ParseLeadBytes(value, s.LeadByte);
        return;
    }
    // An empty cipher value keeps the built-in text.
    if (EqualsNoCase(section, "Cipher") && !value.empty()) {
        // The member-pointer table lets one loop map each key name to its field.
        struct Slot { const char* name; std::string TQelSettings::*field; };
        static const Slot slots[] = {
            {"Key3DES", &TQelSettings::Key3DES},         {"IV3DES", &TQelSettings::IV3DES},
            {"KeyRijndael", &TQelSettings::KeyRijndael}, {"IVRijndael", &TQelSettings::IVRijndael},
            {"KeyTwofish", &TQelSettings::KeyTwofish},   {"IVTwofish", &TQelSettings::IVTwofish},
        };
        for (const Slot& slot : slots)
            if (EqualsNoCase(key, slot.name))
                s.*slot.field = std::string(value);
    }
}

TQelSettings Load()
{
    std::string path;
    // A non-empty QELUTILS_INI takes precedence over the file beside the host program.
    if (const char* env = std::getenv("QELUTILS_INI"); env && *env)
        path = env;
    else
        path = HostProgramFolder() + "QELUtils.ini";
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives the defaults unchanged.
    if (!in)
        return DefaultSettings();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseSettings(text);
}

} // namespace

TQelSettings DefaultSettings()
{
    TQelSettings s;
    for (int b = 0x81; b <= 0xFE; ++b)
        s.LeadByte[b] = true;
    s.Key3DES = "b71e03d5c4f8a2e6d09c3b7a51e4d2qm";
    s.IV3DES = "4d0c8e2b7a3f1d5e";
    s.KeyRijndael = "a82f14e6d5a9b3f7e10d4c8b62f5e3qn";
    s.IVRijndael = "5e1d9f3c8b4a2e6f";
    s.KeyTwofish = "93a025f7e6b0c4a8f21e5d9c73a6f4qp";
    s.IVTwofish = "6f2e0a4d9c5b3f7a";
    return s;
}

TQelSettings ParseSettings(std::string_view iniText)
{
    TQelSettings s = DefaultSettings();
    std::string section;
    while (!iniText.empty()) {
        // Lines split on LF only. TrimBlanks removes a trailing CR.
        const size_t nl = iniText.find('\n');
        std::string_view line = TrimBlanks(iniText.substr(0, nl));
        iniText = nl == std::string_view::npos ? std::string_view() : iniText.substr(nl + 1);
        // Blank lines and lines starting with ';' or '#' are skipped.
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // For example, "[ Locale ]" gives "Locale". Without ']', the rest of the line is the
            // name.
            section = std::string(TrimBlanks(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            continue;
        }
        const size_t eq = line.find('=');
        // Lines without '=' are skipped. Keys before any section header have an empty section,
        // which Apply ignores.
        if (eq == std::string_view::npos)
            continue;
        // The split is at the first '=', so values may contain '='.
        Apply(s, section, TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1)));
    }
    return s;
}

const TQelSettings& Settings()
{
    static const TQelSettings settings = Load();
    return settings;
}

std::string HostProgramFolder()
{
    std::vector<char> buf(4096);
    // readlink writes no zero byte. The length n delimits the path.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    std::string path(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    // The trailing '/' is kept so callers can append a file name directly.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace qel
