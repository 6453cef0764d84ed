/*
 * Finds a substring by testing a block of start positions at once. FindBytes settles empty,
 * overlong and one-byte needles itself, then picks a form by processor and text length. Each block
 * form hands the tail too short for its block to the next: FindAvx2 to FindSse2, that to
 * FindScalar. All three return the lowest match, so the choice affects speed, not the result.
 */
#include "forecast/FindBytes.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define NIMBORA_FIND_AVX2 1
#endif

namespace nimbora {
namespace {

// Both forms compare block by block: a position can only match where both the first and
// the last byte of the needle match, which is rare; those few are then compared whole.

std::size_t FindScalar(const char* s, std::size_t n, const char* p, std::size_t k, std::size_t i) {
    for (; i + k <= n; ++i) {
        if (s[i] == p[0] && s[i + k - 1] == p[k - 1] && SameBytes(s + i, p, k)) {
            return i;
        }
    }
    return kNotFound;
}

std::size_t FindSse2(const char* s, std::size_t n, const char* p, std::size_t k) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(p[0]);
    const __m128i last = _mm_set1_epi8(p[k - 1]);
    // The second load reads 16 bytes from i + k - 1, so this bound keeps it inside the text: with
    // n = 64 and k = 5, blocks start at 0, 16 and 32, and FindScalar goes on from 48.
    for (; i + k - 1 + 16 <= n; i += 16) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + k - 1));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(first, atFirst), _mm_cmpeq_epi8(last, atLast))));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            // First and last byte are known equal, leaving k - 2 between them; k must be at least
            // 2 or the count wraps.
            if (SameBytes(s + i + bit + 1, p + 1, k - 2)) {
                return i + bit;
            }
            // Drops the lowest set bit, so candidates come in ascending order.
            mask &= mask - 1;
        }
    }
#endif
    return FindScalar(s, n, p, k, i);
}

#if NIMBORA_FIND_AVX2
// Compiled for AVX2 whatever the build's target, so it may be called only behind kHasAvx2.
__attribute__((target("avx2"))) std::size_t FindAvx2(const char* s, std::size_t n, const char* p,
                                                     std::size_t k) {
    const __m256i first = _mm256_set1_epi8(p[0]);
    const __m256i last = _mm256_set1_epi8(p[k - 1]);
    std::size_t i = 0;
    for (; i + k - 1 + 32 <= n; i += 32) {
        const __m256i atFirst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i atLast = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + k - 1));
        auto mask = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(first, atFirst), _mm256_cmpeq_epi8(last, atLast))));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (SameBytes(s + i + bit + 1, p + 1, k - 2)) {
                return i + bit;
            }
            mask &= mask - 1;
        }
    }
    // The rest, shorter than a block, through the narrower form.
    const std::size_t at = FindSse2(s + i, n - i, p, k);
    // The tail's offset counts from s + i; kNotFound must pass unchanged, since adding a nonzero i
    // would wrap it into a plausible offset.
    return at == kNotFound ? kNotFound : i + at;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

std::size_t FindBytes(std::string_view haystack, std::string_view needle) {
    const std::size_t n = haystack.size();
    const std::size_t k = needle.size();
    if (k == 0) {
        return 0;
    }
    if (k > n) {
        return kNotFound;
    }
    const char* s = haystack.data();
    const char* p = needle.data();
    if (k == 1) {
        const void* hit = std::memchr(s, p[0], n);
        return hit == nullptr ? kNotFound
                              : static_cast<std::size_t>(static_cast<const char*>(hit) - s);
    }
#if NIMBORA_FIND_AVX2
    if (kHasAvx2 && n >= 64) {
        return FindAvx2(s, n, p, k);
    }
#endif
    return FindSse2(s, n, p, k);
}

} // namespace nimbora
