#include "utility_lib/QELDelivery.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace qel {
namespace {

// The numeric result. Results of up to kReservedSize bytes stay at one address
// for the library's lifetime: that much address space is reserved at first use
// (nothing committed) and pages are made writable as results need them. A
// longer result gets a mapping of its own, replaced (moved) when a still longer
// one comes and given back as soon as a result fits the reserved region again,
// so the library never holds more address space than the reserved region and
// its current result. Everything is returned when the library is unloaded.
class NumericBuffer {
public:
    static constexpr size_t kReservedSize = size_t(16) << 20;

    NumericBuffer() = default;
    NumericBuffer(const NumericBuffer&) = delete;
    NumericBuffer& operator=(const NumericBuffer&) = delete;
    ~NumericBuffer()
    {
        releaseLarge();
        if (m_base)
            munmap(m_base, m_reserved);
    }

    // The digits of s and a zero byte in the buffer; nullptr when no memory
    // could be had for them.
    char* storeDigits(std::string_view s)
    {
        size_t digits = 0;
        for (char c : s)
            digits += c >= '0' && c <= '9';
        char* out = bufferFor(digits + 1);
        if (!out)
            return nullptr;
        char* p = out;
        for (char c : s)
            if (c >= '0' && c <= '9')
                *p++ = c;
        *p = 0;
        return out;
    }

private:
    char* bufferFor(size_t need)
    {
        if (!m_reserveTried) {
            m_reserveTried = true;
            void* p = mmap(nullptr, kReservedSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p != MAP_FAILED) {
                m_base = static_cast<char*>(p);
                m_reserved = kReservedSize;
            }
        }
        if (m_base && need <= m_reserved && commit(need)) {
            releaseLarge();
            return m_base;
        }
        if (need > m_largeSize) {
            // Past the reserved region (or without one): a mapping of its own.
            const size_t size = pageRounded(need);
            void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                return nullptr;
            releaseLarge();
            m_large = static_cast<char*>(p);
            m_largeSize = size;
        }
        return m_large;
    }

    bool commit(size_t need)
    {
        if (need <= m_committed)
            return true;
        size_t size = m_committed ? m_committed : 64 * 1024;
        while (size < need)
            size *= 2;
        size = std::min(pageRounded(size), m_reserved);
        if (mprotect(m_base, size, PROT_READ | PROT_WRITE) != 0)
            return false;
        m_committed = size;
        return true;
    }

    void releaseLarge()
    {
        if (m_large)
            munmap(m_large, m_largeSize);
        m_large = nullptr;
        m_largeSize = 0;
    }

    static size_t pageRounded(size_t n)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        return (n + page - 1) / page * page;
    }

    bool m_reserveTried = false;
    char* m_base = nullptr;
    size_t m_reserved = 0, m_committed = 0;
    char* m_large = nullptr;
    size_t m_largeSize = 0;
};

// Blocks handed out by the allocating exports and the numeric result; released
// when the library is unloaded.
struct Heap {
    std::mutex lock;
    std::vector<std::unique_ptr<char[]>> blocks;
    NumericBuffer numeric;
};

Heap& LibraryHeap()
{
    static Heap heap;
    return heap;
}

char g_empty[1] = {0};

// A copy of r with a zero byte in a block that the library keeps until it is
// unloaded (heap.lock held).
char* KeepCopy(Heap& heap, std::string_view r)
{
    auto block = std::make_unique<char[]>(r.size() + 1);
    std::memcpy(block.get(), r.data(), r.size());
    block[r.size()] = 0;
    heap.blocks.push_back(std::move(block));
    return heap.blocks.back().get();
}

} // namespace

char* EmptyText() { return g_empty; }

void DeliverAllocated(char** dest, std::string_view r)
{
    if (!dest)
        return;
    Heap& heap = LibraryHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    *dest = KeepCopy(heap, r);
}

bool DeliverToBuffer(char** dest, std::string_view r, int32_t len)
{
    if (len < 0)
        return true;
    if (!dest || !*dest)
        return false;
    char* buf = *dest;
    // Len + 1 is counted in 32 bits, as callers have always passed it: for the
    // largest Len it is not positive, nothing is cleared and only the copy goes in.
    if (len < std::numeric_limits<int32_t>::max())
        std::memset(buf, 0, static_cast<size_t>(len) + 1);
    const size_t n = r.size() < static_cast<size_t>(len) ? r.size() : static_cast<size_t>(len);
    if (n > 0) {
        std::memcpy(buf, r.data(), n);
        buf[n] = 0;
    }
    return true;
}

bool DeliverLength(char* dest, int32_t maxLen, std::string_view r)
{
    if (!dest || maxLen < 0)
        return false;
    size_t n = 0;
    while (n < static_cast<size_t>(maxLen) && n < r.size() && r[n] != 0)
        ++n;
    std::memcpy(dest, r.data(), n);
    dest[n] = 0;
    return true;
}

int32_t LengthOf(std::string_view r)
{
    return r.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())
               ? std::numeric_limits<int32_t>::max()
               : static_cast<int32_t>(r.size());
}

const char* StoreNumericDigits(std::string_view s)
{
    Heap& heap = LibraryHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    if (const char* p = heap.numeric.storeDigits(s))
        return p;
    throw std::bad_alloc();
}

} // namespace qel
