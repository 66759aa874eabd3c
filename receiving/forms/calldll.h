// Run-time binding of the dialog libraries that the registration form opens:
// the auction order (VLN550), the sales-voucher printing (VLN501) and the producer
// register (VLN008). Each call loads the library from the program's folder, calls
// its entry and releases it again; nothing of a library stays between calls.
#pragma once
#include <QString>
#include <cstdint>

// Entry points as caller and libraries share them. Texts are zero-terminated
// code-page-949 bytes that the caller owns for the duration of the call; the
// entries return when their modal window has closed and let no exception out.
extern "C" {
// CHANGE_ORDER(market number, place digit, two-digit sector, auction date "YYYYMMDD")
typedef void (*TChangeOrderEntry)(std::uint16_t placeNo, const char* placeCode,
                                  const char* sectorCode, const char* workDate);
// MK_REPORT(market number, place digit)
typedef void (*TMkReportEntry)(std::uint16_t placeNo, const char* placeCode);
// vbVLN008(shipper code, shipper name): a text that the library owns until its
// next call or its unloading.
typedef const char* (*TVLN008Entry)(const char* shipCd, const char* shipNm);
}

// Library files beside the program.
inline constexpr const char* VLN550_FILE = "VLN550.so";
inline constexpr const char* VLN501_FILE = "VLN501.so";
inline constexpr const char* VLN008_FILE = "VLN008.so";

// Path of a dialog library: the program's folder as the platform gives it (with
// its trailing separator), then a separator and the file name.
QString DialogLibraryPath(const char* fileName);

// A missing file shows "해당 파일이 존재하지 않습니다", a library that cannot be
// loaded "DLL 파일 호출 오류입니다" (each with CR CR, "파일명 : " and the path);
// a missing entry does nothing.
void CallChangeOrder(std::uint16_t placeNo, const QString& placeCode, const QString& sector,
                     const QString& workDate);
void CallMkReport(std::uint16_t placeNo, const QString& placeCode);
// Result: the library's answer, copied before the library is released (empty
// when the library or its entry is missing).
void CallVLN008(const QString& shipCd, const QString& shipNm, QString& result);
