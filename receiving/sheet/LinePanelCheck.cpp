#include "receiving/sheet/LinePanelCheck.h"

#include "receiving/sheet/SheetVerify.h"
#include "platform/Utf8.h"
#include "common/FailureText.h"

namespace {

using vln::u;
using vln::kCr;

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// Letters and digits of the text.
QString alnum(const QString& s)
{
    QString out;
    for (const QChar c : s)
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

QString codeText(const char* headline, const char* width, const QString& code, const QString& name)
{
    return u(headline) + kCr + u(width) + code + kCr + u("코드명 : ") + name;
}

} // namespace

TPanelCheck CheckPanelLine(const TPanelLine& l, const TDeniedInfos& denied)
{
    using F = TPanelField;
    if (blank(l.mjKb))
        return {F::MjKb, u("매장구분이 입력되지않았습니다.")};
    if (blank(l.shipCd))
        return {F::Chul, u("출하자명이 입력되지않았습니다.")};
    if (blank(l.shipNm))
        return {F::Chul_V, u("출하자명이 입력되지않았습니다.")};
    if (blank(l.item) || alnum(l.item).size() != 6)
        return {F::Item, u("품목이 입력되지 않았거나 유효하지 않은 값입니다.") + kCr + u("품종코드(6): ") + l.item};
    if (IsDeniedItem(l.item.trimmed(), denied))
        return {F::Item, u("부적합 농산물로 등록된 품종입니다.") + kCr + u("품종코드: ") + l.item};
    if (l.autoUnload && l.stdFlag == QLatin1String("0"))
        return {F::Norm, u("하역비 자동계산품목은 표준규격으로 입력하셔야 합니다.")};
    if (l.norm.isEmpty())
        return {F::Norm, u("표준규격이 입렵되지 않았습니다.")};
    if (l.pack.isEmpty())
        return {F::PoJa, u("포장코드가 입력되지 않았습니다.")};
    // Grade codes are two characters wide in this schema (SAAQUALT.QUAL_CD), so
    // the width check allows two; the message keeps its text.
    if (blank(l.qual) || l.qualCode.trimmed().size() > 2)
        return {F::Dunk, codeText("등급이 입력되지 않았거나 유효하지 않은 값입니다.", "코드(1): ", l.qualCode, l.qual)};
    if (!l.weight || l.weight->hundredths <= 0)
        return {F::Weit, u("중량이 입력되지 않았습니다.")};
    if (blank(l.unit) || l.unitCode.trimmed().size() > 1)
        return {F::DanWi, codeText("단위가 입력되지 않았거나 유효하지 않은 값입니다.", "코드(1): ", l.unitCode, l.unit)};
    if (blank(l.pack) || l.packCode.trimmed().size() > 2)
        return {F::PoJa, codeText("포장코드가 입력되지 않았거나 유효하지 않은 값입니다.", "코드(2): ", l.packCode, l.pack)};
    if (blank(l.size) || l.sizeCode.trimmed().size() > 2)
        return {F::Size, codeText("크기코드가 입력되지 않았거나 유효하지 않은 값입니다.", "코드(2): ", l.sizeCode, l.size)};
    if (!l.qty || *l.qty <= 0)
        return {F::Qnty, u("수량이 입력되지 않았습니다.")};
    if (!l.unload)
        return {F::HaCa, u("하역비를 확인 하시오.")};
    if (!l.freight)
        return {F::UnIm, u("운임을 확인 하시오.")};
    const bool laterLine = l.firstLineNo > 0 && l.lineNo.trimmed() != QString::number(l.firstLineNo);
    if (laterLine && l.firstUnload > 0 && *l.unload > 0)
        return {F::HaCa, u("하역비는 첫번째 줄에만 입력해 주십시오.")};
    if (laterLine && l.firstFreight > 0 && *l.freight > 0)
        return {F::UnIm, u("운임은 첫번째 줄에만 입력해 주십시오.")};
    return {};
}
