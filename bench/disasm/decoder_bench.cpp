// Decode-only and decode+text throughput on real 32-bit code, beside Zydis's decoder and Zydis's
// decoder+formatter on the same bytes, with the ratios printed after the runs.
#include <Zydis/Zydis.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "disasm/decoder.h"
#include "disasm/instruction_text.h"

namespace {

using namespace vorn;

// The code, followed by a buffer's worth of zero bytes so that every offset has 16 readable.
const std::vector<std::uint8_t>& code() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream file(I386_CODE_PATH, std::ios::binary);
    std::vector<std::uint8_t> loaded{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    loaded.resize(loaded.size() + instruction_buffer_size, 0);
    return loaded;
  }();
  return bytes;
}

std::size_t code_size() { return code().size() - instruction_buffer_size; }

constexpr std::uint32_t decode_options =
    decode_option::short_numbers | decode_option::signed_displacements | decode_option::nop_runs;

std::span<const std::uint8_t, instruction_buffer_size> window_at(std::size_t offset) {
  return std::span<const std::uint8_t, instruction_buffer_size>(code().data() + offset, instruction_buffer_size);
}

void finish(benchmark::State& state, std::int64_t instructions) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(code_size()));
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
}

void vorn_decode(benchmark::State& state) {
  Instruction in;
  std::int64_t instructions = 0;
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < code_size(); ++instructions)
      offset += static_cast<std::size_t>(decode_instruction(window_at(offset), 32, offset, decode_options, &plain_text_hooks, in));
    benchmark::DoNotOptimize(in);
  }
  finish(state, instructions);
}

void vorn_decode_text(benchmark::State& state) {
  Instruction in;
  InstructionText text;
  std::int64_t instructions = 0;
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < code_size(); ++instructions) {
      offset += static_cast<std::size_t>(decode_instruction(window_at(offset), 32, offset, decode_options, &plain_text_hooks, in));
      text.annotations.clear();
      format_instruction(in, text);
    }
    benchmark::DoNotOptimize(text);
  }
  finish(state, instructions);
}

ZydisDecoder zydis_decoder() {
  ZydisDecoder decoder;
  ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
  return decoder;
}

// Zydis's length, or 1 for bytes it rejects (the way a listing steps over them).
std::size_t zydis_step(ZyanStatus status, const ZydisDecodedInstruction& instruction) {
  return ZYAN_SUCCESS(status) ? instruction.length : 1;
}

void zydis_decode(benchmark::State& state) {
  const ZydisDecoder decoder = zydis_decoder();
  ZydisDecodedInstruction instruction;
  std::int64_t instructions = 0;
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < code_size(); ++instructions) {
      const ZyanStatus status = ZydisDecoderDecodeInstruction(&decoder, nullptr, code().data() + offset,
                                                              instruction_buffer_size, &instruction);
      offset += zydis_step(status, instruction);
    }
    benchmark::DoNotOptimize(instruction);
  }
  finish(state, instructions);
}

void zydis_decode_format(benchmark::State& state) {
  const ZydisDecoder decoder = zydis_decoder();
  ZydisFormatter formatter;
  ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
  ZydisDecodedInstruction instruction;
  ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
  char text[256];
  std::int64_t instructions = 0;
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < code_size(); ++instructions) {
      const ZyanStatus status =
          ZydisDecoderDecodeFull(&decoder, code().data() + offset, instruction_buffer_size, &instruction, operands);
      if (ZYAN_SUCCESS(status))
        ZydisFormatterFormatInstruction(&formatter, &instruction, operands, instruction.operand_count_visible,
                                        text, sizeof(text), offset, ZYAN_NULL);
      offset += zydis_step(status, instruction);
    }
    benchmark::DoNotOptimize(text);
  }
  finish(state, instructions);
}

BENCHMARK(vorn_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(zydis_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(vorn_decode_text)->Unit(benchmark::kMillisecond);
BENCHMARK(zydis_decode_format)->Unit(benchmark::kMillisecond);

// The console report, keeping the byte rates to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto rate = run.counters.find("bytes_per_second");
      if (rate != run.counters.end()) rates_[run.benchmark_name()] = rate->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_ratios() const {
    std::printf("\n%zu bytes of i386 code from %s\n", code_size(), I386_CODE_PATH);
    print_ratio("decode only", "vorn_decode", "zydis_decode");
    print_ratio("decode + text", "vorn_decode_text", "zydis_decode_format");
  }

 private:
  void print_ratio(const char* what, const std::string& ours, const std::string& theirs) const {
    const auto a = rates_.find(ours);
    const auto b = rates_.find(theirs);
    if (a == rates_.end() || b == rates_.end() || b->second <= 0) return;
    std::printf("%-14s %7.1f MB/s beside Zydis %7.1f MB/s: ratio %.2f (goal 2.00)\n", what, a->second / 1e6,
                b->second / 1e6, a->second / b->second);
  }

  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (code_size() == 0) {
    std::fprintf(stderr, "no code in %s\n", I386_CODE_PATH);
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
