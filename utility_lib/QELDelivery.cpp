#include "utility_lib/QELDelivery.h"

#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace qel {
namespace {

// Blocks handed out by the allocating exports and the numeric result; released
// when the library is unloaded.
struct Heap {
    std::mutex lock;
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<std::unique_ptr<char[]>> numericBuffers; // the last one is current
    size_t numericCapacity = 0;
};

Heap& LibraryHeap()
{
    static Heap heap;
    return heap;
}

char g_empty[1] = {0};

} // namespace

char* EmptyText() { return g_empty; }

void DeliverAllocated(char** dest, std::string_view r)
{
    if (!dest)
        return;
    auto block = std::make_unique<char[]>(r.size() + 1);
    std::memcpy(block.get(), r.data(), r.size());
    block[r.size()] = 0;
    char* p = block.get();
    Heap& heap = LibraryHeap();
    {
        std::lock_guard<std::mutex> guard(heap.lock);
        heap.blocks.push_back(std::move(block));
    }
    *dest = p;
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
    // The buffer stays where it is, so a pointer returned earlier shows the newer
    // text; a longer text moves to a larger buffer and the old one stays valid.
    if (heap.numericBuffers.empty() || digits.size() + 1 > heap.numericCapacity) {
        size_t capacity = heap.numericCapacity ? heap.numericCapacity : 1024;
        while (capacity < digits.size() + 1)
            capacity *= 2;
        heap.numericBuffers.push_back(std::make_unique<char[]>(capacity));
        heap.numericCapacity = capacity;
    }
    char* buf = heap.numericBuffers.back().get();
    std::memcpy(buf, digits.data(), digits.size());
    buf[digits.size()] = 0;
    return buf;
}

} // namespace qel
