// How the exports hand results to their callers, and the guards that keep every
// failure inside the library.
#pragma once
#include <cstdint>
#include <string_view>

namespace qel {

// Allocating style: a copy of r with a zero byte, in a block that the library
// keeps until it is unloaded; its address goes to *dest (nothing when dest is null).
void DeliverAllocated(char** dest, std::string_view r);
// Buffer style: *dest points to the caller's buffer of len + 1 bytes. Zeroes
// len + 1 bytes (counted in 32 bits: nothing for the largest len), then copies
// min(len, |r|) bytes and a zero byte when that is more than 0. False (nothing
// written) when the buffer is missing although len is not negative.
bool DeliverToBuffer(char** dest, std::string_view r, int32_t len);
// Length style: dest is a buffer of maxLen + 1 bytes; copies at most maxLen bytes
// of r, stopping at a zero byte, then a zero byte. False (nothing written) when
// dest is null or maxLen is negative.
bool DeliverLength(char* dest, int32_t maxLen, std::string_view r);
// A result length as the exports return it (saturated to the 32-bit range).
int32_t LengthOf(std::string_view r);

// The library's empty text (for failures of the allocating style).
char* EmptyText();
// Stores the digits of s in the one library-wide numeric result and returns
// it, always at the same address: a text returned before shows the latest
// result. A result of 16 MiB or more (with its zero byte: more than 16 MiB),
// or one whose memory cannot be had, is refused with the empty text at that
// address. Throws std::bad_alloc when the address itself cannot be had.
const char* StoreNumericDigits(std::string_view s);

} // namespace qel
