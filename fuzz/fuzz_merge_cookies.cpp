// merge_cookies with any sent and any returned list.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "net/cookies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Text cookies = in.ConsumeRandomLengthString(4096);
  const std::string returned = in.ConsumeRemainingBytesAsString();

  const Text merged = merge_cookies(cookies, returned);
  if (merged != cookies) std::abort();
  // No entry of the merged list is a deletion, and none appears twice.
  const TextArray entries = split_text(merged, "; ");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].ends_with("=deleted")) std::abort();
    if (list_index_of(entries, entries[i]) != static_cast<int>(i + 1)) std::abort();
  }
  (void)dedupe_list(returned, cookies);
  return 0;
}
