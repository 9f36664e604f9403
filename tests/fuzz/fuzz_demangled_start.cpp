// The reader of a C++ name's demangled start on arbitrary bytes: alone, after "_Z", or spliced
// into a real library name at a chosen place, with and without a length at which to stop. The
// name lies in a buffer of exactly its size, so a read past it is caught; the text written
// stays within the bound of what the name's substitutions can repeat; and whenever the C++
// runtime's demangler reads the name, the text written starts its text, and is all of it when
// the reader says so.
#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "names/demangled_start.h"

namespace {

// Names of the forms real libraries hold, into which the input is spliced.
constexpr std::array<std::string_view, 32> seeds = {
    "_ZN4llvm5APInt4sdivERKS0_",
    "_ZN4llvm5APIntC2Ejmb",
    "_ZN4llvm5APIntD0Ev",
    "_ZNK4llvm5Value7getNameEv",
    "_ZNKR4llvm3Foo3getEv",
    "_ZNSt8ios_base4InitC1Ev",
    "_ZL6helperv",
    "_Z11AfterColourB5cxx11",
    "_ZNK4llvm8TypeSizecvmEv",
    "_ZTIN4llvm9ErrorListE",
    "_ZTVN4llvm3pdb13NativeTypeUDTE",
    "_ZThn8_N4llvm3Foo3barEv",
    "_ZN4llvm3ifs7IFSStubC1EOS1_",
    "_ZN4llvm10MCStreamer13emitThumbFuncEPNS_8MCSymbolE",
    "_ZN4llvm12hash_combineIJhhjEEENS_9hash_codeEDpRKT_",
    "_ZN4llvm10make_errorINS_11StringErrorEJRA19_KcSt10error_codeEEENS_5ErrorEDpOT0_",
    "_ZN4llvm12is_containedIRNS_11SmallVectorIPNS_5ValueELj4EEEDnEEbOT_RKT0_",
    "_ZSt15__copy_move_ditILb1EPN4llvm4LoopERS2_PS2_St15_Deque_iteratorIS2_S3_S4_EET3_S5_IT0_T1_T2_ESB_S7_",
    "_ZN4llvm17make_filter_rangeINS_14iterator_rangeIPKNS_14MachineOperandEEESt8functionIFbRS3_EEEENS1_"
    "INS_20filter_iterator_implIDTclsr3stdE5beginclsr3stdE7declvalIRT_EEEET0_NS_6detail15fwd_or_bidi_"
    "tagISD_E4typeEEEEEOSB_SE_",
    "_ZGVZN4llvm21BranchProbabilityInfo27getBranchProbStackProtectorEbE10LikelyProb",
    "_ZNSt6vectorIN4llvm5APIntESaIS1_EE17_M_realloc_insertIJRKS1_EEEvN9__gnu_cxx17__normal_iteratorIPS1_S3_EEDpOT_",
    "_ZNKSt8functionIFvPvmEEclES0_m",
    "_ZN4llvm3cl3optIbLb0ENS0_6parserIbEEEC2IJA20_cNS0_4descENS0_11initializerIbEEEEEDpRKT_",
    "_ZNSt10_HashtableIjSt4pairIKjjESaIS2_ENSt8__detail10_Select1stESt8equal_toIjESt4hashIjENS4_18_Mod_"
    "range_hashingENS4_20_Default_ranged_hashENS4_20_Prime_rehash_policyENS4_17_Hashtable_traitsILb0ELb0ELb1EEEE5clearEv",
    "_ZN4llvm2cl4ZeroE",
    "_ZZN4llvm4main1fEvE1x",
    "_ZN12_GLOBAL__N_14PassC2Ev",
    "_ZNKSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEE7compareEPKc",
    "_ZN4llvm8ArrayRefIPFvPvEEC2ERKS3_",
    "_ZlsRSoRKN4llvm5APIntE",
    "_ZN4llvm6detail9IEEEFloatC2EPKA2_m",
    "_ZNSt5tupleIJN4llvm9StringRefEiEEaSEOS2_",
};

struct FreeDeleter {
  void operator()(char* text) const { std::free(text); }
};

// What the C++ runtime makes of the name, or nothing when it cannot read it.
std::unique_ptr<char, FreeDeleter> runtime_text(const std::vector<char>& name) {
  const std::string terminated(name.begin(), name.end());
  int status = 0;
  return std::unique_ptr<char, FreeDeleter>(abi::__cxa_demangle(terminated.c_str(), nullptr, nullptr, &status));
}

// The name from the input: byte 0 chooses "_Z" in front and a seed, byte 1 where in the seed
// the rest goes, byte 2 the length after which to stop (0 for none).
std::vector<char> name_from(const std::uint8_t* data, std::size_t size) {
  std::string name;
  if ((data[0] & 1) != 0) name = "_Z";
  const std::size_t seed_choice = data[0] >> 1;
  const std::string_view seed = seed_choice < seeds.size() ? seeds[seed_choice] : std::string_view{};
  const std::size_t cut = seed.empty() ? 0 : data[1] % (seed.size() + 1);
  name.append(seed.substr(0, cut));
  name.append(reinterpret_cast<const char*>(data + 3), size - 3);
  name.append(seed.substr(cut));
  std::vector<char> exact;
  exact.reserve(name.size());
  exact.assign(name.begin(), name.end());
  exact.shrink_to_fit();
  return exact;
}

// Substitutions repeat text the reader keeps in 8 KiB: each byte of the name writes at most that.
constexpr std::size_t most_text_per_byte = 8192;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::vector<char> name = name_from(data, size);
  const std::size_t enough = data[2] == 0 ? std::string::npos : data[2];
  std::string text;
  const bool whole = vorn::append_demangled_start(std::string_view(name.data(), name.size()), text, enough);
  if (text.size() > most_text_per_byte * (name.size() + 1)) std::abort();
  // The runtime reads a name up to its first zero byte, as a file's string table ends it.
  if (std::find(name.begin(), name.end(), '\0') != name.end()) return 0;
  const auto demangled = runtime_text(name);
  if (demangled == nullptr) return 0;
  const std::string_view runtime(demangled.get());
  if (!runtime.starts_with(text)) std::abort();
  if (whole && runtime != text) std::abort();
  return 0;
}
