#include "net/payload.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char upper_hex_digits[] = "0123456789ABCDEF";

// The digit value of any byte: letters from 'a' and from 'A' count on from ten, everything
// else counts from '0'. No byte is rejected.
constexpr int digit_value(unsigned char ch) {
  if (ch >= 0x61) return ch - 87;
  if (ch >= 0x41) return ch - 55;
  return ch - 48;
}

// A pair XY decodes to (16 * value(X) + value(Y)) mod 256, which only needs the low four
// bits of value(X) and the low eight of value(Y).
struct DigitTables {
  std::array<std::uint8_t, 256> high{};
  std::array<std::uint8_t, 256> low{};
  constexpr DigitTables() {
    for (int c = 0; c < 256; ++c) {
      const int v = digit_value(static_cast<unsigned char>(c));
      high[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((v & 0x0F) << 4);
      low[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(v & 0xFF);
    }
  }
};
constexpr DigitTables digit_tables;

// Decodes `pairs` pairs of characters from `in` into `out`, each byte combined with `mask`.
void decode_pairs(const unsigned char* in, std::size_t pairs, std::uint8_t* out,
                  std::uint8_t mask) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen characters (eight pairs) at a time, with the digit rule computed for every byte
  // value, so the result is the same as the tables' for any input.
  const __m128i c48 = _mm_set1_epi8(48);
  const __m128i c7 = _mm_set1_epi8(7);
  const __m128i c32 = _mm_set1_epi8(32);
  const __m128i lim_a_upper = _mm_set1_epi8(0x41);
  const __m128i lim_a_lower = _mm_set1_epi8(0x61);
  const __m128i low_byte = _mm_set1_epi16(0x00FF);
  const __m128i low_nibble = _mm_set1_epi16(0x000F);
  const __m128i mask_bytes = _mm_set1_epi8(static_cast<char>(mask));
  auto values = [&](__m128i c) {
    // Unsigned c >= limit is max(c, limit) == c.
    const __m128i ge_a_upper = _mm_cmpeq_epi8(_mm_max_epu8(c, lim_a_upper), c);
    const __m128i ge_a_lower = _mm_cmpeq_epi8(_mm_max_epu8(c, lim_a_lower), c);
    __m128i v = _mm_sub_epi8(c, c48);
    v = _mm_sub_epi8(v, _mm_and_si128(ge_a_upper, c7));
    return _mm_sub_epi8(v, _mm_and_si128(ge_a_lower, c32));
  };
  auto combine = [&](__m128i v) {
    // Each 16-bit lane holds value(X) in its low byte and value(Y) in its high byte.
    const __m128i high = _mm_slli_epi16(_mm_and_si128(v, low_nibble), 4);
    const __m128i low = _mm_srli_epi16(v, 8);
    return _mm_and_si128(_mm_add_epi16(high, low), low_byte);
  };
  for (; i + 16 <= pairs; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i + 16));
    const __m128i bytes = _mm_packus_epi16(combine(values(a)), combine(values(b)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(bytes, mask_bytes));
  }
#endif
  for (; i < pairs; ++i) {
    out[i] = static_cast<std::uint8_t>(
        (digit_tables.high[in[2 * i]] + digit_tables.low[in[2 * i + 1]]) ^ mask);
  }
}

struct DigestContextFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

const EVP_MD* digest_for(unsigned algorithm_id) {
  switch (algorithm_id) {
    case CALG_MD5:
      return EVP_md5();
    default:
      return nullptr;
  }
}

}  // namespace

const Text& unwrap_key() {
  static const Text key = [] {
    const char* setting = std::getenv("VORNIK_UNWRAP_KEY");
    if (setting != nullptr && valid_unwrap_key(setting)) return Text(setting);
    return Text(default_unwrap_key);
  }();
  return key;
}

bool valid_unwrap_key(std::string_view key) {
  if (key.size() != 7) return false;
  for (char c : key) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

Text payload_tag(std::string_view key) {
  return ascii_upper(text_mid(md5_hex(to_bytes(key)), tag_position, payload_tag_length));
}

Text unwrap_payload(std::string_view wrapped, std::string_view key) {
  const std::size_t tag_length = static_cast<std::size_t>(payload_tag_length);
  const std::size_t body_length = wrapped.size() > tag_length ? wrapped.size() - tag_length : 0;
  if (wrapped.substr(body_length) != payload_tag(key)) return {};
  const std::string_view body = wrapped.substr(0, body_length);

  if (process_events_wanted()) {
    // The user-interface thread keeps handling its messages while it decodes.
    Bytes decoded = hex_to_bytes(body);
    Text plain;
    plain.reserve(decoded.size());
    for (std::uint8_t b : decoded) {
      const auto c = static_cast<std::uint8_t>(b ^ payload_mask);
      if (c == 0) break;
      plain.push_back(static_cast<char>(c));
    }
    return plain;
  }

  // Decode block by block so that a zero byte early on ends the work there.
  const auto* in = reinterpret_cast<const unsigned char*>(body.data());
  const std::size_t pairs = body.size() / 2;
  const std::size_t total = pairs + body.size() % 2;
  Text plain(total, '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(plain.data());
  constexpr std::size_t block = 64 * 1024;
  for (std::size_t done = 0; done < pairs;) {
    const std::size_t n = std::min(block, pairs - done);
    decode_pairs(in + 2 * done, n, out + done, payload_mask);
    if (const void* zero = std::memchr(out + done, 0, n)) {
      plain.resize(static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - out));
      return plain;
    }
    done += n;
  }
  if (total > pairs) {
    // An odd body: its last character decodes alone.
    out[pairs] = static_cast<std::uint8_t>(digit_tables.low[in[2 * pairs]] ^ payload_mask);
    if (out[pairs] == 0) plain.resize(pairs);
  }
  return plain;
}

Text wrap_payload(std::string_view plain, std::string_view key) {
  Text wrapped;
  wrapped.reserve(plain.size() * 2 + payload_tag_length);
  for (char ch : plain) {
    const auto b = static_cast<std::uint8_t>(static_cast<std::uint8_t>(ch) ^ payload_mask);
    wrapped.push_back(upper_hex_digits[b >> 4]);
    wrapped.push_back(upper_hex_digits[b & 0x0F]);
  }
  wrapped += payload_tag(key);
  return wrapped;
}

Text md5_hex(const Bytes& data, bool upper_case, bool short16) {
  Text digest = hash_hex(data, CALG_MD5, 16);
  if (!upper_case) digest = ascii_lower(digest);
  if (short16) return text_mid(digest, 9, 16);
  return digest;
}

Text hash_hex(const Bytes& data, unsigned algorithm_id, int hash_length) {
  const EVP_MD* md = digest_for(algorithm_id);
  if (md == nullptr || hash_length < 1) return {};
  std::unique_ptr<EVP_MD_CTX, DigestContextFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) return {};
  if (!data.empty() && EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1) return {};
  // Like a hash read into a buffer of `hash_length` bytes: too small a buffer is a failure.
  if (hash_length < EVP_MD_get_size(md)) return {};
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), value, &length) != 1) return {};
  Text hex;
  hex.reserve(2 * length);
  for (unsigned int k = 0; k < length; ++k) {
    hex.push_back(upper_hex_digits[value[k] >> 4]);
    hex.push_back(upper_hex_digits[value[k] & 0x0F]);
  }
  return hex;
}

Bytes hex_to_bytes(std::string_view hex) {
  const std::size_t length = hex.size();
  Bytes bytes;
  if (process_events_wanted()) {
    // Checked once: only the thread that owns the windows takes this road.
    bytes.reserve((length + 1) / 2);
    for (std::size_t i = 0; i < length; i += 2) {
      bytes.push_back(static_cast<std::uint8_t>(hex_to_int64(hex.substr(i, 2))));
      process_events();
    }
    return bytes;
  }
  const std::size_t pairs = length / 2;
  bytes.resize(pairs + length % 2);
  const auto* in = reinterpret_cast<const unsigned char*>(hex.data());
  decode_pairs(in, pairs, bytes.data(), 0);
  if (length % 2 != 0) bytes[pairs] = digit_tables.low[in[length - 1]];
  return bytes;
}

std::int64_t hex_to_int64(std::string_view hex) {
  // Only the last sixteen characters count; fewer stand as if padded with "0" on the left.
  if (hex.size() > 16) hex = hex.substr(hex.size() - 16);
  // Unsigned arithmetic: digits outside 0-15 wrap instead of overflowing.
  std::uint64_t value = 0;
  for (char ch : hex) {
    value = value * 16 + static_cast<std::uint64_t>(static_cast<std::int64_t>(
                             digit_value(static_cast<unsigned char>(ch))));
  }
  return static_cast<std::int64_t>(value);
}
