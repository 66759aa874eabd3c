/* The 43 exports of QELUtils, in ordinal order, as an X-macro (C and C++). */
#ifndef QEL_EXPORT_LIST_H
#define QEL_EXPORT_LIST_H

/* The names are in the header's ordinal order; each X(name) is expanded once, so a user macro can
   act on every export, as QelLibrary does to resolve them. */
#define QEL_EXPORT_LIST(X)                                                                                  \
    X(GetDecodeID_VBA) X(GetEncodeID_VBA) X(QELWriteLog) X(IsValidEmail) X(IsCellular) X(IsDDD)           \
    X(GetNumeric) X(QEL_GetIP4_Hostname) X(QEL_GetLocalIP4) X(QEL_CheckIP4Addr)                          \
    X(QEL_GetTwofishPlainData) X(QEL_GetTwofishCipherData) X(QEL_GetRijndaelPlainData)                   \
    X(QEL_GetRijndaelCipherData) X(QEL_Get3DESCipherData) X(QEL_Get3DESPlainData) X(QEL_GetBankName)     \
    X(QEL_GetIndexOfBankCode) X(QEL_GetBankCodeData) X(QEL_GetStrReplace) X(QEL_GetStrReplaces)          \
    X(QEL_IsAlphaNumeric) X(QEL_GetDigit) X(QEL_GetPrintableHangeulData) X(QEL_FmtPhoneNumber)           \
    X(QEL_FmtStrDate) X(QEL_s_FmtHanDate) X(QEL_d_FmtHanDate) X(QEL_FmtSaupJaNo) X(QEL_FmtZipCode)       \
    X(QEL_CheckValidDate) X(QEL_CvtStrToDate) X(QEL_GetMyIP) X(QEL_GetMACByIP) X(QEL_FmtZipCodeEx)       \
    X(QEL_FmtSaupJaNoEx) X(QEL_d_FmtHanDateEx) X(QEL_s_FmtHanDateEx) X(QEL_FmtStrDateEx)                 \
    X(QEL_GetStrReplaceEx) X(QEL_GetStrReplacesEx) X(QEL_GetDigitEx) X(QEL_GetPrintableHangeulDataEx)

#endif
