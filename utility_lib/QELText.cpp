/*
 * Provides helpers over code page 949 byte strings. They cover trimming, lead-byte tests,
 * case-insensitive replacement, cutting without leaving a lone lead byte, Korean phone, business
 * and zip number formats, an e-mail check, and integer parsing. Character boundaries come from the
 * lead-byte table in the settings, and case folding from UpperCaseTable. CharWalker holds
 * references to both, so ReplaceText can step through text and compare characters by their
 * upper-case codes.
 */
#include "utility_lib/QELText.h"

#include "common/GpText.h"
#include "utility_lib/QELCp949.h"
#include "utility_lib/QELSettings.h"

#include <array>
#include <limits>

namespace qel {
namespace {

// IsDDD accepts a number starting with any entry. FormatPhoneNumber chooses the prefix length
// itself.
constexpr std::array<const char*, 20> AreaCodes = {
    "02",  "031", "032", "033", "041", "042", "043", "050", "051",  "052",
    "053", "054", "055", "061", "062", "063", "064", "070", "0303", "0505"};
constexpr std::array<const char*, 6> MobilePrefixes = {"010", "011", "016", "017", "018", "019"};

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Walking forward from the start pairs every lead byte with the byte after it,
// which is the same as the run rule of IsLeadByteAt.
class CharWalker {
public:
    // Both references are to function-local statics that live until the program ends.
    CharWalker() : m_lead(Settings().LeadByte), m_upper(UpperCaseTable()) {}

    // Length in bytes of the character that starts at byte i of s.
    size_t length(std::string_view s, size_t i) const
    {
        // A lead byte in the last position counts as a one-byte character.
        return i + 1 < s.size() && m_lead[static_cast<unsigned char>(s[i])] ? 2 : 1;
    }
    // Its upper-case code.
    uint16_t key(std::string_view s, size_t i, size_t len) const
    {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The index is packed as lead << 8 | trail, matching the way UpperCaseTable is built.
        return m_upper[len == 1 ? b : static_cast<size_t>(b << 8 | static_cast<unsigned char>(s[i + 1]))];
    }

private:
    const std::array<bool, 256>& m_lead;
    const std::vector<uint16_t>& m_upper;
};

} // namespace

std::string_view TrimCtl(std::string_view s)
{
    // Bytes up to 32 (controls and space) are trimmed. Bytes of 0x80 and above never are.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    return s;
}

bool IsLeadByteAt(std::string_view s, size_t pos)
{
    const auto& lead = Settings().LeadByte;
    if (pos >= s.size() || !lead[static_cast<unsigned char>(s[pos])])
        return false;
    size_t run = 0;
    // The byte at pos starts a character when an even number of lead-flagged bytes come directly
    // before it. For example, with lead bytes at 0, 1 and 2, pos 2 has a run of 2 and is a lead,
    // while pos 1 has a run of 1 and is a trail.
    while (run < pos && lead[static_cast<unsigned char>(s[pos - run - 1])])
        ++run;
    return run % 2 == 0;
}

bool IsAlphaNumericText(std::string_view s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

std::string ReplaceText(std::string_view s, std::string_view oldPat, std::string_view newPat)
{
    // An empty pattern would match everywhere, so the text is returned unchanged.
    if (oldPat.empty())
        return std::string(s);
    const CharWalker walk;
    // The pattern is folded once into upper-case codes, one per character.
    std::vector<uint16_t> pat;
    for (size_t j = 0; j < oldPat.size();) {
        const size_t len = walk.length(oldPat, j);
        pat.push_back(walk.key(oldPat, j, len));
        j += len;
    }
    // The text is read in place; only the result is built (unchanged runs are
    // copied whole).
    std::string r;
    r.reserve(s.size());
    size_t i = 0, copied = 0;
    while (i < s.size()) {
        size_t p = i, k = 0;
        // Matching goes character by character on folded codes, so it ignores case. A match can
        // only start on a character boundary, because i advances by whole characters.
        while (k < pat.size() && p < s.size()) {
            const size_t len = walk.length(s, p);
            if (walk.key(s, p, len) != pat[k])
                break;
            p += len;
            ++k;
        }
        if (k == pat.size()) {
            r.append(s.substr(copied, i - copied));
            r += newPat;
            // Scanning resumes after the match, so matches never overlap and inserted text is not
            // rescanned. For example, "aaa" with "aa" replaced by "b" gives "ba".
            i = copied = p;
        } else {
            i += walk.length(s, i);
        }
    }
    r.append(s.substr(copied));
    return r;
}

std::string ReplaceTexts(std::string_view s, const std::vector<std::string_view>& oldPats,
                         const std::vector<std::string_view>& newPats)
{
    std::string r(s);
    for (size_t i = 0; i < oldPats.size(); ++i) {
        // A single replacement applies to every pattern. Otherwise patterns pair with replacements
        // by index, and patterns without a partner are skipped.
        if (newPats.size() == 1)
            r = ReplaceText(r, oldPats[i], newPats[0]);
        else if (i < newPats.size())
            r = ReplaceText(r, oldPats[i], newPats[i]);
    }
    return r;
}

std::string PrintableHangeul(std::string_view s, int32_t index)
{
    // A negative index, or one inside the text, cuts the text. An index at or past the end returns
    // it whole.
    if (index < 0 || static_cast<size_t>(index) < s.size()) {
        int64_t n = index;
        // If the cut would keep a lead byte without its trail, one byte less is kept. For example,
        // two double-byte characters (four bytes) at index 3 give the first two bytes.
        if (index > 0 && IsLeadByteAt(s, static_cast<size_t>(index) - 1))
            n = index - 1;
        return n <= 0 ? std::string() : std::string(s.substr(0, static_cast<size_t>(n)));
    }
    return std::string(s);
}

bool IsDDD(std::string_view s)
{
    for (const char* code : AreaCodes) {
        const std::string_view c(code);
        // More than five digits must follow the code. For example, "0212345" has five and is
        // refused, while "02123456" has six and is accepted.
        if (StartsWith(s, c) && s.size() - c.size() > 5)
            return true;
    }
    return false;
}

bool IsCellular(std::string_view s)
{
    const std::string d = DigitsOnly(s);
    // At least nine digits are needed before a mobile prefix counts.
    if (d.size() < 9)
        return false;
    for (const char* p : MobilePrefixes)
        if (StartsWith(d, p))
            return true;
    return false;
}

bool IsValidEmail(std::string_view s)
{
    // Any "..", in either part, refuses the address.
    if (s.find("..") != std::string_view::npos)
        return false;
    const size_t at = s.find('@');
    if (at == std::string_view::npos || at == 0)
        return false;
    const std::string_view local = s.substr(0, at), domain = s.substr(at + 1);
    // The domain needs at least five characters.
    if (domain.size() < 5)
        return false;
    const size_t dot = domain.find('.');
    // The first dot in the domain must have at least two characters after it. "ab.cd" passes and
    // "abcd.e" fails.
    if (dot == std::string_view::npos || dot + 1 > domain.size() - 2)
        return false;
    auto isEmailPart = [](std::string_view part) {
        for (char c : part)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_'))
                return false;
        return true;
    };
    return isEmailPart(local) && isEmailPart(domain);
}

std::string FormatPhoneNumber(std::string_view s)
{
    const std::string d = DigitsOnly(s);
    std::string p;
    if (IsDDD(d)) {
        // Four-digit codes are tested before shorter ones, since "0505" also starts with "050",
        // and "02" before the three-digit codes.
        if (StartsWith(d, "0505"))
            p = "0505";
        else if (StartsWith(d, "0303"))
            p = "0303";
        else if (StartsWith(d, "02"))
            p = "02";
        else
            p = d.substr(0, 3);
    } else if (IsCellular(d)) {
        p = d.substr(0, 3);
    }
    if (p.empty())
        return d;
    // Both rules leave at least five digits after the prefix.
    const size_t lastFour = d.size() >= p.size() + 4 ? d.size() - 4 : p.size();
    return p + "-" + d.substr(p.size(), lastFour - p.size()) + "-" + d.substr(lastFour);
}

std::string FormatSaupjaNo(std::string_view s, int32_t mask)
{
    const std::string d = DigitsOnly(s);
    if (d.size() == 10)
        return d.substr(0, 3) + "-" + d.substr(3, 2) + "-" + d.substr(5, 5);
    if (d.size() == 13) {
        // Mask 1 hides the last six of thirteen digits. For example, 9001011234567 gives
        // "900101-1******".
        if (mask == 1)
            return d.substr(0, 6) + "-" + d.substr(6, 1) + "******";
        return d.substr(0, 6) + "-" + d.substr(6, 7);
    }
    return std::string(s);
}

std::string FormatZipCode(std::string_view s)
{
    const std::string_view t = TrimCtl(s);
    // Six letters or digits are split three and three. Anything else returns the trimmed text.
    if (t.size() == 6 && IsAlphaNumericText(t))
        return std::string(t.substr(0, 3)) + "-" + std::string(t.substr(3, 3));
    return std::string(t);
}

int64_t StrToIntDef(std::string_view s, int64_t def)
{
    size_t i = 0;
    // Only leading spaces are skipped. Any other character, including a trailing space, gives def.
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    int base = 10;
    // Both '$' and "0x" select hexadecimal.
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing after the sign or prefix (for example "", "-" or "0x") gives def.
    if (i >= s.size())
        return def;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return def;
        // The magnitude is kept within 2147483647 before each multiply. "$7FFFFFFF" gives
        // 2147483647, while "2147483648" gives def.
        if (v > (std::numeric_limits<int32_t>::max() - digit) / base)
            return def; // out of the 32-bit range
        v = v * base + digit;
    }
    return negative ? -v : v;
}

} // namespace qel
