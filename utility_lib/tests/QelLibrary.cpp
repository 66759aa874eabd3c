/*
 * Loads the QELUtils shared object with dlopen and resolves every listed export into the api_
 * table, reporting failures as gtest failures rather than exceptions. K converts UTF-8 test text
 * to CP949 bytes through iconv, and MakeTempDir creates a fresh directory under /tmp.
 */
#include "utility_lib/tests/QelLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <stdexcept>

std::string QelLibrary::DefaultPath()
{
    const char* dir = std::getenv("VLN_BIN_DIR");
    return std::string(dir ? dir : ".") + "/QELUtils.so";
}

bool QelLibrary::IsMapped(const std::string& path)
{
    // RTLD_NOLOAD only looks for an existing mapping without loading one; the dlclose drops the
    // reference that the successful lookup added.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return false;
    dlclose(h);
    return true;
}

QelLibrary::QelLibrary() : QelLibrary(DefaultPath()) {}

QelLibrary::QelLibrary(const std::string& path)
{
    // RTLD_NOW makes unresolved symbols fail here at load time instead of at the first call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        ADD_FAILURE() << "dlopen " << path << ": " << dlerror();
        return;
    }
// A missing export is recorded and resolution goes on, so a single run lists every absent name.
#define QEL_RESOLVE(name)                                                                   \
    api_.name = reinterpret_cast<decltype(api_.name)>(dlsym(handle_, #name));             \
    if (!api_.name)                                                                          \
        ADD_FAILURE() << "missing export " #name;
    QEL_EXPORT_LIST(QEL_RESOLVE)
#undef QEL_RESOLVE
}

QelLibrary::~QelLibrary()
{
    if (handle_)
        dlclose(handle_);
}

std::string K(std::string_view utf8)
{
    iconv_t cd = iconv_open("CP949", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no CP949 converter");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* o = out.data();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // The output is trimmed to the bytes iconv wrote.
    out.resize(out.size() - outLeft);
    return out;
}

std::string MakeTempDir()
{
    char tmpl[] = "/tmp/qelutils_test_XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (!d)
        throw std::runtime_error("mkdtemp failed");
    return d;
}
