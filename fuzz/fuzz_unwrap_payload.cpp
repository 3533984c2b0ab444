// unwrap_payload on any download, and the hex decoding under it.
#include <cstdlib>
#include <cstring>

#include "net/payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view key = default_unwrap_key;

  // As downloaded, and with the right tag, so that the body is always decoded.
  (void)unwrap_payload(input, key);
  const Text tagged = Text(input) + payload_tag(key);
  const Text plain = unwrap_payload(tagged, key);
  if (plain.size() > (input.size() + 1) / 2 || plain.find('\0') != Text::npos) std::abort();

  // The fast decoder agrees with the digit rule pair by pair.
  const Bytes bytes = hex_to_bytes(input);
  if (bytes.size() != (input.size() + 1) / 2) std::abort();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != static_cast<std::uint8_t>(hex_to_int64(input.substr(2 * i, 2)))) std::abort();
  }
  (void)hex_to_int64(input);

  // Wrapping any text without zero bytes and unwrapping it gives it back.
  const Text text(input.substr(0, std::min(input.find('\0'), input.size())));
  if (unwrap_payload(wrap_payload(text, key), key) != text) std::abort();
  return 0;
}
