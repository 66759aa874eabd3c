// Date texts and date values (days since 30 December 1899, time as fraction).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

// 6, 8 or 14 digits joined with the date separator (time with ':'); any other
// digit count gives the text unchanged.
std::string FormatDateDigits(std::string_view s);
// The same digit counts with the Korean unit words; otherwise unchanged.
std::string FormatHanDateDigits(std::string_view s);
// "YYYY년 MM월 DD일" of a date value; empty when the value is no date of the
// years 1 to 9999.
std::string FormatHanDate(double d);
// '1'-style check: exactly 8 digits forming a Gregorian date, years 1 to 9999.
bool IsValidDateDigits(std::string_view s);
// The date value of a short-date text (regional field order and separator);
// nothing when the text is not a date.
std::optional<double> TextToDate(std::string_view s);

// Day number of a Gregorian date relative to 30 December 1899.
int64_t DaysFrom18991230(int y, int m, int d);

} // namespace qel
