#include "matching/anchor_pairs.h"

#include <immintrin.h>

#include <algorithm>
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
  // Tested by hand: std::has_single_bit counts bits through a library call on a build for
  // processors without the popcnt instruction, and the kernel is chosen for every stretch.
  if (anchor.count == 2 && differ != 0 && (differ & (differ - 1)) == 0) return differ;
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

// The walk shared by every width: the marks of each word, and whether any was set. Inlined into
// each width's kernel, so that the word's instructions are those of the kernel's width.
template <typename Width, AnchorForm form>
[[gnu::always_inline]] inline bool mark_words(const AnchorChoices& first, const AnchorChoices& second,
                                              const std::uint8_t* from, std::size_t words, std::uint64_t* bits) {
  const AnchorBytes a = anchor_bytes<form>(first);
  const AnchorBytes b = anchor_bytes<form>(second);
  const std::uint8_t* at_a = from + first.offset;
  const std::uint8_t* at_b = from + second.offset;
  std::uint64_t any = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const std::size_t at = w * positions_per_word;
    const std::uint64_t word = Width::template word<form>(at_a + at, a, at_b + at, b);
    bits[w] = word;
    any |= word;
  }
  return any != 0;
}

// 64 positions in one compare into a mask register per choice.
struct Avx512 {
  template <AnchorForm form>
  __attribute__((target("avx512f,avx512bw"))) static std::uint64_t any_choice(const std::uint8_t* at,
                                                                             const AnchorBytes& wanted) {
    __m512i lanes = _mm512_loadu_si512(at);
    if constexpr (form == AnchorForm::masked) lanes = _mm512_or_si512(lanes, _mm512_set1_epi8(static_cast<char>(wanted[1])));
    __mmask64 hits = _mm512_cmpeq_epi8_mask(lanes, _mm512_set1_epi8(static_cast<char>(wanted[0])));
    for (std::size_t i = 1; i < choice_count(form); ++i) {
      hits |= _mm512_cmpeq_epi8_mask(lanes, _mm512_set1_epi8(static_cast<char>(wanted[i])));
    }
    return hits;
  }

  template <AnchorForm form>
  __attribute__((target("avx512f,avx512bw"))) static std::uint64_t word(const std::uint8_t* at_a, const AnchorBytes& a,
                                                                       const std::uint8_t* at_b, const AnchorBytes& b) {
    return any_choice<form>(at_a, a) & any_choice<form>(at_b, b);
  }
};

// Two halves of 32 positions.
struct Avx2 {
  template <AnchorForm form>
  __attribute__((target("avx2"))) static __m256i any_choice(const std::uint8_t* at, const AnchorBytes& wanted) {
    __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    if constexpr (form == AnchorForm::masked) lanes = _mm256_or_si256(lanes, _mm256_set1_epi8(static_cast<char>(wanted[1])));
    __m256i hits = _mm256_cmpeq_epi8(lanes, _mm256_set1_epi8(static_cast<char>(wanted[0])));
    for (std::size_t i = 1; i < choice_count(form); ++i) {
      hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(lanes, _mm256_set1_epi8(static_cast<char>(wanted[i]))));
    }
    return hits;
  }

  template <AnchorForm form>
  __attribute__((target("avx2"))) static std::uint64_t word(const std::uint8_t* at_a, const AnchorBytes& a,
                                                           const std::uint8_t* at_b, const AnchorBytes& b) {
    std::uint64_t word = 0;
    for (std::size_t part = 0; part < positions_per_word / 32; ++part) {
      const std::size_t at = part * 32;
      const __m256i both = _mm256_and_si256(any_choice<form>(at_a + at, a), any_choice<form>(at_b + at, b));
      word |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(both))} << at;
    }
    return word;
  }
};

// Four quarters of 16 positions: what every x86-64 processor has.
struct Sse2 {
  template <AnchorForm form>
  static __m128i any_choice(const std::uint8_t* at, const AnchorBytes& wanted) {
    __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    if constexpr (form == AnchorForm::masked) lanes = _mm_or_si128(lanes, _mm_set1_epi8(static_cast<char>(wanted[1])));
    __m128i hits = _mm_cmpeq_epi8(lanes, _mm_set1_epi8(static_cast<char>(wanted[0])));
    for (std::size_t i = 1; i < choice_count(form); ++i) {
      hits = _mm_or_si128(hits, _mm_cmpeq_epi8(lanes, _mm_set1_epi8(static_cast<char>(wanted[i]))));
    }
    return hits;
  }

  template <AnchorForm form>
  static std::uint64_t word(const std::uint8_t* at_a, const AnchorBytes& a, const std::uint8_t* at_b,
                            const AnchorBytes& b) {
    std::uint64_t word = 0;
    for (std::size_t part = 0; part < positions_per_word / 16; ++part) {
      const std::size_t at = part * 16;
      const __m128i both = _mm_and_si128(any_choice<form>(at_a + at, a), any_choice<form>(at_b + at, b));
      word |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(both))} << at;
    }
    return word;
  }
};

template <AnchorForm form>
__attribute__((target("avx512f,avx512bw"))) bool mark_avx512(const AnchorChoices& first, const AnchorChoices& second,
                                                             const std::uint8_t* from, std::size_t words,
                                                             std::uint64_t* bits) {
  const AnchorBytes a = anchor_bytes<form>(first);
  const AnchorBytes b = anchor_bytes<form>(second);
  const std::uint8_t* at_a = from + first.offset;
  const std::uint8_t* at_b = from + second.offset;
  // The first anchor alone, four words at a time: where it is absent from all 256 positions
  // (nearly always on text and executables) the second anchor's bytes are not looked at.
  std::uint64_t any = 0;
  std::size_t w = 0;
  for (; w + 4 <= words; w += 4) {
    std::array<std::uint64_t, 4> firsts{};
    for (std::size_t i = 0; i < 4; ++i) firsts[i] = Avx512::any_choice<form>(at_a + (w + i) * positions_per_word, a);
    if ((firsts[0] | firsts[1] | firsts[2] | firsts[3]) == 0) {
      for (std::size_t i = 0; i < 4; ++i) bits[w + i] = 0;
      continue;
    }
    for (std::size_t i = 0; i < 4; ++i) {
      const std::uint64_t word = firsts[i] & Avx512::any_choice<form>(at_b + (w + i) * positions_per_word, b);
      bits[w + i] = word;
      any |= word;
    }
  }
  return mark_words<Avx512, form>(first, second, from + w * positions_per_word, words - w, bits + w) || any != 0;
}

template <AnchorForm form>
__attribute__((target("avx2"))) bool mark_avx2(const AnchorChoices& first, const AnchorChoices& second,
                                               const std::uint8_t* from, std::size_t words, std::uint64_t* bits) {
  return mark_words<Avx2, form>(first, second, from, words, bits);
}

template <AnchorForm form>
bool mark_sse2(const AnchorChoices& first, const AnchorChoices& second, const std::uint8_t* from, std::size_t words,
               std::uint64_t* bits) {
  return mark_words<Sse2, form>(first, second, from, words, bits);
}

using MarkKernel = bool (*)(const AnchorChoices&, const AnchorChoices&, const std::uint8_t*, std::size_t,
                            std::uint64_t*);

struct KernelSet {
  MarkKernel one;
  MarkKernel masked;
  MarkKernel two;
  MarkKernel four;
};

// By width, as VectorWidth numbers them.
constexpr std::array<KernelSet, 3> kernel_sets = [] {
  using enum AnchorForm;
  return std::array<KernelSet, 3>{{
      {mark_sse2<one>, mark_sse2<masked>, mark_sse2<two>, mark_sse2<four>},
      {mark_avx2<one>, mark_avx2<masked>, mark_avx2<two>, mark_avx2<four>},
      {mark_avx512<one>, mark_avx512<masked>, mark_avx512<two>, mark_avx512<four>},
  }};
}();

const KernelSet& kernels_of(VectorWidth width) { return kernel_sets[static_cast<std::size_t>(width)]; }

VectorWidth widest_supported() {
  static const VectorWidth widest = vector_width_supported(VectorWidth::avx512) ? VectorWidth::avx512
                                    : vector_width_supported(VectorWidth::avx2) ? VectorWidth::avx2
                                                                                : VectorWidth::sse2;
  return widest;
}

MarkKernel kernel_for(const KernelSet& set, const AnchorChoices& first, const AnchorChoices& second) {
  const std::size_t most = std::max(first.count, second.count);
  if (most <= 1) return set.one;
  if (single_differing_bit(first) && single_differing_bit(second)) return set.masked;
  return most == 2 ? set.two : set.four;
}

}  // namespace

bool vector_width_supported(VectorWidth width) {
  switch (width) {
    case VectorWidth::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    case VectorWidth::avx2:
      return __builtin_cpu_supports("avx2");
    case VectorWidth::sse2:
      break;
  }
  return true;
}

bool mark_anchor_pairs_with(VectorWidth width, const AnchorChoices& first, const AnchorChoices& second,
                            const std::uint8_t* from, std::size_t words, std::uint64_t* bits) {
  return kernel_for(kernels_of(width), first, second)(first, second, from, words, bits);
}

bool mark_anchor_pairs(const AnchorChoices& first, const AnchorChoices& second, const std::uint8_t* from,
                       std::size_t words, std::uint64_t* bits) {
  return mark_anchor_pairs_with(widest_supported(), first, second, from, words, bits);
}

}  // namespace vorn
