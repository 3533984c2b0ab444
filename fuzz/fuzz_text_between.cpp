// text_between and the find_text it rests on: any text, any markers, any start.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "net/text_between.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int from = in.ConsumeIntegral<int>();
  const bool case_insensitive = in.ConsumeBool();
  const std::string start = in.ConsumeRandomLengthString(64);
  const std::string end = in.ConsumeRandomLengthString(64);
  const std::string text = in.ConsumeRemainingBytesAsString();

  const Text value = text_between(text, start, end, from, case_insensitive);
  // Whatever comes back is a piece of the text.
  if (!value.empty() && text.find(value) == std::string::npos) std::abort();

  const int at = find_text(text, start, from, case_insensitive);
  if (at != -1 && (at < 1 || static_cast<std::size_t>(at) + start.size() > text.size() + 1))
    std::abort();
  return 0;
}
