#include "matching/anchor_pairs.h"

#include <immintrin.h>

#include <algorithm>

namespace vorn {

namespace {

// The kernels compare each loaded block with every choice of its anchor; `choices` (1, 2 or 4)
// is a constant so that a byte of one case costs one compare.
template <std::size_t choices>
__attribute__((target("avx2"))) __m256i any_choice_avx2(const std::uint8_t* at, const std::array<std::uint8_t, 4>& wanted) {
  const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  __m256i hits = _mm256_cmpeq_epi8(lanes, _mm256_set1_epi8(static_cast<char>(wanted[0])));
  for (std::size_t i = 1; i < choices; ++i) {
    hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(lanes, _mm256_set1_epi8(static_cast<char>(wanted[i]))));
  }
  return hits;
}

template <std::size_t choices>
__attribute__((target("avx2"))) void mark_avx2(const AnchorChoices& first, const AnchorChoices& second,
                                               const std::uint8_t* from, std::size_t words, std::uint64_t* bits) {
  const std::array<std::uint8_t, 4> a = first.bytes;
  const std::array<std::uint8_t, 4> b = second.bytes;
  const std::uint8_t* at_a = from + first.offset;
  const std::uint8_t* at_b = from + second.offset;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t word = 0;
    for (std::size_t part = 0; part < positions_per_word / 32; ++part) {
      const std::size_t at = w * positions_per_word + part * 32;
      const __m256i both = _mm256_and_si256(any_choice_avx2<choices>(at_a + at, a), any_choice_avx2<choices>(at_b + at, b));
      word |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(both))} << (part * 32);
    }
    bits[w] = word;
  }
}

template <std::size_t choices>
__m128i any_choice_sse2(const std::uint8_t* at, const std::array<std::uint8_t, 4>& wanted) {
  const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i hits = _mm_cmpeq_epi8(lanes, _mm_set1_epi8(static_cast<char>(wanted[0])));
  for (std::size_t i = 1; i < choices; ++i) {
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(lanes, _mm_set1_epi8(static_cast<char>(wanted[i]))));
  }
  return hits;
}

template <std::size_t choices>
void mark_sse2(const AnchorChoices& first, const AnchorChoices& second, const std::uint8_t* from, std::size_t words,
               std::uint64_t* bits) {
  const std::array<std::uint8_t, 4> a = first.bytes;
  const std::array<std::uint8_t, 4> b = second.bytes;
  const std::uint8_t* at_a = from + first.offset;
  const std::uint8_t* at_b = from + second.offset;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t word = 0;
    for (std::size_t part = 0; part < positions_per_word / 16; ++part) {
      const std::size_t at = w * positions_per_word + part * 16;
      const __m128i both = _mm_and_si128(any_choice_sse2<choices>(at_a + at, a), any_choice_sse2<choices>(at_b + at, b));
      word |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(both))} << (part * 16);
    }
    bits[w] = word;
  }
}

using MarkKernel = void (*)(const AnchorChoices&, const AnchorChoices&, const std::uint8_t*, std::size_t,
                            std::uint64_t*);

struct KernelSet {
  MarkKernel one;
  MarkKernel two;
  MarkKernel four;
};

const KernelSet& kernels() {
  static const KernelSet chosen = __builtin_cpu_supports("avx2")
                                      ? KernelSet{mark_avx2<1>, mark_avx2<2>, mark_avx2<4>}
                                      : KernelSet{mark_sse2<1>, mark_sse2<2>, mark_sse2<4>};
  return chosen;
}

}  // namespace

void mark_anchor_pairs(const AnchorChoices& first, const AnchorChoices& second, const std::uint8_t* from,
                       std::size_t words, std::uint64_t* bits) {
  const std::size_t most = std::max(first.count, second.count);
  const KernelSet& set = kernels();
  const MarkKernel kernel = most <= 1 ? set.one : most == 2 ? set.two : set.four;
  kernel(first, second, from, words, bits);
}

}  // namespace vorn
