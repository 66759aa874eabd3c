// Loads the built QELUtils.so with dlopen and resolves its 43 exports.
#pragma once
#include "utility_lib/QELUtils.h"
#include "utility_lib/tests/QelExportList.h"

#include <algorithm>
#include <string>
#include <string_view>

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
