// Wrapped store files: hex of the masked plain bytes followed by a nine-digit tag of the key.
#pragma once

#include <cstdint>

#include "runtime/text.h"

// Our own stand-in for the CryptoAPI algorithm identifier of MD5.
inline constexpr unsigned CALG_MD5 = 0x00008003;

// 1-based position of the tag within the key's 32-digit MD5 digest (1 to 24).
inline constexpr int tag_position = 11;
// The byte every plain byte is combined with by XOR.
inline constexpr std::uint8_t payload_mask = 0x5A;
inline constexpr int payload_tag_length = 9;

// The key every store file is wrapped with: the setting VORNIK_UNWRAP_KEY, or our default.
// Seven lower-case ASCII letters; see valid_unwrap_key.
const Text& unwrap_key();
bool valid_unwrap_key(std::string_view key);
inline constexpr const char* default_unwrap_key = "vornikq";

// The plain text, or the empty text when the tag does not match.
Text unwrap_payload(std::string_view wrapped, std::string_view key);
// The exact inverse: what the store holds for `plain` (which must hold no zero byte).
Text wrap_payload(std::string_view plain, std::string_view key);
// The nine upper-case digits every file made with `key` ends with.
Text payload_tag(std::string_view key);

Text md5_hex(const Bytes& data, bool upper_case = false, bool short16 = false);
Text hash_hex(const Bytes& data, unsigned algorithm_id, int hash_length);
Bytes hex_to_bytes(std::string_view hex);
std::int64_t hex_to_int64(std::string_view hex);
