// A small command for compare.sh:
//   unwrap_file make FILE MEGABYTES   writes a wrapped file of about that many megabytes
//   unwrap_file time FILE RUNS        unwraps it RUNS times in memory, prints the best time
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sample.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: unwrap_file make FILE MEGABYTES | time FILE RUNS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return usage();
  const std::string command = argv[1];
  const char* file = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);
  if (count < 1) return usage();

  if (command == "make") {
    const Text wrapped = sample_wrapped(static_cast<std::size_t>(count) << 20);
    std::ofstream out(file, std::ios::binary);
    out.write(wrapped.data(), static_cast<std::streamsize>(wrapped.size()));
    return out ? 0 : 1;
  }
  if (command != "time") return usage();

  Text wrapped;
  if (std::FILE* in = std::fopen(file, "rb")) {
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) wrapped.append(buffer, n);
    std::fclose(in);
  } else {
    std::perror(file);
    return 1;
  }
  double best = 1e300;
  std::size_t plain_size = 0;
  for (long run = 0; run < count; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    const Text plain = unwrap_payload(wrapped, unwrap_key());
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    plain_size = plain.size();
  }
  if (plain_size == 0) {
    std::fprintf(stderr, "unwrap_file: %s did not unwrap\n", file);
    return 1;
  }
  std::printf("%.6f %zu %zu\n", best, wrapped.size(), plain_size);
  return 0;
}
