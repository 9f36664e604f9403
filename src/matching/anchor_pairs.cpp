#include "matching/anchor_pairs.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <optional>

namespace vorn {

namespace {

// How a kernel tells an anchor's bytes: one compare per choice (1, 2 or 4 choices, a constant so
// that a byte of one case costs one compare), or, where the choices are one byte or two bytes
// apart in a single bit (the two cases of an ASCII letter), one compare after setting that bit.
enum class AnchorForm { one, two, four, masked };

// The bytes a kernel compares with: the choices, or for the masked form the byte with the bit
// set and the bit.
using AnchorBytes = std::array<std::uint8_t, 4>;

constexpr std::size_t choice_count(AnchorForm form) {
  return form == AnchorForm::four ? 4 : form == AnchorForm::two ? 2 : 1;
}

// The bit in which an anchor's choices differ, when it has one or two choices that differ in one
// bit only; 0 for a single choice; nothing otherwise.
std::optional<std::uint8_t> single_differing_bit(const AnchorChoices& anchor) {
  if (anchor.count == 1) return std::uint8_t{0};
  const auto differ = static_cast<std::uint8_t>(anchor.bytes[0] ^ anchor.bytes[1]);
  if (anchor.count == 2 && std::has_single_bit(differ)) return differ;
  return std::nullopt;
}

template <AnchorForm form>
AnchorBytes anchor_bytes(const AnchorChoices& anchor) {
  if constexpr (form != AnchorForm::masked) {
    return anchor.bytes;
  } else {
    const std::uint8_t bit = single_differing_bit(anchor).value_or(0);
    return {static_cast<std::uint8_t>(anchor.bytes[0] | bit), bit, 0, 0};
  }
}

template <AnchorForm form>
__attribute__((target("avx2"))) __m256i any_choice_avx2(const std::uint8_t* at, const AnchorBytes& wanted) {
  __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  if constexpr (form == AnchorForm::masked) lanes = _mm256_or_si256(lanes, _mm256_set1_epi8(static_cast<char>(wanted[1])));
  __m256i hits = _mm256_cmpeq_epi8(lanes, _mm256_set1_epi8(static_cast<char>(wanted[0])));
  for (std::size_t i = 1; i < choice_count(form); ++i) {
    hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(lanes, _mm256_set1_epi8(static_cast<char>(wanted[i]))));
  }
  return hits;
}

template <AnchorForm form>
__attribute__((target("avx2"))) void mark_avx2(const AnchorChoices& first, const AnchorChoices& second,
                                               const std::uint8_t* from, std::size_t words, std::uint64_t* bits) {
  const AnchorBytes a = anchor_bytes<form>(first);
  const AnchorBytes b = anchor_bytes<form>(second);
  const std::uint8_t* at_a = from + first.offset;
  const std::uint8_t* at_b = from + second.offset;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t word = 0;
    for (std::size_t part = 0; part < positions_per_word / 32; ++part) {
      const std::size_t at = w * positions_per_word + part * 32;
      const __m256i both = _mm256_and_si256(any_choice_avx2<form>(at_a + at, a), any_choice_avx2<form>(at_b + at, b));
      word |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(both))} << (part * 32);
    }
    bits[w] = word;
  }
}

template <AnchorForm form>
__m128i any_choice_sse2(const std::uint8_t* at, const AnchorBytes& wanted) {
  __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  if constexpr (form == AnchorForm::masked) lanes = _mm_or_si128(lanes, _mm_set1_epi8(static_cast<char>(wanted[1])));
  __m128i hits = _mm_cmpeq_epi8(lanes, _mm_set1_epi8(static_cast<char>(wanted[0])));
  for (std::size_t i = 1; i < choice_count(form); ++i) {
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(lanes, _mm_set1_epi8(static_cast<char>(wanted[i]))));
  }
  return hits;
}

template <AnchorForm form>
void mark_sse2(const AnchorChoices& first, const AnchorChoices& second, const std::uint8_t* from, std::size_t words,
               std::uint64_t* bits) {
  const AnchorBytes a = anchor_bytes<form>(first);
  const AnchorBytes b = anchor_bytes<form>(second);
  const std::uint8_t* at_a = from + first.offset;
  const std::uint8_t* at_b = from + second.offset;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t word = 0;
    for (std::size_t part = 0; part < positions_per_word / 16; ++part) {
      const std::size_t at = w * positions_per_word + part * 16;
      const __m128i both = _mm_and_si128(any_choice_sse2<form>(at_a + at, a), any_choice_sse2<form>(at_b + at, b));
      word |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(both))} << (part * 16);
    }
    bits[w] = word;
  }
}

using MarkKernel = void (*)(const AnchorChoices&, const AnchorChoices&, const std::uint8_t*, std::size_t,
                            std::uint64_t*);

struct KernelSet {
  MarkKernel one;
  MarkKernel masked;
  MarkKernel two;
  MarkKernel four;
};

const KernelSet& kernels() {
  using enum AnchorForm;
  static const KernelSet chosen =
      __builtin_cpu_supports("avx2")
          ? KernelSet{mark_avx2<one>, mark_avx2<masked>, mark_avx2<two>, mark_avx2<four>}
          : KernelSet{mark_sse2<one>, mark_sse2<masked>, mark_sse2<two>, mark_sse2<four>};
  return chosen;
}

MarkKernel kernel_for(const AnchorChoices& first, const AnchorChoices& second) {
  const std::size_t most = std::max(first.count, second.count);
  const KernelSet& set = kernels();
  if (most <= 1) return set.one;
  if (single_differing_bit(first) && single_differing_bit(second)) return set.masked;
  return most == 2 ? set.two : set.four;
}

}  // namespace

void mark_anchor_pairs(const AnchorChoices& first, const AnchorChoices& second, const std::uint8_t* from,
                       std::size_t words, std::uint64_t* bits) {
  kernel_for(first, second)(first, second, from, words, bits);
}

}  // namespace vorn
