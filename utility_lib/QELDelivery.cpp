#include "utility_lib/QELDelivery.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <vector>

namespace qel {
namespace {

// The numeric result, at one address for the library's lifetime: kReservedSize
// bytes of address space are reserved at first use (nothing committed but the
// first pages) and further pages are made writable as results need them. The
// address never changes, so a text handed out before always shows the latest
// result, as callers rely on. A result that does not fit the region (as many
// digits as kReservedSize or more), or whose pages cannot be had, is refused:
// the empty text at that same address. Without the region (no address space
// at first use) the call gives the library's empty text and the next call
// tries again. Everything is returned when the library is unloaded.
class NumericBuffer {
public:
    static constexpr size_t kReservedSize = size_t(16) << 20;
    static constexpr size_t kFirstCommit = size_t(64) << 10;

    NumericBuffer() = default;
    NumericBuffer(const NumericBuffer&) = delete;
    NumericBuffer& operator=(const NumericBuffer&) = delete;
    ~NumericBuffer()
    {
        if (m_base)
            munmap(m_base, kReservedSize);
    }

    // The digits of s and a zero byte at the one address (the empty text there
    // when they do not fit); nullptr when the region cannot be reserved.
    char* storeDigits(std::string_view s)
    {
        if (!reserve())
            return nullptr;
        size_t digits = 0;
        for (char c : s)
            digits += c >= '0' && c <= '9';
        if (digits >= kReservedSize || !commit(digits + 1)) {
            *m_base = 0;
            return m_base;
        }
        char* p = m_base;
        for (char c : s)
            if (c >= '0' && c <= '9')
                *p++ = c;
        *p = 0;
        return m_base;
    }

private:
    bool reserve()
    {
        if (m_base)
            return true;
        void* p = mmap(nullptr, kReservedSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return false;
        if (mprotect(p, kFirstCommit, PROT_READ | PROT_WRITE) != 0) {
            munmap(p, kReservedSize);
            return false;
        }
        m_base = static_cast<char*>(p);
        m_committed = kFirstCommit;
        return true;
    }

    bool commit(size_t need)
    {
        if (need <= m_committed)
            return true;
        size_t size = m_committed;
        while (size < need)
            size *= 2;
        size = std::min(size, kReservedSize);
        if (mprotect(m_base, size, PROT_READ | PROT_WRITE) != 0)
            return false;
        m_committed = size;
        return true;
    }

    char* m_base = nullptr;
    size_t m_committed = 0;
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
