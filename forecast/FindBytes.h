#pragma once
// Substring search for the feed reader, which spends most of its time looking for short
// patterns whose first byte ('<', 'm', '/') is frequent in a feed.
//
// Threads: any thread; no shared state (the processor's features are looked up once, when
// the library loads).

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nimbora {

// Offset of the first occurrence of needle in haystack, kNotFound when there is none; an empty
// needle is found at 0. Same result as std::string_view::find.
std::size_t FindBytes(std::string_view haystack, std::string_view needle);

// What FindBytes returns for a needle that is not there: std::string_view::npos.
inline constexpr std::size_t kNotFound = std::string_view::npos;

// Whether n bytes at a and b are equal. Inline: the reader compares a great many short
// patterns, for which a library call costs more than the comparison.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// Calls add(offset) for each offset of byte c in text, in order, until add returns false.
template <typename Add>
void ForEachByte(std::string_view text, char c, Add add) {
    const char* s = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted)));
        while (mask != 0) {
            if (!add(i + static_cast<std::size_t>(__builtin_ctz(mask)))) {
                return;
            }
            mask &= mask - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        if (s[i] == c && !add(i)) {
            return;
        }
    }
}

} // namespace nimbora
