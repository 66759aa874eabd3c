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
#pragma once
#include <QMetaType>
#include <QString>

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <utility>
#include <vector>

namespace vln::testing {

namespace detail {

using Segments = std::vector<std::pair<quintptr, quintptr>>;  // [begin, end)

inline bool within(const Segments& segments, const void* p)
{
    for (const auto& [begin, end] : segments)
        if (quintptr(p) >= begin && quintptr(p) < end)
            return true;
    return false;
}

// The loaded segments of every object in the process (allObjects), or of the
// one that holds address.
inline Segments loadedSegments(const void* address, bool allObjects)
{
    struct Search {
        const void* address;
        bool all;
        Segments found;
    } search{address, allObjects, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            Segments segments;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type == PT_LOAD)
                    segments.emplace_back(info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
            }
            if (!s->all && !within(segments, s->address))
                return 0;
            s->found.insert(s->found.end(), segments.begin(), segments.end());
            return s->all ? 0 : 1;
        },
        &search);
    return search.found;
}

// Every registered custom meta type: its id and its description.
inline std::vector<std::pair<int, const QtPrivate::QMetaTypeInterface*>> customMetaTypes()
{
    std::vector<std::pair<int, const QtPrivate::QMetaTypeInterface*>> types;
    // Ids are given in order from User + 1; a few unused ones (a type
    // unregistered again) may lie between them.
    for (int id = QMetaType::User + 1, unused = 0; unused < 64; ++id) {
        if (!QMetaType::isRegistered(id)) {  // QMetaType(id) would warn
            ++unused;
            continue;
        }
        unused = 0;
        types.emplace_back(id, QMetaType(id).iface());  // the description is not read
    }
    return types;
}

} // namespace detail

// The names of the registered meta types whose description lies in the
// loaded object that holds `address` (an entry of the library), separated by
// ", "; empty when there are none. Call it after the entry has returned, while
// the library is still loaded: the names are read from the library's memory.
inline std::string metaTypesKeptFrom(const void* address)
{
    const detail::Segments library = detail::loadedSegments(address, false);
    if (library.empty())
        return "<no loaded object holds the address>";
    std::string names;
    for (const auto& [id, iface] : detail::customMetaTypes())
        if (detail::within(library, iface))
            names += (names.empty() ? "" : ", ") + std::string(iface->name);
    return names;
}

// The registered meta types whose description lies in no loaded object (left
// behind by a library closed since; their names went with it), separated by
// ", "; empty when there are none.
inline std::string metaTypesOfUnloadedCode()
{
    const detail::Segments loaded = detail::loadedSegments(nullptr, true);
    std::string left;
    for (const auto& [id, iface] : detail::customMetaTypes())
        if (!detail::within(loaded, iface))
            left += (left.empty() ? "" : ", ") +
                    QStringLiteral("id %1 at 0x%2").arg(id).arg(quintptr(iface), 0, 16).toStdString();
    return left;
}

} // namespace vln::testing
