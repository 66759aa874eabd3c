// Table of Korean bank and financial-institution codes.
#pragma once
#include <string>
#include <string_view>

namespace qel {

// List mode (S empty, "+" or "-"): all rows joined by ','. Code mode: "index|name"
// of the first row whose name holds "(code)", "-1|" when none.
std::string LookupBankCode(std::string_view s);
// Index of a code, -1 when not found or when the text gives a list.
int IndexOfBankCode(std::string_view code);
// Long form of a bare code, the form chosen by a leading '+' or '-', the list
// for "+" or "-" alone, empty for an unknown code.
std::string BankName(std::string_view code);

} // namespace qel
