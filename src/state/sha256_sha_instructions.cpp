// SHA-256 blocks through the x86 SHA extensions: two rounds an instruction, the message
// schedule four words at a time. Built for this function alone, chosen at run time.
#include "state/sha256_blocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace vorn {

#if defined(__x86_64__) || defined(__i386__)
namespace {

// The instructions keep the state as two vectors, ABEF and CDGH (highest word first).
__attribute__((target("sha,sse4.1,ssse3"))) void blocks_with_sha_instructions(Sha256State& state,
                                                                             const std::uint8_t* blocks,
                                                                             std::size_t count) {
  const __m128i big_endian_words = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  const __m128i dcba = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);
  __m128i abef = _mm_alignr_epi8(dcba, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, dcba, 0xF0);
  for (; count > 0; --count, blocks += 64) {
    const __m128i abef_before = abef;
    const __m128i cdgh_before = cdgh;
    // The last four message vectors, oldest first.
    __m128i oldest = _mm_setzero_si128();
    __m128i older = oldest;
    __m128i old = oldest;
    __m128i last = oldest;
    for (std::size_t i = 0; i < 16; ++i) {
      const __m128i now =
          i < 4 ? _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), big_endian_words)
                : _mm_sha256msg2_epu32(
                      _mm_add_epi32(_mm_sha256msg1_epu32(oldest, older), _mm_alignr_epi8(last, old, 4)), last);
      oldest = older;
      older = old;
      old = last;
      last = now;
      const __m128i keyed =
          _mm_add_epi32(now, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&sha256_round_constants[4 * i])));
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, keyed);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(keyed, 0x0E));
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

// The processor's own word (cpuid): SSSE3 and SSE4.1 in leaf 1, the SHA extensions in leaf 7.
bool processor_has_sha_instructions() {
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  const bool ssse3_and_sse41 = (ecx & bit_SSSE3) != 0 && (ecx & bit_SSE4_1) != 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return ssse3_and_sse41 && (ebx & bit_SHA) != 0;
}

}  // namespace

Sha256Blocks sha256_blocks_with_sha_instructions() {
  return processor_has_sha_instructions() ? blocks_with_sha_instructions : nullptr;
}
#else
Sha256Blocks sha256_blocks_with_sha_instructions() { return nullptr; }
#endif

Sha256Blocks fastest_sha256_blocks() {
  static const Sha256Blocks fastest = [] {
    const Sha256Blocks instructions = sha256_blocks_with_sha_instructions();
    return instructions != nullptr ? instructions : sha256_blocks_portable;
  }();
  return fastest;
}

}  // namespace vorn
