/* QELUtils: formatting, check, bank-code, address, cipher, ID-codec and log
 * functions for other programs. Texts are zero-terminated code-page-949 bytes;
 * a null pointer counts as the empty text.
 *
 * Result styles:
 *  - allocating (char** Dest, no Len): *Dest receives a text that the library
 *    keeps until it is unloaded (the caller never frees it);
 *  - buffer (char** Dest ... int32_t Len): *Dest points to the caller's buffer
 *    of Len + 1 bytes; Len + 1 bytes are zeroed, then min(Len, length) copied;
 *  - length (char* Dest, int32_t MaxLen): at most MaxLen bytes and a zero byte
 *    are written; the result is a length (see each function), -1 for a failure
 *    (null buffer, negative MaxLen, refused key or IV).
 * No function lets an error escape: failures give the values documented here.
 * The number after each name is its ordinal. */
#ifndef QELUTILS_H
#define QELUTILS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 1, 2: ID codec. Dest must hold the whole result and a zero byte; the result is
 * its length (-1: Dest null). Decoding expands to at most 65536 bytes; a code
 * that does not decode (or expands further) gives "" and 0. */
int32_t GetDecodeID_VBA(const char* Src, char* Dest);
int32_t GetEncodeID_VBA(const char* Src, char* Dest);
/* 3: one time-stamped line; FileName relative to Dir, no path separators. */
void QELWriteLog(const char* Dir, const char* FileName, const char* Msg);
/* 4-6: truth values 1/0. */
unsigned char IsValidEmail(const char* S);
unsigned char IsCellular(const char* S);
unsigned char IsDDD(const char* S);
/* 7: the digits of S in the library-wide numeric result, always at the same
 * address (valid until the unloading of the library; a later call changes the
 * text). A result of 16 MiB digits or more gives "" there. */
const char* GetNumeric(const char* S);
/* 8: host name into HostDest, its first IPv4 address into IPDest; result host
 * bytes + 1000 * address bytes copied. */
int32_t QEL_GetIP4_Hostname(char* IPDest, char* HostDest, int32_t IPMax, int32_t HostMax);
/* 9: the host name's last IPv4 address ("127.0.0.1" when none); bytes copied. */
int32_t QEL_GetLocalIP4(char* Dest, int32_t MaxLen);
/* 10: 1 when S is a dotted IPv4 address or "localhost". */
int32_t QEL_CheckIP4Addr(const char* S);
/* 11-16: text ciphers (CBC, Base64 cipher text); result: full length of the
 * result text, -1 when the key size or the IV is refused. Empty Key/IV: the
 * configured texts. */
int32_t QEL_GetTwofishPlainData(const char* Key, const char* IV, const char* Data, char* Dest, int32_t MaxLen);
int32_t QEL_GetTwofishCipherData(const char* Key, const char* IV, const char* Data, char* Dest, int32_t MaxLen);
int32_t QEL_GetRijndaelPlainData(const char* Key, const char* IV, const char* Data, char* Dest, int32_t MaxLen);
int32_t QEL_GetRijndaelCipherData(const char* Key, const char* IV, const char* Data, char* Dest, int32_t MaxLen);
int32_t QEL_Get3DESCipherData(const char* Key, const char* IV, const char* Data, char* Dest, int32_t MaxLen);
int32_t QEL_Get3DESPlainData(const char* Key, const char* IV, const char* Data, char* Dest, int32_t MaxLen);
/* 17-19: bank codes. Mode: '+' long forms, '-' short forms (low byte counts). */
int32_t QEL_GetBankName(const char* Code, char* Dest, int32_t MaxLen);
int32_t QEL_GetIndexOfBankCode(const char* Code);
int32_t QEL_GetBankCodeData(int32_t Mode, char* Dest, int32_t MaxLen);
/* 20, 21: case-insensitive replace (allocating). Open arrays: first element and
 * the index of the last one (element count - 1). */
void QEL_GetStrReplace(char** Dest, const char* S, const char* OldPat, const char* NewPat);
void QEL_GetStrReplaces(char** Dest, const char* S, const char* const* OldPats, int32_t OldPatsHigh,
                        const char* const* NewPats, int32_t NewPatsHigh);
/* 22: '1' when every byte is a letter or digit, else '0'. */
char QEL_IsAlphaNumeric(const char* S);
/* 23-30: formatting (allocating; 25 buffer style). */
void QEL_GetDigit(char** Dest, const char* S);
void QEL_GetPrintableHangeulData(char** Dest, const char* S, int32_t Index);
void QEL_FmtPhoneNumber(char** Dest, const char* S, int32_t Len);
void QEL_FmtStrDate(char** Dest, const char* S);
void QEL_s_FmtHanDate(char** Dest, const char* S);
void QEL_d_FmtHanDate(char** Dest, double D);
void QEL_FmtSaupJaNo(char** Dest, const char* S, int32_t Mask);
void QEL_FmtZipCode(char** Dest, const char* S);
/* 31: '1' when the digits of S are a valid YYYYMMDD date, else '0'. */
char QEL_CheckValidDate(const char* S);
/* 32: **PDate = the date value of S; left untouched when S is not a date. */
void QEL_CvtStrToDate(double** PDate, const char* S);
/* 33, 34: buffer style; result: full length of the text (-1: buffer missing). */
int32_t QEL_GetMyIP(char** Dest, const char* IPHint, int32_t Len);
int32_t QEL_GetMACByIP(char** Dest, const char* IP, int32_t Len);
/* 35-43: buffer-style forms of the formatting functions. */
void QEL_FmtZipCodeEx(char** Dest, const char* S, int32_t Len);
void QEL_FmtSaupJaNoEx(char** Dest, const char* S, int32_t Mask, int32_t Len);
void QEL_d_FmtHanDateEx(char** Dest, double D, int32_t Len);
void QEL_s_FmtHanDateEx(char** Dest, const char* S, int32_t Len);
void QEL_FmtStrDateEx(char** Dest, const char* S, int32_t Len);
void QEL_GetStrReplaceEx(char** Dest, const char* S, const char* OldPat, const char* NewPat, int32_t Len);
void QEL_GetStrReplacesEx(char** Dest, const char* S, const char* const* OldPats, int32_t OldPatsHigh,
                          const char* const* NewPats, int32_t NewPatsHigh, int32_t Len);
void QEL_GetDigitEx(char** Dest, const char* S, int32_t Len);
void QEL_GetPrintableHangeulDataEx(char** Dest, const char* S, int32_t Index);

#ifdef __cplusplus
}
#endif

#endif
