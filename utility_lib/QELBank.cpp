/*
 * Maps Korean bank code strings to table rows. A fixed list of name texts, each with its code in
 * parentheses, plus long-form suffixes is converted once through Cp949 into a static vector.
 * LookupBankCode either lists every row or searches for "(code)" and returns "index|name".
 * IndexOfBankCode and BankName both parse that result, so its format is the contract between them.
 * Row order is not code order: codes 05, 06 and the others after 90 come last, so the index is a
 * table position.
 */
#include "utility_lib/QELBank.h"

#include "utility_lib/QELCp949.h"
#include "utility_lib/QELText.h"

#include <vector>

namespace qel {
namespace {

struct BankRow { std::string name, suffix; };

// Name text (code in parentheses) and the suffix that completes the long form.
const std::vector<BankRow>& BankTable()
{
    // A function-local static is built on the first call only. The language makes that
    // initialization run once, even when the first calls are concurrent.
    static const std::vector<BankRow> table = [] {
        static const char* const rows[][2] = {
            {"(01)한국은행", ""},        {"(02)산업", "은행"},          {"(03)기업", "은행"},
            {"(04)국민", "은행"},        {"(07)수협", "중앙회"},        {"(08)수출입", "은행"},
            {"(11)농협은행", ""},        {"(12)지역농축협", ""},        {"(20)우리", "은행"},
            {"(23)SC제일", "은행"},      {"(27)한국씨티", "은행"},      {"(31)대구", "은행"},
            {"(32)부산", "은행"},        {"(33)KEB하나", "은행"},       {"(34)광주", "은행"},
            {"(35)제주", "은행"},        {"(37)전북", "은행"},          {"(39)경남", "은행"},
            {"(41)우리카드", ""},        {"(44)외환카드", ""},          {"(45)새마을금고", "중앙회"},
            {"(48)신협", "중앙회"},      {"(50)상호저축", "은행"},      {"(52)모간스탠리", "은행"},
            {"(54)HSBC", "은행"},        {"(55)도이치", "은행"},        {"(57)제이피모간체이스", "은행"},
            {"(58)미즈호", "은행"},      {"(59)미쓰비시도쿄UFJ", "은행"}, {"(60)BOA", "은행"},
            {"(61)비엔피파리바", "은행"}, {"(62)중국공상", "은행"},      {"(63)중국", "은행"},
            {"(64)산림조합", "중앙회"},  {"(65)대화", "은행"},          {"(66)교통", "은행"},
            {"(71)우체국", ""},          {"(81)KEB하나", "은행"},       {"(88)신한", "은행"},
            {"(89)케이뱅크", ""},        {"(90)카카오뱅크", ""},        {"(05)구-KEB하나", "은행"},
            {"(06)구-국민", "은행"},     {"(09)구-수협", "중앙회"},     {"(10)구-농협", "은행"},
            {"(13)구-지역농축협", ""},   {"(14)구-지역농축협", ""},     {"(15)구-지역농축협", ""},
            {"(16)구-농협은행", ""},     {"(17)구-지역농축협", ""},     {"(18)구-지역농축협", ""},
            {"(19)구-국민", "은행"},     {"(21)구-신한", "은행"},       {"(22)구-우리", "은행"},
            {"(24)구-우리", "은행"},     {"(25)구-KEB하나", "은행"},    {"(26)구-신한", "은행"},
            {"(28)구-신한", "은행"},     {"(29)구-국민", "은행"},       {"(36)구-한국씨티", "은행"},
            {"(43)구-기업", "은행"},     {"(46)구-새마을금고", "중앙회"}, {"(47)구-신협", "중앙회"},
            {"(49)구-신협", "중앙회"},   {"(53)구-한국씨티", "은행"},   {"(72)구-우체국", ""},
            {"(73)구-우체국", ""},       {"(74)구-우체국", ""},         {"(75)구-우체국", ""},
            {"(78)구-국민", "은행"},     {"(79)구-국민", "은행"},       {"(80)구-KEB하나", "은행"},
            {"(82)구-KEB하나", "은행"},  {"(83)구-우리", "은행"},       {"(84)구-우리", "은행"},
            {"(85)구-새마을금고", "중앙회"}, {"(86)구-새마을금고", "중앙회"}, {"(87)구-새마을금고", "중앙회"},
            {"(93)한국주택금융공사", ""}, {"(94)서울보증보험", ""},     {"(95)경찰청", ""},
            {"(96)한국전자금융", "(주)"}, {"(97)전자화폐중계센터", ""}, {"(98)은행연합회", ""},
            {"(99)금융결제원", ""},
        };
        std::vector<BankRow> t;
        t.reserve(std::size(rows));
        for (const auto& row : rows)
            t.push_back({Cp949(row[0]), Cp949(row[1])});
        return t;
    }();
    return table;
}

} // namespace

std::string LookupBankCode(std::string_view s)
{
    const std::vector<BankRow>& table = BankTable();
    std::string r;
    // List mode. An empty string and "-" give names only, and "+" appends each row's suffix.
    if (s.empty() || s == "-" || s == "+") {
        for (size_t i = 0; i < table.size(); ++i) {
            if (i > 0)
                r += ',';
            r += table[i].name;
            if (s == "+")
                r += table[i].suffix;
        }
        return r;
    }
    const char c = s.front();
    // A leading sign only picks the form: '+' appends the suffix and '-' does not.
    const std::string_view code = (c == '-' || c == '+') ? s.substr(1) : s;
    // The parentheses stop partial matches: "4" gives "(4)" and matches no row, while "04" gives
    // "(04)" and matches row 3.
    const std::string pattern = "(" + std::string(TrimCtl(code)) + ")";
    for (size_t i = 0; i < table.size(); ++i) {
        // Returns the first row holding the pattern. For "+04" the result is "3|" followed by that
        // row's name and suffix.
        if (table[i].name.find(pattern) != std::string::npos)
            return std::to_string(i) + "|" + table[i].name + (c == '+' ? table[i].suffix : std::string());
    }
    return "-1|";
}

int IndexOfBankCode(std::string_view code)
{
    const std::string r = LookupBankCode(code);
    const size_t bar = r.find('|');
    // List mode returns a ','-joined list without a bar, which gives -1 here.
    if (bar == std::string::npos)
        return -1;
    // A miss returns "-1|", so the prefix "-1" parses to -1 as well. StrToIntDef's fallback is
    // also -1.
    return static_cast<int>(StrToIntDef(std::string_view(r).substr(0, bar), -1));
}

std::string BankName(std::string_view code)
{
    const std::string_view t = TrimCtl(code);
    if (t.empty())
        return {};
    // A bare code gets a '+' prepended and so yields the long form. A signed text, including "+"
    // or "-" alone, is passed as it is.
    std::string r = (t.front() == '+' || t.front() == '-') ? LookupBankCode(t) : LookupBankCode("+" + std::string(t));
    const size_t bar = r.find('|');
    // The "index|" prefix is removed, leaving "" for "-1|". A list has no bar and is returned
    // whole.
    if (bar != std::string::npos)
        r.erase(0, bar + 1);
    return r;
}

} // namespace qel
