// split_text with any text and separator: joining the pieces gives the text back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "runtime/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string separator = in.ConsumeRandomLengthString(8);
  const std::string text = in.ConsumeRemainingBytesAsString();

  const TextArray pieces = split_text(text, separator);
  if (text.empty() != pieces.empty()) std::abort();
  Text joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += separator;
    joined += pieces[i];
  }
  // One empty piece after a final separator is dropped, so that separator is missing.
  if (joined != text && joined + separator != text) std::abort();
  return 0;
}
