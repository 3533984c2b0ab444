// unwrap_payload of a 32 MB store file on one thread. Target: at least 1 GB/s of wrapped input.
#include <benchmark/benchmark.h>

#include "sample.h"

namespace {

// The wrapped sample is built once, outside the timed loop, so each iteration times only
// unwrap_payload. The argument is the wrapped size in bytes: 32 << 20 is 33,554,432.
void BM_UnwrapPayload(benchmark::State& state) {
  const Text wrapped = sample_wrapped(static_cast<std::size_t>(state.range(0)));
  const Text& key = unwrap_key();
  for (auto _ : state) {
    Text plain = unwrap_payload(wrapped, key);
    benchmark::DoNotOptimize(plain.data());
    benchmark::ClobberMemory();
  }
  // The throughput counts wrapped input bytes, so the reported rate compares directly with the 1
  // GB/s target.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(wrapped.size()));
}
BENCHMARK(BM_UnwrapPayload)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

// Times the hex decoding alone on the same wrapped text, for comparison with the full unwrap.
void BM_HexToBytes(benchmark::State& state) {
  const Text wrapped = sample_wrapped(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Bytes bytes = hex_to_bytes(wrapped);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(wrapped.size()));
}
BENCHMARK(BM_HexToBytes)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
