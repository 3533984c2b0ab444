// vornik-wrap IN OUT: wraps a plain GBK catalogue file into the form the store serves, with the
// key the program unwraps with (VORNIK_UNWRAP_KEY, or the built-in one). "-" is standard input
// or output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/payload.h"

namespace {

bool read_all(const std::string& path, std::string& out) {
  std::FILE* in = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (in == nullptr) return false;
  char chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) out.append(chunk, got);
  const bool failed = std::ferror(in) != 0;
  if (in != stdin) std::fclose(in);
  return !failed;
}

bool write_all(const std::string& path, const std::string& data) {
  std::FILE* out = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
  ok = (out == stdout ? std::fflush(out) : std::fclose(out)) == 0 && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr,
                 "usage: vornik-wrap IN OUT\n"
                 "  wraps the plain GBK catalogue IN into the store file OUT (\"-\": standard\n"
                 "  input or output), with the key of VORNIK_UNWRAP_KEY or the built-in one\n");
    return 2;
  }
  const char* setting = std::getenv("VORNIK_UNWRAP_KEY");
  if (setting != nullptr && !valid_unwrap_key(setting)) {
    std::fprintf(stderr, "vornik-wrap: VORNIK_UNWRAP_KEY must be seven lower-case letters a-z\n");
    return 2;
  }
  std::string plain;
  if (!read_all(argv[1], plain)) {
    std::fprintf(stderr, "vornik-wrap: cannot read %s\n", argv[1]);
    return 1;
  }
  // The program reads a downloaded file only up to its first zero byte.
  if (plain.find('\0') != std::string::npos) {
    std::fprintf(stderr, "vornik-wrap: %s holds a zero byte; a catalogue is text\n", argv[1]);
    return 1;
  }
  if (!write_all(argv[2], wrap_payload(plain, unwrap_key()))) {
    std::fprintf(stderr, "vornik-wrap: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
