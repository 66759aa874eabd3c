#include "utility_lib/QELDelivery.h"

#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace qel {
namespace {

// The numeric result, at one address for the library's lifetime: address space
// reserved at first use (nothing committed), pages made writable as longer
// results need them, and all of it returned when the library is unloaded.
class NumericBuffer {
public:
    NumericBuffer() = default;
    NumericBuffer(const NumericBuffer&) = delete;
    NumericBuffer& operator=(const NumericBuffer&) = delete;
    ~NumericBuffer()
    {
        if (m_base)
            munmap(m_base, m_reserved);
    }

    // The text and a zero byte at the buffer's address; nullptr when the
    // address space could not be had or the text does not fit.
    char* store(std::string_view text)
    {
        if (!m_base)
            reserve();
        const size_t need = text.size() + 1;
        if (!m_base || need > m_reserved)
            return nullptr;
        if (need > m_committed) {
            const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            size_t size = m_committed ? m_committed : 64 * 1024;
            while (size < need)
                size *= 2;
            size = (size + page - 1) / page * page;
            if (size > m_reserved)
                size = m_reserved;
            if (mprotect(m_base, size, PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            m_committed = size;
        }
        std::memcpy(m_base, text.data(), text.size());
        m_base[text.size()] = 0;
        return m_base;
    }

private:
    void reserve()
    {
        // 64 GiB of address space, or as much as the process may have.
        for (size_t size = size_t(1) << 36; size >= (size_t(1) << 20); size /= 2) {
            void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p != MAP_FAILED) {
                m_base = static_cast<char*>(p);
                m_reserved = size;
                return;
            }
        }
    }

    char* m_base = nullptr;
    size_t m_reserved = 0, m_committed = 0;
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

const char* StoreNumericResult(std::string_view digits)
{
    Heap& heap = LibraryHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    // A pointer returned earlier shows the newer text, whatever its length.
    if (char* p = heap.numeric.store(digits))
        return p;
    // No address space left for it: the text in a block of its own.
    return KeepCopy(heap, digits);
}

} // namespace qel
