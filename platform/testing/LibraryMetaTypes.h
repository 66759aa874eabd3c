// Test support: the meta types that Qt keeps registered by a description that
// lies in a library loaded with dlopen.
//
// Qt's registry of custom meta types keeps the address of the description
// (QtPrivate::QMetaTypeInterface) that registered a type first. Such a
// description is a template's static object, made in every shared object that
// uses the type: when the library's code is the first in the process to
// register a type (a QVariant of a QFlags value, a Q_ENUM, a type declared
// with Q_DECLARE_METATYPE), Qt keeps the library's copy, and once the library
// is closed the registry points into memory that is gone: the next
// registration of that name (the library's next load) reads it.
//
// Call it after the entry has returned, while the library is still loaded
// (the names are read from the library's memory).
#pragma once
#include <QMetaType>
#include <QStringList>

#include <dlfcn.h>
#include <link.h>

#include <utility>
#include <vector>

namespace vln::testing {

// The names of the registered meta types whose description lies in the
// loaded object that holds `address` (an entry of the library).
inline QStringList metaTypesKeptFrom(const void* address)
{
    struct Object {
        quintptr address;
        std::vector<std::pair<quintptr, quintptr>> segments;  // [begin, end)
    } object{quintptr(address), {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* o = static_cast<Object*>(data);
            std::vector<std::pair<quintptr, quintptr>> segments;
            bool holds = false;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD)
                    continue;
                const quintptr begin = info->dlpi_addr + ph.p_vaddr;
                segments.emplace_back(begin, begin + ph.p_memsz);
                holds = holds || (o->address >= begin && o->address < begin + ph.p_memsz);
            }
            if (!holds)
                return 0;
            o->segments = std::move(segments);
            return 1;
        },
        &object);
    if (object.segments.empty())
        return {QStringLiteral("<no loaded object holds the address>")};

    QStringList names;
    // Ids are given in order from User + 1; a few unused ones (a type
    // unregistered again) may lie between them.
    for (int id = QMetaType::User + 1, unused = 0; unused < 64; ++id) {
        if (!QMetaType::isRegistered(id)) {  // QMetaType(id) would warn
            ++unused;
            continue;
        }
        unused = 0;
        const QtPrivate::QMetaTypeInterface* iface = QMetaType(id).iface();
        for (const auto& [begin, end] : object.segments)
            if (quintptr(iface) >= begin && quintptr(iface) < end)
                names << QString::fromLatin1(iface->name);
    }
    return names;
}

} // namespace vln::testing
