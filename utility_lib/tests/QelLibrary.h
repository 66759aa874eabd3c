// Loads the built QELUtils.so with dlopen and resolves its 43 exports.
#pragma once
#include "utility_lib/QELUtils.h"

#include <algorithm>
#include <string>
#include <string_view>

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

struct QelApi {
#define QEL_FIELD(name) decltype(&::name) name = nullptr;
    QEL_EXPORT_LIST(QEL_FIELD)
#undef QEL_FIELD
};

class QelLibrary {
public:
    // Loads <VLN_BIN_DIR>/QELUtils.so (or the path given); fails the test when it
    // cannot be loaded or an export is missing.
    QelLibrary();
    explicit QelLibrary(const std::string& path);
    ~QelLibrary();
    QelLibrary(const QelLibrary&) = delete;
    QelLibrary& operator=(const QelLibrary&) = delete;

    const QelApi* operator->() const { return &api_; }
    bool loaded() const { return handle_ != nullptr; }

    static std::string DefaultPath();
    // True while the file is mapped into the process.
    static bool IsMapped(const std::string& path);

    // Allocating style: the text the export handed out.
    template <typename F, typename... A>
    std::string Alloc(F fn, A... args) const
    {
        char* p = nullptr;
        fn(&p, args...);
        return p ? std::string(p) : std::string("<null>");
    }

private:
    void* handle_ = nullptr;
    QelApi api_;
};

// Code-page-949 bytes of a UTF-8 text (glibc iconv).
std::string K(std::string_view utf8);
// A fresh temporary folder (removed by the caller).
std::string MakeTempDir();

// A caller's buffer of capacity + 1 bytes between guard bytes; the rest of the
// buffer starts filled with 'x' so that zeroing and copying can be told apart.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t capacity) : bytes_(capacity + 1 + 2 * kGuard, '#')
    {
        std::fill(bytes_.begin() + kGuard, bytes_.end() - kGuard, 'x');
        ptr_ = bytes_.data() + kGuard;
    }
    char* data() { return ptr_; }
    char** ref() { return &ptr_; }
    std::string text() const { return std::string(bytes_.data() + kGuard); }
    // The capacity + 1 bytes as they are.
    std::string raw() const { return bytes_.substr(kGuard, bytes_.size() - 2 * kGuard); }
    bool guardsIntact() const
    {
        const std::string guard(kGuard, '#');
        return bytes_.compare(0, kGuard, guard) == 0 && bytes_.compare(bytes_.size() - kGuard, kGuard, guard) == 0;
    }

private:
    static constexpr size_t kGuard = 16;
    std::string bytes_;
    char* ptr_;
};
