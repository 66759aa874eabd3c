#include "voucher_print/uVLN501Rules.h"

#include "voucher_print/LedgerNumbers.h"

#include "common/GpLib.h"
#include "platform/Cp949.h"
#include "common/FailureText.h"

namespace {
const QString& CR = vln::kCr;
} // namespace

QString NormaliseLedgerEdit(const QString& text, const QString& placeCode)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() >= 12)
        return t;
    return placeCode + (QString(11, QLatin1Char('0')) + t).right(11);
}

QString NormaliseSheetEdit(const QString& text, const QString& workDate)
{
    const QString t = text.trimmed();
    return t.size() == 4 ? workDate + t : text;
}

qint64 RangeEditValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? v : -1;
}

bool IsValidRangeEdit(const QString& text)
{
    return RangeEditValue(text) >= 0;
}

QString MarketName(const QString& placeCode)
{
    return placeCode == QLatin1String("1") ? QString::fromUtf8("과일") : QString::fromUtf8("야채");
}

QString PrintWindowTitle(const QString& placeCode)
{
    return QString::fromUtf8("판매원표출력(%1)").arg(MarketName(placeCode));
}

QString ConfirmAssignText(qint64 s, bool split)
{
    QString text = s > 0 ? QString::fromUtf8("번호가 부여됩니다!") + CR + QString::fromUtf8("전 원장부여와 겹쳐질 수 있습니다")
                         : QString::fromUtf8("시작번호가 자동 부여됩니다!");
    if (split)
        text += CR + CR + QString::fromUtf8("또한, 원장번호부여시 기록사/경매사를 구분하여 처리합니다.");
    return text + CR + CR + QString::fromUtf8("계속하시겠습니까?");
}

QString AssignedText(int numbers)
{
    return QString::fromUtf8(" %1 건의 원장번호가 부여되었습니다.").arg(numbers);
}

QString JobRefusedText(const QString& jobName)
{
    return jobName + QString::fromUtf8("은 원장번호를 부여할수 없습니다!");
}

QString PreviousDayUnnumberedText()
{
    return JoinStrings({QString::fromUtf8("이전 영업일자의 판매자료 중"),
                        QString::fromUtf8("원장번호부여가 완료되지 않은 자료가 존재합니다."), QString(),
                        QString::fromUtf8("이전 영업일자의 판매원표를 확인 하십시오.")},
                       QStringLiteral("\r\n"));
}

QString LedgerRangeRefusedText(qint64 beyond, qint64 base, qint64 last, const QString& placeCode)
{
    return QString::fromUtf8("부여할 원장번호 %1 은(는) %2 매장의 번호(%3 ~ %4)가 아닙니다.")
               .arg(LedgerText(beyond), MarketName(placeCode), LedgerText(base), LedgerText(last))
        + CR + QString::fromUtf8("시작원장번호를 확인 하십시오.");
}

QString ProcessFailureText(const QString& error)
{
    return vln::failureText(QString::fromUtf8("처리 중 장애가 발생하였습니다."), error, CR);
}

TCallParams RecorderCheckBlock(quint16 placeNo, const QString& placeCode, const QString& workDate)
{
    TCallParams p;
    p.set(TCallParams::PlaceCd, QByteArray::number(placeNo).rightJustified(2, '0'));
    p.set(TCallParams::PlaceName, vln::toCp949(MarketName(placeCode)));
    p.set(TCallParams::CallerId, QByteArrayLiteral("EIPHA"));
    p.set(TCallParams::WorkDate, vln::toCp949(workDate));
    return p;
}
