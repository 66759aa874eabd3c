// The printing window's rules that need no widget: input normalisation, the
// texts of its boxes and the parameter block of the recorder check.
#pragma once
#include "common/uTypes.h"

#include <QString>

// Leaving a ledger-number edit: trimmed; a text shorter than 12 characters
// becomes the place digit followed by the text padded to 11 digits.
QString NormaliseLedgerEdit(const QString& text, const QString& placeCode);
// Leaving a sheet-number edit: exactly 4 characters (trimmed) become the work
// date "YYYYMMDD" followed by them; anything else stays as typed.
QString NormaliseSheetEdit(const QString& text, const QString& workDate);
// A range edit's value: 0 for an empty text, -1 for a text that is no number.
qint64 RangeEditValue(const QString& text);
// Empty or a number not below 0.
bool IsValidRangeEdit(const QString& text);

// "판매원표출력(과일)" for place digit "1", "판매원표출력(야채)" otherwise.
QString PrintWindowTitle(const QString& placeCode);
// Market name of the place digit: "과일" for "1", "야채" otherwise.
QString MarketName(const QString& placeCode);

// Confirmation of an assignment with start number s (typed: s > 0).
QString ConfirmAssignText(qint64 s, bool split);
// " %d 건의 원장번호가 부여되었습니다."
QString AssignedText(int numbers);
// "<job>은 원장번호를 부여할수 없습니다!"
QString JobRefusedText(const QString& jobName);
// The previous business day is not numbered completely.
QString PreviousDayUnnumberedText();
// Refusal of an assignment whose number `beyond` lies outside the market's
// numbers (`base` to `last`): CR between the two lines.
QString LedgerRangeRefusedText(qint64 beyond, qint64 base, qint64 last, const QString& placeCode);
// A failed assignment or report query: "처리 중 장애가 발생하였습니다." CR,
// 50 '-', CR, the error.
QString ProcessFailureText(const QString& error);

// The block handed to the missing-record library: "%.2d" of the market, its
// name, "EIPHA" and the work date; everything else zero.
TCallParams RecorderCheckBlock(quint16 placeNo, const QString& placeCode, const QString& workDate);
