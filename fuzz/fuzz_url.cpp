// The URL and header routines on any text and any options.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <optional>

#include "net/url.h"

// The options are consumed first so that all remaining bytes form the URL. levels is set only when
// a consumed flag says so.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool last_two_labels = in.ConsumeBool();
  const bool keep_port = in.ConsumeBool();
  std::optional<int> levels;
  if (in.ConsumeBool()) levels = in.ConsumeIntegral<int>();
  const std::string url = in.ConsumeRemainingBytesAsString();

  (void)url_host(url, last_two_labels, keep_port, levels);
  (void)url_host(url);
  (void)url_port(url);
  const Text path = url_path(url);
  // Every input, including empty or malformed ones, must give a path that begins with "/".
  if (path.empty() || path[0] != '/') std::abort();
  (void)header_value(url);
  return 0;
}
