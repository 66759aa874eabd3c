// The 43 exports of QELUtils. Each one only reads its arguments, calls the
// routine behind it and delivers the result; nothing escapes as an exception.
#include "utility_lib/QELUtils.h"

#include "common/GpText.h"
#include "utility_lib/Base64.h"
#include "utility_lib/IPHLPAPI.h"
#include "utility_lib/QELBank.h"
#include "utility_lib/QELCiphers.h"
#include "utility_lib/QELDate.h"
#include "utility_lib/QELDelivery.h"
#include "utility_lib/QELLog.h"
#include "utility_lib/QELText.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// extern "C" keeps every export name unmangled and default visibility keeps it in the dynamic
// symbol table, so the names match the header and can be found by dlsym.
#define QEL_EXPORT extern "C" __attribute__((visibility("default")))

using namespace qel;

namespace {

// Allocating style: the result goes to *dest through DeliverAllocated, and any exception in
// compute or delivery leaves *dest pointing at EmptyText().
template <typename F>
void AllocStyle(char** dest, F&& compute) noexcept
{
    // With a null dest nothing is written and compute never runs, so its side effects are skipped
    // too.
    if (!dest)
        return;
    try {
        DeliverAllocated(dest, compute());
    } catch (...) {
        *dest = EmptyText();
    }
}

// Buffer style: a negative len or a missing buffer writes nothing and skips compute; an exception
// still delivers the empty text, which under the buffer rule zeroes the caller's Len + 1 bytes.
template <typename F>
void BufferStyle(char** dest, int32_t len, F&& compute) noexcept
{
    if (len < 0 || !dest || !*dest)
        return;
    try {
        DeliverToBuffer(dest, compute(), len);
    } catch (...) {
        DeliverToBuffer(dest, {}, len);
    }
}

// Length style: the full length of the result, -1 for a failure (Dest then
// holds the empty text when it can).
template <typename F>
int32_t LengthStyle(char* dest, int32_t maxLen, F&& compute) noexcept
{
    // Both checks come before compute, so a null dest or a negative maxLen gives -1 without
    // writing a byte.
    if (!dest || maxLen < 0)
        return -1;
    try {
        // A nullopt result, for example a refused key or IV, or a false from DeliverLength goes to
        // the failure path. On success the full length is returned even when it exceeds maxLen: a
        // 40-byte result with maxLen 16 gives 40.
        const std::optional<std::string> r = compute();
        if (r && DeliverLength(dest, maxLen, *r))
            return LengthOf(*r);
    } catch (...) {
    }
    // maxLen >= 0 was checked, so under the MaxLen-plus-zero rule the buffer holds at least this
    // one byte.
    dest[0] = 0;
    return -1;
}

// The noexcept wrapper is what keeps every export from letting an exception cross the C boundary;
// the caller picks the value that stands for a failure.
template <typename T, typename F>
T Guarded(T failure, F&& compute) noexcept
{
    try {
        return compute();
    } catch (...) {
        return failure;
    }
}

// Delphi open array: high is the last index, so high 2 gives three items and high -1 gives none. A
// null items pointer gives an empty vector whatever high says, and a null element becomes the
// empty text.
std::vector<std::string_view> OpenArray(const char* const* items, int32_t high)
{
    std::vector<std::string_view> v;
    if (!items)
        return v;
    for (int32_t i = 0; i <= high; ++i)
        v.push_back(TextArg(items[i]));
    return v;
}

// The whole text and a zero byte into an unbounded buffer.
int32_t CopyWhole(char* dest, const std::string& r)
{
    // Copies size() + 1 bytes so the zero terminator comes along; Dest has no bound, so the caller
    // must size it for the whole result.
    std::memcpy(dest, r.c_str(), r.size() + 1);
    return LengthOf(r);
}

// Wraps a plain result so that lookups returning a text directly fit LengthStyle's optional
// result.
std::optional<std::string> Some(std::string s) { return std::optional<std::string>(std::move(s)); }

} // namespace

// ---- ID codec --------------------------------------------------------------

QEL_EXPORT int32_t GetDecodeID_VBA(const char* Src, char* Dest)
{
    if (!Dest)
        return -1;
    return Guarded<int32_t>(-1, [&] { return CopyWhole(Dest, DecodeID(TextArg(Src))); });
}

QEL_EXPORT int32_t GetEncodeID_VBA(const char* Src, char* Dest)
{
    if (!Dest)
        return -1;
    // On an exception Dest gets the empty text, so the caller never reads a half-written buffer as
    // a result.
    const int32_t n = Guarded<int32_t>(-1, [&] { return CopyWhole(Dest, EncodeID(TextArg(Src))); });
    if (n < 0)
        Dest[0] = 0;
    return n;
}

// ---- log ---------------------------------------------------------------------

QEL_EXPORT void QELWriteLog(const char* Dir, const char* FileName, const char* Msg)
{
    // The Guarded result is dropped; it only swallows any exception from WriteLog in this void
    // export.
    Guarded<bool>(false, [&] {
        WriteLog(TextArg(Dir), TextArg(FileName), TextArg(Msg));
        return true;
    });
}

// ---- checks and numbers -------------------------------------------------------

QEL_EXPORT unsigned char IsValidEmail(const char* S)
{
    // The answer is 1 or 0 as an unsigned char, not a C++ bool, so the C ABI stays fixed.
    return Guarded<unsigned char>(0, [&] { return qel::IsValidEmail(TextArg(S)) ? 1 : 0; });
}

QEL_EXPORT unsigned char IsCellular(const char* S)
{
    return Guarded<unsigned char>(0, [&] { return qel::IsCellular(TextArg(S)) ? 1 : 0; });
}

QEL_EXPORT unsigned char IsDDD(const char* S)
{
    return Guarded<unsigned char>(0, [&] { return qel::IsDDD(TextArg(S)) ? 1 : 0; });
}

QEL_EXPORT const char* GetNumeric(const char* S)
{
    // StoreNumericDigits gives the library-wide numeric buffer; an exception gives EmptyText()
    // instead of that address.
    return Guarded<const char*>(EmptyText(), [&] { return StoreNumericDigits(TextArg(S)); });
}

// No guard is used here, and since the empty text counts as all alphanumeric, a null S gives '1'.
QEL_EXPORT char QEL_IsAlphaNumeric(const char* S) { return IsAlphaNumericText(TextArg(S)) ? '1' : '0'; }

QEL_EXPORT char QEL_CheckValidDate(const char* S)
{
    return Guarded<char>('0', [&] { return IsValidDateDigits(TextArg(S)) ? '1' : '0'; });
}

QEL_EXPORT void QEL_CvtStrToDate(double** PDate, const char* S)
{
    // Both pointer levels must be non-null. **PDate is written only when TextToDate yields a
    // value, so a text that is not a date keeps the caller's value.
    if (!PDate || !*PDate)
        return;
    Guarded<bool>(false, [&] {
        if (const std::optional<double> d = TextToDate(TextArg(S)))
            **PDate = *d;
        return true;
    });
}

// ---- network -------------------------------------------------------------------

QEL_EXPORT int32_t QEL_GetIP4_Hostname(char* IPDest, char* HostDest, int32_t IPMax, int32_t HostMax)
{
    return Guarded<int32_t>(0, [&] {
        std::string name, ip;
        HostNameAndFirstIPv4(name, ip);
        // A null buffer or a non-positive maximum gives a cap of 0, so nothing is copied into it;
        // otherwise each buffer needs Max + 1 bytes for the zero byte.
        const int32_t ipCap = IPDest && IPMax > 0 ? IPMax : 0;
        const int32_t hostCap = HostDest && HostMax > 0 ? HostMax : 0;
        const int32_t ipN = std::min(LengthOf(ip), ipCap);
        const int32_t hostN = std::min(LengthOf(name), hostCap);
        if (hostN > 0) {
            std::memcpy(HostDest, name.data(), static_cast<size_t>(hostN));
            HostDest[hostN] = 0;
        }
        if (ipN > 0) {
            std::memcpy(IPDest, ip.data(), static_cast<size_t>(ipN));
            IPDest[ipN] = 0;
        } else if (ip.empty() && IPDest && IPMax >= 0) {
            // An empty address still clears IPDest, even with IPMax 0; a non-empty address with a
            // cap of 0 leaves IPDest untouched.
            IPDest[0] = 0; // the host name has no address
        }
        // Both counts are packed into one value: a 9-byte host name and an 11-byte address give 9
        // + 11 * 1000 = 11009. Any exception gives 0.
        return hostN + 1000 * ipN;
    });
}

QEL_EXPORT int32_t QEL_GetLocalIP4(char* Dest, int32_t MaxLen)
{
    if (!Dest || MaxLen <= 0)
        return 0;
    return Guarded<int32_t>(0, [&] {
        const std::string t = LastLocalIPv4();
        const int32_t n = std::min(LengthOf(t), MaxLen);
        std::memcpy(Dest, t.data(), static_cast<size_t>(n));
        Dest[n] = 0;
        return n;
    });
}

QEL_EXPORT int32_t QEL_CheckIP4Addr(const char* S)
{
    return Guarded<int32_t>(0, [&] { return CheckIP4Addr(TextArg(S)) ? 1 : 0; });
}

QEL_EXPORT int32_t QEL_GetMyIP(char** Dest, const char* IPHint, int32_t Len)
{
    // Buffers are checked only for Len >= 0. The return value is the full text length, not the
    // bytes copied: a 13-byte address with Len 8 returns 13.
    if (Len >= 0 && (!Dest || !*Dest))
        return -1;
    return Guarded<int32_t>(-1, [&] {
        const std::string t = GetMyIPByPrefix(TextArg(IPHint));
        DeliverToBuffer(Dest, t, Len);
        return LengthOf(t);
    });
}

QEL_EXPORT int32_t QEL_GetMACByIP(char** Dest, const char* IP, int32_t Len)
{
    if (Len >= 0 && (!Dest || !*Dest))
        return -1;
    return Guarded<int32_t>(-1, [&] {
        const std::string m = GetMACByIPv4(TextArg(IP));
        DeliverToBuffer(Dest, m, Len);
        return LengthOf(m);
    });
}

// ---- text ciphers ------------------------------------------------------------------

namespace {

// Cipher and direction are fixed at compile time, one instance per export; through LengthStyle, a
// refused key or IV turns into -1 and an empty Dest.
template <TTextCipher Cipher, bool Encrypt>
int32_t TextCipherExport(const char* Key, const char* IV, const char* Data, char* Dest, int32_t MaxLen)
{
    return LengthStyle(Dest, MaxLen, [&] {
        return Encrypt ? CipherText(Cipher, TextArg(Key), TextArg(IV), TextArg(Data))
                       : PlainText(Cipher, TextArg(Key), TextArg(IV), TextArg(Data));
    });
}

} // namespace

// Stamps out one C export per cipher and direction, each forwarding its five arguments to the
// matching template instance.
#define QEL_TEXT_CIPHER(name, cipher, encrypt)                                                            \
    QEL_EXPORT int32_t name(const char* Key, const char* IV, const char* Data, char* Dest, int32_t MaxLen) \
    {                                                                                                      \
        return TextCipherExport<cipher, encrypt>(Key, IV, Data, Dest, MaxLen);                             \
    }

QEL_TEXT_CIPHER(QEL_GetTwofishPlainData, TTextCipher::Twofish, false)
QEL_TEXT_CIPHER(QEL_GetTwofishCipherData, TTextCipher::Twofish, true)
QEL_TEXT_CIPHER(QEL_GetRijndaelPlainData, TTextCipher::Rijndael, false)
QEL_TEXT_CIPHER(QEL_GetRijndaelCipherData, TTextCipher::Rijndael, true)
QEL_TEXT_CIPHER(QEL_Get3DESCipherData, TTextCipher::TripleDES, true)
QEL_TEXT_CIPHER(QEL_Get3DESPlainData, TTextCipher::TripleDES, false)

// ---- bank codes ----------------------------------------------------------------------

QEL_EXPORT int32_t QEL_GetBankName(const char* Code, char* Dest, int32_t MaxLen)
{
    // BankName always yields a text, so -1 comes only from the buffer checks or an exception.
    return LengthStyle(Dest, MaxLen, [&] { return Some(BankName(TextArg(Code))); });
}

QEL_EXPORT int32_t QEL_GetIndexOfBankCode(const char* Code)
{
    // An exception gives -1; otherwise the value is whatever IndexOfBankCode returns.
    return Guarded<int32_t>(-1, [&] { return IndexOfBankCode(TextArg(Code)); });
}

QEL_EXPORT int32_t QEL_GetBankCodeData(int32_t Mode, char* Dest, int32_t MaxLen)
{
    return LengthStyle(Dest, MaxLen, [&] {
        // Only the low byte of Mode counts: 0x12B & 0xFF = 0x2B, which is '+'. The mode is passed
        // as a one-byte view with no zero byte.
        const char mode = static_cast<char>(Mode & 0xFF);
        return Some(LookupBankCode(std::string_view(&mode, 1)));
    });
}

// ---- replace and formatting (allocating style) ----------------------------------------

QEL_EXPORT void QEL_GetStrReplace(char** Dest, const char* S, const char* OldPat, const char* NewPat)
{
    AllocStyle(Dest, [&] { return ReplaceText(TextArg(S), TextArg(OldPat), TextArg(NewPat)); });
}

QEL_EXPORT void QEL_GetStrReplaces(char** Dest, const char* S, const char* const* OldPats, int32_t OldPatsHigh,
                                   const char* const* NewPats, int32_t NewPatsHigh)
{
    AllocStyle(Dest, [&] {
        // Both open arrays are built inside the lambda, so an exception while reading them also
        // ends in the empty text.
        return ReplaceTexts(TextArg(S), OpenArray(OldPats, OldPatsHigh), OpenArray(NewPats, NewPatsHigh));
    });
}

QEL_EXPORT void QEL_GetDigit(char** Dest, const char* S)
{
    AllocStyle(Dest, [&] { return DigitsOnly(TextArg(S)); });
}

QEL_EXPORT void QEL_GetPrintableHangeulData(char** Dest, const char* S, int32_t Index)
{
    AllocStyle(Dest, [&] { return PrintableHangeul(TextArg(S), Index); });
}

QEL_EXPORT void QEL_FmtStrDate(char** Dest, const char* S)
{
    AllocStyle(Dest, [&] { return FormatDateDigits(TextArg(S)); });
}

QEL_EXPORT void QEL_s_FmtHanDate(char** Dest, const char* S)
{
    AllocStyle(Dest, [&] { return FormatHanDateDigits(TextArg(S)); });
}

QEL_EXPORT void QEL_d_FmtHanDate(char** Dest, double D)
{
    AllocStyle(Dest, [&] { return FormatHanDate(D); });
}

QEL_EXPORT void QEL_FmtSaupJaNo(char** Dest, const char* S, int32_t Mask)
{
    AllocStyle(Dest, [&] { return FormatSaupjaNo(TextArg(S), Mask); });
}

QEL_EXPORT void QEL_FmtZipCode(char** Dest, const char* S)
{
    AllocStyle(Dest, [&] { return FormatZipCode(TextArg(S)); });
}

// ---- buffer style ------------------------------------------------------------------------

QEL_EXPORT void QEL_FmtPhoneNumber(char** Dest, const char* S, int32_t Len)
{
    BufferStyle(Dest, Len, [&] { return FormatPhoneNumber(TextArg(S)); });
}

QEL_EXPORT void QEL_FmtZipCodeEx(char** Dest, const char* S, int32_t Len)
{
    BufferStyle(Dest, Len, [&] { return FormatZipCode(TextArg(S)); });
}

QEL_EXPORT void QEL_FmtSaupJaNoEx(char** Dest, const char* S, int32_t Mask, int32_t Len)
{
    BufferStyle(Dest, Len, [&] { return FormatSaupjaNo(TextArg(S), Mask); });
}

QEL_EXPORT void QEL_d_FmtHanDateEx(char** Dest, double D, int32_t Len)
{
    BufferStyle(Dest, Len, [&] { return FormatHanDate(D); });
}

QEL_EXPORT void QEL_s_FmtHanDateEx(char** Dest, const char* S, int32_t Len)
{
    BufferStyle(Dest, Len, [&] { return FormatHanDateDigits(TextArg(S)); });
}

QEL_EXPORT void QEL_FmtStrDateEx(char** Dest, const char* S, int32_t Len)
{
    BufferStyle(Dest, Len, [&] { return FormatDateDigits(TextArg(S)); });
}

QEL_EXPORT void QEL_GetStrReplaceEx(char** Dest, const char* S, const char* OldPat, const char* NewPat, int32_t Len)
{
    BufferStyle(Dest, Len, [&] { return ReplaceText(TextArg(S), TextArg(OldPat), TextArg(NewPat)); });
}

QEL_EXPORT void QEL_GetStrReplacesEx(char** Dest, const char* S, const char* const* OldPats, int32_t OldPatsHigh,
                                     const char* const* NewPats, int32_t NewPatsHigh, int32_t Len)
{
    BufferStyle(Dest, Len, [&] {
        return ReplaceTexts(TextArg(S), OpenArray(OldPats, OldPatsHigh), OpenArray(NewPats, NewPatsHigh));
    });
}

QEL_EXPORT void QEL_GetDigitEx(char** Dest, const char* S, int32_t Len)
{
    BufferStyle(Dest, Len, [&] { return DigitsOnly(TextArg(S)); });
}

QEL_EXPORT void QEL_GetPrintableHangeulDataEx(char** Dest, const char* S, int32_t Index)
{
    // Index serves both as the buffer length and as the cut, so a result of at most Index bytes
    // fits the Index + 1 buffer.
    BufferStyle(Dest, Index, [&] { return PrintableHangeul(TextArg(S), Index); });
}
