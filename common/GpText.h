// Text, number and date routines of GpLib that work on plain 8-bit texts (code
// page 949 bytes). They have no Qt dependency, so the utility library links them
// too. The templates also serve QString through std::u16string (see GpLib.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gptext_detail {
template <typename C> constexpr bool isDigit(C c) { return c >= C('0') && c <= C('9'); }
template <typename C> constexpr bool isAsciiAlpha(C c) { return (c >= C('A') && c <= C('Z')) || (c >= C('a') && c <= C('z')); }
template <typename C> constexpr C asciiLower(C c) { return (c >= C('A') && c <= C('Z')) ? C(c + 32) : c; }
} // namespace gptext_detail

// The digits of the text, in order.
template <typename C>
std::basic_string<C> DigitsOnlyT(std::basic_string_view<C> s)
{
    std::basic_string<C> r;
    for (C c : s)
        if (gptext_detail::isDigit(c))
            r.push_back(c);
    return r;
}

// The ASCII letters and digits of the text.
template <typename C>
std::basic_string<C> AlphaNumOnlyT(std::basic_string_view<C> s)
{
    std::basic_string<C> r;
    for (C c : s)
        if (gptext_detail::isDigit(c) || gptext_detail::isAsciiAlpha(c))
            r.push_back(c);
    return r;
}

// Digits, '-' and '.' kept; '+' dropped; more than one sign or point gives empty.
template <typename C>
std::basic_string<C> NumericTextOnlyT(std::basic_string_view<C> s)
{
    std::basic_string<C> r;
    int signs = 0, points = 0;
    for (C c : s) {
        if (c == C('-')) {
            ++signs;
            r.push_back(c);
        } else if (c == C('+')) {
            ++signs;
        } else if (c == C('.')) {
            ++points;
            r.push_back(c);
        } else if (gptext_detail::isDigit(c)) {
            r.push_back(c);
        }
    }
    if (signs > 1 || points > 1)
        r.clear();
    return r;
}

// "YYYY-MM" from 6 digits, "YYYY-MM-DD" from 8; any other count: the text as given.
template <typename C>
std::basic_string<C> FormatDateDigitsDashT(std::basic_string_view<C> s)
{
    const std::basic_string<C> d = DigitsOnlyT(s);
    if (d.size() == 6)
        return d.substr(0, 4) + C('-') + d.substr(4, 2);
    if (d.size() == 8)
        return d.substr(0, 4) + C('-') + d.substr(4, 2) + C('-') + d.substr(6, 2);
    return std::basic_string<C>(s);
}

// Only the digits are tested: exactly 8 of them forming a Gregorian date.
template <typename C>
bool IsValidYYYYMMDDT(std::basic_string_view<C> s)
{
    const std::basic_string<C> d = DigitsOnlyT(s);
    if (d.size() != 8)
        return false;
    auto num = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i)
            v = v * 10 + int(d[i] - C('0'));
        return v;
    };
    const int year = num(0, 4), month = num(4, 2), day = num(6, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = days[month - 1] + ((month == 2 && leap) ? 1 : 0);
    return day <= last;
}

// Every element followed by the separator, the last one included.
template <typename C>
std::basic_string<C> JoinStringsT(const std::vector<std::basic_string<C>>& items, std::basic_string_view<C> sep)
{
    std::basic_string<C> r;
    for (const auto& item : items) {
        r += item;
        r += sep;
    }
    return r;
}

// Each pattern in turn replaced everywhere (ASCII case ignored, no rescan of the
// replacement); one replacement serves all patterns. Patterns without a
// replacement of their own are left untouched.
template <typename C>
std::basic_string<C> ReplaceManyT(std::basic_string_view<C> text,
                                  const std::vector<std::basic_string<C>>& patterns,
                                  const std::vector<std::basic_string<C>>& replacements)
{
    using gptext_detail::asciiLower;
    std::basic_string<C> r(text);
    for (size_t i = 0; i < patterns.size(); ++i) {
        const std::basic_string<C>* with = nullptr;
        if (replacements.size() == 1)
            with = &replacements[0];
        else if (i < replacements.size())
            with = &replacements[i];
        const auto& pat = patterns[i];
        if (!with || pat.empty())
            continue;
        std::basic_string<C> out;
        size_t pos = 0;
        while (pos < r.size()) {
            bool match = pos + pat.size() <= r.size();
            for (size_t k = 0; match && k < pat.size(); ++k)
                match = asciiLower(r[pos + k]) == asciiLower(pat[k]);
            if (match) {
                out += *with;
                pos += pat.size();
            } else {
                out.push_back(r[pos++]);
            }
        }
        r = std::move(out);
    }
    return r;
}

// The text without any blank (code 32); tabs and other white space stay.
template <typename C>
std::basic_string<C> RemoveBlanksT(std::basic_string_view<C> s)
{
    std::basic_string<C> r;
    for (C c : s)
        if (c != C(' '))
            r.push_back(c);
    return r;
}

inline std::string DigitsOnly(std::string_view s) { return DigitsOnlyT(s); }
inline std::string AlphaNumOnly(std::string_view s) { return AlphaNumOnlyT(s); }
inline std::string NumericTextOnly(std::string_view s) { return NumericTextOnlyT(s); }
inline std::string FormatDateDigitsDash(std::string_view s) { return FormatDateDigitsDashT(s); }
inline bool IsValidYYYYMMDD(std::string_view s) { return IsValidYYYYMMDDT(s); }
inline std::string RemoveBlanks(std::string_view s) { return RemoveBlanksT(s); }

// Integer part, toward zero, computed in 64 bits.
int64_t TruncToInt64(long double value);
