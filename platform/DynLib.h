// Run-time binding of a shared object by absolute path (never a search path).
// The library is closed again when the object goes out of scope.
#pragma once
#include <QString>

namespace vln {

class DynLib {
public:
    enum class Status { Loaded, FileMissing, LoadFailed };

    explicit DynLib(const QString& absolutePath);
    ~DynLib();
    DynLib(const DynLib&) = delete;
    DynLib& operator=(const DynLib&) = delete;

    Status status() const { return m_status; }
    bool loaded() const { return m_status == Status::Loaded; }
    // The loader's reason for a failed load.
    const QString& error() const { return m_error; }
    const QString& path() const { return m_path; }

    // nullptr when the library does not export the name.
    void* symbol(const char* name) const;
    template <typename Fn>
    Fn entry(const char* name) const { return reinterpret_cast<Fn>(symbol(name)); }

    void unload();

private:
    QString m_path;
    void* m_handle = nullptr;
    Status m_status = Status::LoadFailed;
    QString m_error;
};

} // namespace vln
