#include "net/payload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

// The tag and a whole file made with the default key, written down once so that a changed
// constant cannot silently orphan the files already on a store.
constexpr const char* default_tag = "F924D968C";
constexpr const char* fixture_wrapped = "93969CED99A18D8C01E2070726F924D968C";

Text tag() { return payload_tag(default_unwrap_key); }

// Masked upper-case hex of `plain` without a tag.
Text masked_hex(std::string_view plain) {
  const Text wrapped = wrap_payload(plain, default_unwrap_key);
  return wrapped.substr(0, wrapped.size() - payload_tag_length);
}

TEST(PayloadTag, IsFixedByTheKey) {
  EXPECT_EQ(tag(), default_tag);
  EXPECT_EQ(payload_tag("abcdefg").size(), 9u);
  EXPECT_NE(payload_tag("abcdefg"), tag());
}

TEST(UnwrapPayload, Fixture) {
  EXPECT_EQ(unwrap_payload(fixture_wrapped, default_unwrap_key), gbk("商品名字[竇]|"));
  EXPECT_EQ(wrap_payload(gbk("商品名字[竇]|"), default_unwrap_key), fixture_wrapped);
}

TEST(UnwrapPayload, RejectsEverythingButTheExactTag) {
  const Text body = masked_hex("abc");
  const Text lower_tag = ascii_lower(tag());
  const Text rejected[] = {
      "",
      "12345678",
      body + lower_tag,
      body + tag() + "\r\n",
      body + tag() + " ",
      " " + tag().substr(1),
      body + payload_tag("abcdefg"),
      body.substr(0, 4),
  };
  for (const Text& wrapped : rejected) {
    SCOPED_TRACE(wrapped);
    EXPECT_EQ(unwrap_payload(wrapped, default_unwrap_key), "");
  }
  // The right tag with nothing before it is accepted, and there is nothing to decode.
  EXPECT_EQ(unwrap_payload(tag(), default_unwrap_key), "");
  // Another key reads only its own files.
  EXPECT_EQ(unwrap_payload(body + tag(), "abcdefg"), "");
  EXPECT_EQ(unwrap_payload(body + tag(), default_unwrap_key), "abc");
}

TEST(UnwrapPayload, BodyDecodingEdges) {
  const std::uint8_t m = payload_mask;
  auto hex2 = [](std::uint8_t b) {
    const char* d = "0123456789ABCDEF";
    return Text{d[b >> 4], d[b & 15]};
  };
  // The character that the digit rule reads as `value`: alone at the end of an odd body, the
  // mask's own value decodes to a zero byte.
  auto digit_of_value = [](int value) {
    return static_cast<char>(value < 10   ? '0' + value
                             : value < 42 ? 'A' + value - 10
                                          : 'a' + value - 10);
  };
  struct Case {
    const char* why;
    Text body;
    Text plain;
  };
  const Case cases[] = {
      {"lower-case digits", ascii_lower(masked_hex("Hi!\x7F")), "Hi!\x7F"},
      {"mixed-case digits", "3" + Text("b") + "3B", "aa"},
      {"odd body: the last digit alone", masked_hex("ab") + "7", Text("ab") + char(0x07 ^ m)},
      {"a zero plain byte ends the text", masked_hex("ab") + hex2(m) + masked_hex("cd"), "ab"},
      {"a zero at the start", hex2(m) + masked_hex("cd"), ""},
      {"a zero in the odd last digit", masked_hex("ab") + Text(1, digit_of_value(m)), "ab"},
      // Characters that are no hex digits are decoded by the digit rule: g is 16, a space -16.
      {"non-hex digits", "4g" + Text("0 "), Text(1, char(80 ^ m)) + char(0xF0 ^ m)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(unwrap_payload(c.body + tag(), default_unwrap_key), c.plain);
  }
}

TEST(UnwrapPayload, ZeroFoundBeyondTheFirstBlock) {
  // Long enough that the zero lies past the decoder's first block and off a vector boundary.
  Text plain(200'003, 'x');
  Text wrapped = masked_hex(plain);
  wrapped.replace(2 * 150'001, 2, "5A");
  EXPECT_EQ(unwrap_payload(wrapped + tag(), default_unwrap_key), Text(150'001, 'x'));
}

Text random_gbk(std::mt19937& rng, std::size_t characters) {
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<int> ascii(1, 0x7F);
  std::uniform_int_distribution<int> lead(0x81, 0xFE);
  std::uniform_int_distribution<int> trail(0x40, 0xFE);
  Text text;
  for (std::size_t i = 0; i < characters; ++i) {
    if (kind(rng) == 0) {
      text.push_back(static_cast<char>(ascii(rng)));
    } else {
      int t = trail(rng);
      if (t == 0x7F) t = 0x80;
      text.push_back(static_cast<char>(lead(rng)));
      text.push_back(static_cast<char>(t));
    }
  }
  return text;
}

TEST(UnwrapPayload, RoundTripsRandomGbkTexts) {
  std::mt19937 rng(20161113);
  std::uniform_int_distribution<std::size_t> length(0, 3000);
  for (int round = 0; round < 200; ++round) {
    const Text plain = random_gbk(rng, length(rng));
    const Text wrapped = wrap_payload(plain, default_unwrap_key);
    ASSERT_EQ(wrapped.size(), 2 * plain.size() + 9);
    ASSERT_EQ(unwrap_payload(wrapped, default_unwrap_key), plain) << "round " << round;
    ASSERT_EQ(unwrap_payload(ascii_lower(wrapped.substr(0, 2 * plain.size())) + tag(),
                             default_unwrap_key),
              plain);
  }
}

TEST(Md5Hex, KnownDigestsAndForms) {
  EXPECT_EQ(md5_hex({}), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5_hex(to_bytes("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5_hex(to_bytes("abc"), true), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(md5_hex(to_bytes("abc"), false, true), "3cd24fb0d6963f7d");
  EXPECT_EQ(md5_hex(to_bytes("abc"), true, true), "3CD24FB0D6963F7D");
  const Bytes with_zero = {'a', 0, 'b'};
  EXPECT_EQ(md5_hex(with_zero), "70350f6027bce3713f6b76473084309b");
}

TEST(HashHex, FailuresGiveTheEmptyText) {
  const Bytes abc = to_bytes("abc");
  EXPECT_EQ(hash_hex(abc, CALG_MD5, 16), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(hash_hex(abc, 0x8004, 20), "");  // an algorithm we do not offer
  EXPECT_EQ(hash_hex(abc, 0, 16), "");
  EXPECT_EQ(hash_hex(abc, CALG_MD5, 15), "");  // the digest does not fit
  EXPECT_EQ(hash_hex(abc, CALG_MD5, 0), "");
  EXPECT_EQ(hash_hex(abc, CALG_MD5, -1), "");
  // A larger buffer holds the same digest.
  EXPECT_EQ(hash_hex(abc, CALG_MD5, 64), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(HexToInt64, Table) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"ff", 255},
      {"FF", 255},
      {"1", 1},
      {"", 0},
      {"4g", 80},
      {" ", -16},
      {"7fffffffffffffff", INT64_MAX},
      {"ffffffffffffffff", -1},
      {"8000000000000000", INT64_MIN},
      {"100000000", 0x100000000},
      {"1ffffffffffffffff", -1},  // only the last sixteen count
      {"123456789abcdef01", 0x23456789abcdef01},
  };
  for (const auto& [hex, value] : cases) {
    SCOPED_TRACE(hex);
    EXPECT_EQ(hex_to_int64(hex), value);
  }
  // Every byte value has a digit; large ones wrap instead of overflowing.
  EXPECT_EQ(hex_to_int64("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"),
            static_cast<std::int64_t>(0xA8ULL * 0x1111111111111111ULL));
}

TEST(HexToBytes, EveryPairFollowsTheDigitRule) {
  // All 65536 pairs in one text, so every vector lane and the scalar tail see every byte.
  Text hex;
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      hex.push_back(static_cast<char>(x));
      hex.push_back(static_cast<char>(y));
    }
  }
  for (std::size_t cut : {hex.size(), hex.size() - 1, hex.size() - 31, std::size_t{33}}) {
    const std::string_view piece(hex.data() + 2, cut - 2);  // odd offset into the block
    const Bytes bytes = hex_to_bytes(piece);
    ASSERT_EQ(bytes.size(), (piece.size() + 1) / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto expected = static_cast<std::uint8_t>(hex_to_int64(piece.substr(2 * i, 2)));
      ASSERT_EQ(bytes[i], expected) << "pair " << i << " of a cut at " << cut;
    }
  }
  EXPECT_TRUE(hex_to_bytes("").empty());
  EXPECT_EQ(hex_to_bytes("a"), Bytes{10});
}

TEST(UnwrapKey, SevenLowerCaseLetters) {
  const std::pair<const char*, bool> cases[] = {
      {"vornikq", true},
      {"abcdefg", true},
      {"abcdef", false},
      {"abcdefgh", false},
      {"Abcdefg", false},
      {"abc1efg", false},
      {"", false},
      {"abc efg", false},
      {"abc\xE1"
       "efg",
       false},
  };
  for (const auto& [key, valid] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(valid_unwrap_key(key), valid);
  }
  EXPECT_TRUE(valid_unwrap_key(default_unwrap_key));
}

TEST(UnwrapKey, ComesFromTheSettingWhenValid) {
  // unwrap_key reads the setting once per process, so each case runs in a child.
  auto key_is = [](const char* setting, const char* expected) {
    if (setting != nullptr) {
      setenv("VORNIK_UNWRAP_KEY", setting, 1);
    } else {
      unsetenv("VORNIK_UNWRAP_KEY");
    }
    std::exit(unwrap_key() == expected ? 0 : 1);
  };
  EXPECT_EXIT(key_is("abcdefg", "abcdefg"), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(key_is(nullptr, default_unwrap_key), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(key_is("ABCDEFG", default_unwrap_key), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(key_is("", default_unwrap_key), testing::ExitedWithCode(0), "");
}

}  // namespace
