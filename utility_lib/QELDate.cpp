/*
 * Converts between Gregorian dates, digit texts and day values counted from 1899-12-30, the
 * integer part of a date value. Date strings use the separator from the settings or Korean unit
 * words encoded once in code page 949. Day numbers pass through a 1970-based civil conversion
 * pair, shifted by kEpochShift. TextToDate normalises the separator, scans numbers with ScanNumber
 * and ScanChar, and orders the fields by the settings. It then applies the two-digit year window
 * and validates the day with DaysInMonth before converting.
 */
#include "utility_lib/QELDate.h"

#include "common/GpText.h"
#include "utility_lib/QELCp949.h"
#include "utility_lib/QELSettings.h"

#include <cmath>
#include <ctime>

namespace qel {
namespace {

struct HanUnits { std::string year, month, day, hour, minute, second; };

const HanUnits& Units()
{
    // The words are converted on first use. If Cp949 throws, the exception reaches the caller, and
    // the next call tries the initialisation again.
    static const HanUnits u{Cp949("년"), Cp949("월"), Cp949("일"), Cp949("시"), Cp949("분"), Cp949("초")};
    return u;
}

int DaysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // m must be in 1 to 12. TextToDate checks the month first, so short-circuiting keeps this
    // index in range.
    return days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// Civil date of a day number counted from 1970-01-01 (H. Hinnant's algorithm).
void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    // Shifting the count to start in March makes the leap day the last day of each counting year.
    // Each 400-year era has 146097 days.
    z += 719468;
    // For negative counts the era is rounded down, not toward zero.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 to 9 are March to December, 10 and 11 are January and
    // February. Those two belong to the next civil year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

int64_t DaysFromCivil(int y, int m, int d)
{
    // January and February are counted as the end of the previous year, matching CivilFromDays.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr int64_t kEpochShift = 25569; // 1970-01-01 as a day of the 1899-12-30 count

std::string TwoDigits(int v)
{
    // Only the last two digits are written. For example, 7 gives "07".
    return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

int CurrentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

// A run of at most four digits after optional blanks.
bool ScanNumber(std::string_view s, size_t& pos, int& value, int& len)
{
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    value = 0;
    len = 0;
    // At most four digits are read. In "20240" the scan stops after 2024 and the "0" is left for
    // the next step.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && len < 4) {
        value = value * 10 + (s[pos] - '0');
        ++pos;
        ++len;
    }
    return len > 0;
}

bool ScanChar(std::string_view s, size_t& pos, char c)
{
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

int64_t DaysFrom18991230(int y, int m, int d) { return DaysFromCivil(y, m, d) + kEpochShift; }

std::string FormatDateDigits(std::string_view s)
{
    const std::string d = DigitsOnly(s);
    const char sep = Settings().DateSeparator;
    switch (d.size()) {
    case 6:
        // Six digits are year and month. For example, 202403 with '-' gives "2024-03".
        return d.substr(0, 4) + sep + d.substr(4, 2);
    case 8:
        return d.substr(0, 4) + sep + d.substr(4, 2) + sep + d.substr(6, 2);
    case 14:
        return d.substr(0, 4) + sep + d.substr(4, 2) + sep + d.substr(6, 2) + " " + d.substr(8, 2) + ":" +
               d.substr(10, 2) + ":" + d.substr(12, 2);
    default:
        return std::string(s);
    }
}

std::string FormatHanDateDigits(std::string_view s)
{
    const std::string d = DigitsOnly(s);
    const HanUnits& u = Units();
    if (d.size() == 6)
        return d.substr(0, 4) + u.year + " " + d.substr(4, 2) + u.month;
    if (d.size() != 8 && d.size() != 14)
        return std::string(s);
    std::string r = d.substr(0, 4) + u.year + " " + d.substr(4, 2) + u.month + " " + d.substr(6, 2) + u.day;
    if (d.size() == 14)
        r += " " + d.substr(8, 2) + u.hour + " " + d.substr(10, 2) + u.minute + " " + d.substr(12, 2) + u.second;
    return r;
}

std::string FormatHanDate(double value)
{
    // Computed once. Any time on 31 December 9999 is still below last + 1.
    static const int64_t first = DaysFrom18991230(1, 1, 1), last = DaysFrom18991230(9999, 12, 31);
    if (!std::isfinite(value) || value < double(first) || value >= double(last) + 1.0)
        return {};
    int y, m, d;
    // The time fraction is dropped. For example, 45000.75 gives day 45000, which is 19431 days
    // after 1970-01-01: 2023-03-15.
    CivilFromDays(static_cast<int64_t>(std::trunc(value)) - kEpochShift, y, m, d);
    const HanUnits& u = Units();
    // The year is split so it is always padded to four digits. For example, year 5 gives "0005".
    return TwoDigits(y / 100) + TwoDigits(y % 100) + u.year + " " + TwoDigits(m) + u.month + " " + TwoDigits(d) +
           u.day;
}

bool IsValidDateDigits(std::string_view s) { return IsValidYYYYMMDD(s); }

std::optional<double> TextToDate(std::string_view s)
{
    const TQelSettings& cfg = Settings();
    // An eight-character text is first passed through FormatDateDigits, so an eight-digit date
    // gains separators before parsing.
    std::string t = s.size() == 8 ? FormatDateDigits(s) : std::string(s);
    // Only '-' and '/' are swapped into each other. For example, "2024/03/15" becomes "2024-03-15"
    // when the separator is '-'. Other separators are left as written.
    if (cfg.DateSeparator == '-' || cfg.DateSeparator == '/') {
        const char from = cfg.DateSeparator == '-' ? '/' : '-';
        for (char& c : t)
            if (c == from)
                c = cfg.DateSeparator;
    }
    // Short-date parser: two or three numbers joined by the date separator, in
    // the regional field order; two numbers are month and day (day and month in
    // day-first order) of the current year; years of one or two digits fall in
    // the window of 50 years around the current year.
    const char sep = cfg.DateSeparator;
    size_t pos = 0;
    int n1, n2, n3, l1, l2, l3;
    if (!ScanNumber(t, pos, n1, l1) || !ScanChar(t, pos, sep) || !ScanNumber(t, pos, n2, l2))
        return std::nullopt;
    int y, m, d;
    if (ScanChar(t, pos, sep)) {
        if (!ScanNumber(t, pos, n3, l3))
            return std::nullopt;
        int yearLen;
        switch (cfg.ShortDateOrder) {
        case TDateOrder::MDY: y = n3, yearLen = l3, m = n1, d = n2; break;
        case TDateOrder::DMY: y = n3, yearLen = l3, m = n2, d = n1; break;
        default: y = n1, yearLen = l1, m = n2, d = n3; break;
        }
        if (yearLen <= 2) {
            // The window covers base to base + 99. With 2025 as the current year, base is 1975:
            // "80" gives 1980, and "30" gives 1930, which is below base, so it becomes 2030.
            const int base = CurrentYear() - 50;
            y += base / 100 * 100;
            if (y < base)
                y += 100;
        }
    } else {
        y = CurrentYear();
        if (cfg.ShortDateOrder == TDateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // One trailing separator and trailing blanks are allowed. Anything else left makes the text no
    // date.
    ScanChar(t, pos, sep);
    while (pos < t.size() && t[pos] == ' ')
        ++pos;
    if (pos != t.size())
        return std::nullopt;
    // Short-circuiting checks the month before DaysInMonth reads its table.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m))
        return std::nullopt;
    return static_cast<double>(DaysFrom18991230(y, m, d));
}

} // namespace qel
