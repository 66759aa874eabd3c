/*
 * Binds one shared object at run time through dlopen. The constructor fixes the status once,
 * symbol looks names up through the handle, and unload or the destructor closes the handle.
 */
#include "platform/DynLib.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace vln {

DynLib::DynLib(const QString& absolutePath) : m_path(absolutePath)
{
    QFileInfo fi(absolutePath);
    if (!fi.isAbsolute()) {
        m_status = Status::LoadFailed;
        m_error = QStringLiteral("not an absolute path");
        return;
    }
    if (!fi.exists() || !fi.isFile()) {
        m_status = Status::FileMissing;
        return;
    }
    // Clears any earlier loader error, so the text read after a failed dlopen belongs to this
    // load.
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here rather than at first call; RTLD_LOCAL keeps the
    // library's symbols out of later lookups by other objects.
    m_handle = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* e = dlerror();
        m_error = e ? QString::fromLocal8Bit(e) : QString();
        m_status = Status::LoadFailed;
        return;
    }
    m_status = Status::Loaded;
}

DynLib::~DynLib()
{
    unload();
}

void* DynLib::symbol(const char* name) const
{
    if (!m_handle)
        return nullptr;
    return dlsym(m_handle, name);
}

void DynLib::unload()
{
    if (m_handle) {
        dlclose(m_handle);
        // Nulling the handle makes a second unload, or the destructor after an explicit unload, a
        // no-op.
        m_handle = nullptr;
    }
}

} // namespace vln
