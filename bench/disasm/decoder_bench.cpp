// Decode-only and decode+text throughput on real code, beside Zydis's decoder and Zydis's
// decoder+formatter on the same bytes, with the ratios printed after the runs: the .text of the
// i386 C library (cut out when the benchmark is built) in 32-bit mode, and the .text of the
// system's x86-64 C library (read from the ELF file when the benchmark runs) in 64-bit mode.
// On a shared machine run it with --benchmark_repetitions=9
// --benchmark_enable_random_interleaving=true: the ratios then come from medians of runs taken
// in turns, so that a change of load between two benchmarks does not skew them.
#include <Zydis/Zydis.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "disasm/decoder.h"
#include "disasm/instruction_text.h"

namespace {

using namespace vorn;

constexpr const char* x86_64_library = "/lib/x86_64-linux-gnu/libc.so.6";

std::vector<std::uint8_t> file_bytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

template <typename T>
T read_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

// The .text section of a little-endian ELF64 file, or nothing.
std::vector<std::uint8_t> elf64_text(const std::vector<std::uint8_t>& elf) {
  // The check covers the ELF magic, the 64-bit class and little-endian data; a file shorter than
  // its 64-byte header gives nothing.
  if (elf.size() < 64 || std::memcmp(elf.data(), "\x7F" "ELF\x02\x01", 6) != 0) return {};
  // Standard ELF64 header fields: section table offset, entry size, entry count and the index of
  // the section-name string table.
  const auto section_table = read_at<std::uint64_t>(elf, 0x28);
  const auto entry_size = read_at<std::uint16_t>(elf, 0x3A);
  const auto count = read_at<std::uint16_t>(elf, 0x3C);
  const auto names_index = read_at<std::uint16_t>(elf, 0x3E);
  // Offset of section header `i`; each read through read_at yields zero past the end, so a
  // truncated table finds no name and gives nothing.
  const auto section = [&](std::size_t i) { return section_table + i * entry_size; };
  // The sh_offset of the string-table section, where section names are looked up.
  const auto names = read_at<std::uint64_t>(elf, section(names_index) + 0x18);
  for (std::size_t i = 0; i < count; ++i) {
    const auto name = read_at<std::uint32_t>(elf, section(i));
    // Comparing 6 bytes takes in the terminating NUL, so only a section named exactly ".text"
    // matches, not ".text.startup".
    if (names + name + 6 > elf.size() || std::memcmp(elf.data() + names + name, ".text", 6) != 0) continue;
    const auto offset = read_at<std::uint64_t>(elf, section(i) + 0x18);
    const auto size = read_at<std::uint64_t>(elf, section(i) + 0x20);
    // Written as `size > elf.size() - offset` so that a huge offset plus size cannot wrap around
    // and pass the check.
    if (offset > elf.size() || size > elf.size() - offset) return {};
    return {elf.begin() + static_cast<std::ptrdiff_t>(offset), elf.begin() + static_cast<std::ptrdiff_t>(offset + size)};
  }
  return {};
}

// The code of a mode, followed by a buffer's worth of zero bytes so that every offset has 16
// readable.
struct Code {
  const char* source;
  std::vector<std::uint8_t> bytes;
  // The code's own length; the padding is left out of the byte counts and of the loops' end.
  std::size_t size() const { return bytes.size() - instruction_buffer_size; }
};

Code padded(const char* source, std::vector<std::uint8_t> bytes) {
  // With a 16-byte buffer, 1000 code bytes become 1016, so the window at the last offset, 999,
  // ends at byte 1015.
  bytes.resize(bytes.size() + instruction_buffer_size, 0);
  return Code{source, std::move(bytes)};
}

// Each mode's bytes are read once, on the first call; main calls this first, so no benchmark's
// timing includes the reading. Any mode other than 64 gives the i386 code.
const Code& code(int mode_bits) {
  // I386_CODE_PATH comes from the build.
  static const Code i386 = padded(I386_CODE_PATH, file_bytes(I386_CODE_PATH));
  static const Code x86_64 = padded(x86_64_library, elf64_text(file_bytes(x86_64_library)));
  return mode_bits == 64 ? x86_64 : i386;
}

constexpr std::uint32_t decode_options =
    decode_option::short_numbers | decode_option::signed_displacements | decode_option::nop_runs;

void finish(benchmark::State& state, const Code& c, std::int64_t instructions) {
  // Counts only code bytes per pass; the instruction counter accumulates over all passes and
  // kIsRate divides it by the run's time.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(c.size()));
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}

// The fixed extent is always readable because `padded` appended a full buffer after the last code
// byte.
std::span<const std::uint8_t, instruction_buffer_size> window_at(const Code& c, std::size_t offset) {
  return std::span<const std::uint8_t, instruction_buffer_size>(c.bytes.data() + offset, instruction_buffer_size);
}

void vorn_decode(benchmark::State& state, int mode_bits) {
  const Code& c = code(mode_bits);
  Instruction in;
  std::int64_t instructions = 0;
  for (auto _ : state) {
    // Each step advances by the length decode_instruction returns; the offset doubles as the
    // instruction's address.
    for (std::size_t offset = 0; offset < c.size(); ++instructions)
      offset += static_cast<std::size_t>(decode_instruction(window_at(c, offset), mode_bits, offset, decode_options, &plain_text_hooks, in));
    // Keeps the last decoded instruction observable so the decoding is not optimised away.
    benchmark::DoNotOptimize(in);
  }
  finish(state, c, instructions);
}

void vorn_decode_text(benchmark::State& state, int mode_bits) {
  const Code& c = code(mode_bits);
  Instruction in;
  InstructionText text;
  std::int64_t instructions = 0;
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < c.size(); ++instructions) {
      offset += static_cast<std::size_t>(decode_instruction(window_at(c, offset), mode_bits, offset, decode_options, &plain_text_hooks, in));
      // `text` is reused for every instruction; its annotations are emptied before each one is
      // formatted.
      text.annotations.clear();
      format_instruction(in, text);
    }
    benchmark::DoNotOptimize(text);
  }
  finish(state, c, instructions);
}

ZydisDecoder zydis_decoder(int mode_bits) {
  ZydisDecoder decoder;
  // 64 selects long mode with a 64-bit stack; any other value gives 32-bit legacy mode.
  if (mode_bits == 64) ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
  else ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
  return decoder;
}

// Zydis's length, or 1 for bytes it rejects (the way a listing steps over them).
std::size_t zydis_step(ZyanStatus status, const ZydisDecodedInstruction& instruction) {
  return ZYAN_SUCCESS(status) ? instruction.length : 1;
}

void zydis_decode(benchmark::State& state, int mode_bits) {
  const Code& c = code(mode_bits);
  const ZydisDecoder decoder = zydis_decoder(mode_bits);
  ZydisDecodedInstruction instruction;
  std::int64_t instructions = 0;
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < c.size(); ++instructions) {
      // No decoder context is passed, so this step decodes the instruction alone.
      const ZyanStatus status = ZydisDecoderDecodeInstruction(&decoder, nullptr, c.bytes.data() + offset,
                                                              instruction_buffer_size, &instruction);
      offset += zydis_step(status, instruction);
    }
    benchmark::DoNotOptimize(instruction);
  }
  finish(state, c, instructions);
}

void zydis_decode_format(benchmark::State& state, int mode_bits) {
  const Code& c = code(mode_bits);
  const ZydisDecoder decoder = zydis_decoder(mode_bits);
  ZydisFormatter formatter;
  ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
  ZydisDecodedInstruction instruction;
  ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
  char text[256];
  std::int64_t instructions = 0;
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < c.size(); ++instructions) {
      // Decodes the operands too, as the formatter needs them.
      const ZyanStatus status =
          ZydisDecoderDecodeFull(&decoder, c.bytes.data() + offset, instruction_buffer_size, &instruction, operands);
      // Rejected bytes are not formatted but still counted as an instruction and stepped over by
      // one byte.
      if (ZYAN_SUCCESS(status))
        ZydisFormatterFormatInstruction(&formatter, &instruction, operands, instruction.operand_count_visible,
                                        text, sizeof(text), offset, ZYAN_NULL);
      offset += zydis_step(status, instruction);
    }
    benchmark::DoNotOptimize(text);
  }
  finish(state, c, instructions);
}

// Registered names come out as "vorn_decode/32" and so on; print_ratios builds the same names, so
// renaming one breaks its ratio line.
BENCHMARK_CAPTURE(vorn_decode, 32, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(zydis_decode, 32, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vorn_decode_text, 32, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(zydis_decode_format, 32, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vorn_decode, 64, 64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(zydis_decode, 64, 64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(vorn_decode_text, 64, 64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(zydis_decode_format, 64, 64)->Unit(benchmark::kMillisecond);

// The console report, keeping the byte rates to print the ratios at the end: of the medians
// when the runs are repeated, else of the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // The counter SetBytesProcessed produces.
      const auto rate = run.counters.find("bytes_per_second");
      // Without repetitions the plain iteration run is kept; with them only the median aggregate,
      // so the individual repetitions never overwrite it.
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (rate != run.counters.end() && (single || run.aggregate_name == "median"))
        rates_[run.run_name.str()] = rate->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints, per mode, the code size and its source, then the two ratios.
  void print_ratios() const {
    for (const int mode : {32, 64}) {
      const std::string suffix = "/" + std::to_string(mode);
      std::printf("\n%zu bytes of %d-bit code from %s\n", code(mode).size(), mode, code(mode).source);
      print_ratio("decode only", "vorn_decode" + suffix, "zydis_decode" + suffix);
      print_ratio("decode + text", "vorn_decode_text" + suffix, "zydis_decode_format" + suffix);
    }
  }

 private:
  void print_ratio(const char* what, const std::string& ours, const std::string& theirs) const {
    const auto a = rates_.find(ours);
    const auto b = rates_.find(theirs);
    // A benchmark left out by a filter, or a peer rate of zero, drops that line instead of
    // printing a bad ratio.
    if (a == rates_.end() || b == rates_.end() || b->second <= 0) return;
    // For example 600 MB/s beside 200 MB/s prints ratio 3.00, just meeting the goal.
    std::printf("%-14s %7.1f MB/s beside Zydis %7.1f MB/s: ratio %.2f (goal 3.00)\n", what, a->second / 1e6,
                b->second / 1e6, a->second / b->second);
  }

  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Arguments the library did not consume end the program with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const int mode : {32, 64}) {
    // Loads both modes' code before any run; empty code, from a missing file or no .text section,
    // stops the program with status 1.
    if (code(mode).size() == 0) {
      std::fprintf(stderr, "no code in %s\n", code(mode).source);
      return 1;
    }
  }
  RatioReporter reporter;
  // Results pass through the reporter, which records the byte rates as it prints them.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The ratios come after every benchmark has run, so each pair is complete.
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
