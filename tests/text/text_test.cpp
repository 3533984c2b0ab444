/*
 * Checks the GBK-aware text helpers from runtime/text.h with GoogleTest, mostly as tables of
 * inputs and expected results that one loop per test runs through. Positions and indices count
 * from 1, with -1 for no match and an empty text for out of range. The GBK rows check that a
 * two-byte character is never split: a match or separator found on a character's second byte does
 * not count. Each row is labelled with SCOPED_TRACE so a failure names the row that broke.
 */
#include "runtime/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

// gbk turns UTF-8 into GBK bytes and utf8_from_gbk turns them back; the two characters become four
// bytes, two for each character.
TEST(Gbk, ConvertsBothWays) {
  const Text g = gbk("中国");
  EXPECT_EQ(g, "\xD6\xD0\xB9\xFA");
  EXPECT_EQ(utf8_from_gbk(g), "中国");
}

TEST(FindText, NeverMatchesOnASecondByte) {
  // 泄 is D0 B9, which stands across the two characters of 中国 (D6 D0 B9 FA).
  EXPECT_EQ(find_text(gbk("中国"), gbk("泄")), -1);
  // The real match starts at byte 3, counted from 1, which is the lead byte of the second
  // character.
  EXPECT_EQ(find_text(gbk("中国"), gbk("国")), 3);
}

namespace {

// One find_text call: start is the byte to search from, counted from 1, and position is the
// expected result counted from 1, or -1.
struct FindCase {
  Text text;
  Text wanted;
  int start;
  bool case_insensitive;
  int position;
};

TEST(FindText, Table) {
  const Text zhongguo = gbk("中国");  // D6 D0 B9 FA
  // In these rows a start below 1 behaves like 1, as the -5 row shows, and a start past the end
  // finds nothing. An empty wanted text matches at 1 from start 0 or 3 on "abc" but gives -1 from
  // start 4 and on an empty text. Case folding covers ASCII letters only, so the C1/E1 pair stays
  // unequal.
  const FindCase cases[] = {
      {"abcabc", "c", 0, false, 3},
      {"abcabc", "c", 4, false, 6},
      {"abcabc", "c", 7, false, -1},
      {"abcabc", "c", -5, false, 3},
      {"abcabc", "abcabcd", 1, false, -1},
      {"abc", "", 0, false, 1},
      {"abc", "", 3, false, 1},
      {"abc", "", 4, false, -1},
      {"", "", 0, false, -1},
      {"ABC", "bc", 0, false, -1},
      {"ABC", "bc", 0, true, 2},
      {"a\xC1", "a\xE1", 0, true, -1},
      // 竇 (B8 5D) hides a "]" in its second byte.
      {"\xB8\x5D]", "]", 0, false, 3},
      // A start on a second byte takes that byte as the first of a character.
      {"\xB8\x5D]", "]", 2, false, 2},
      {zhongguo, gbk("泄"), 0, false, -1},
      {zhongguo, gbk("泄"), 0, true, -1},
      {zhongguo + gbk("泄"), gbk("泄"), 0, false, 5},
      {zhongguo, gbk("国"), 0, false, 3},
      // A lead byte as the last byte of the text.
      {"ab\xB8", "\xB8", 0, false, 3},
      {"ab\xB8", "\xB8\x5D", 0, false, -1},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.wanted + " from " + std::to_string(c.start));
    // Both the start and the case flag are passed explicitly here, unlike the two-argument calls
    // above.
    EXPECT_EQ(find_text(c.text, c.wanted, c.start, c.case_insensitive), c.position);
  }
}

// Only the one empty piece after a final separator is dropped, as the "a|b|" and "a|b||" rows
// show. An empty text gives no pieces, and an empty separator leaves the text whole.
TEST(SplitText, Table) {
  const std::tuple<Text, Text, TextArray> cases[] = {
      {"a|b|c", "|", {"a", "b", "c"}},
      {"a||b", "|", {"a", "", "b"}},
      {"a|b|", "|", {"a", "b"}},
      {"a|b||", "|", {"a", "b", ""}},
      {"|a", "|", {"", "a"}},
      {"|", "|", {""}},
      {"", "|", {}},
      {"abc", "", {"abc"}},
      {"abc", "x", {"abc"}},
      {"a; b;c", "; ", {"a", "b;c"}},
      {"a\r\n\r\nb\r\n", "\r\n", {"a", "", "b"}},
      // A separator byte that is a second byte never splits: 竇 is B8 5D ("]" is 5D).
      {"\xB8\x5D]x", "]", {"\xB8\x5D", "x"}},
      {gbk("中国泄"), gbk("泄"), {gbk("中国")}},
      {"a|\xB8", "|", {"a", "\xB8"}},
  };
  for (const auto& [text, separator, pieces] : cases) {
    SCOPED_TRACE(text + " at " + separator);
    EXPECT_EQ(split_text(text, separator), pieces);
  }
}

// Matches are replaced from left to right without overlap, so "aaa" gives "ba". The inserted text
// is not searched again, so replacing "b" with "bb" stops after one step. An empty text to find
// changes nothing.
TEST(ReplaceText, Table) {
  const std::tuple<Text, Text, Text, bool, Text> cases[] = {
      {"aaa", "aa", "b", false, "ba"},
      {"abc", "", "x", false, "abc"},
      {"", "a", "x", false, ""},
      {"a-b-c", "-", "", false, "abc"},
      {"Set-Cookie SET-COOKIE set-cookie", "set-cookie", "Set-Cookie", true,
       "Set-Cookie Set-Cookie Set-Cookie"},
      {"SET-COOKIE", "set-cookie", "x", false, "SET-COOKIE"},
      {"ab", "b", "bb", false, "abb"},
      {gbk("中国"), gbk("泄"), "x", false, gbk("中国")},
      {gbk("#引号u1#引号"), gbk("#引号"), "\"", false, "\"u1\""},
  };
  for (const auto& [text, from, to, ci, result] : cases) {
    SCOPED_TRACE(text + ": " + from + " -> " + to);
    EXPECT_EQ(replace_text(text, from, to, ci), result);
  }
}

// Start counts from 1, and a start below 1 uses up part of the length: start 0 with length 2 keeps
// only "a", and so does start -1 with length 3. The INT_MIN and INT_MAX rows cover the extremes of
// int.
TEST(TextMid, Table) {
  const std::tuple<int, int, Text> cases[] = {
      {1, 3, "abc"},
      {2, 2, "bc"},
      {4, 1, "d"},
      {5, 1, ""},
      {4, 100, "d"},
      {1, 0, ""},
      {1, -1, ""},
      {0, 2, "a"},
      {-1, 3, "a"},
      {-5, 2, ""},
      {INT_MIN, INT_MAX, ""},
      {INT_MIN, 1, ""},
      {1, INT_MAX, "abcd"},
      {INT_MAX, INT_MAX, ""},
  };
  for (const auto& [start, length, result] : cases) {
    SCOPED_TRACE(std::to_string(start) + ", " + std::to_string(length));
    EXPECT_EQ(text_mid("abcd", start, length), result);
  }
}

// Only spaces and the A1 A1 byte pair are trimmed. Tabs, CR and LF stay, and a lone trailing A1 is
// kept.
TEST(TrimBothEnds, Table) {
  const std::pair<Text, Text> cases[] = {
      {"  a b  ", "a b"},
      {"\xA1\xA1 x\xA1\xA1", "x"},
      {"\t x \r\n", "\t x \r\n"},
      {"   ", ""},
      {"", ""},
      {"\xA1\xA1", ""},
      {"x\xA1\xA1", "x"},
      // A1 A1 counts only on a character boundary: B8 A1 is one character, A1 A1 the next.
      {"\xB8\xA1\xA1\xA1", "\xB8\xA1"},
      {"\xA1\xA1\xA1\xB8", "\xA1\xB8"},
      {"a\xA1", "a\xA1"},
  };
  for (const auto& [text, trimmed] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(trim_both_ends(text), trimmed);
  }
}

// Halves round away from zero for both signs. The -0.4 row expects -0, which EXPECT_EQ treats as
// equal to 0.
TEST(RoundNumber, HalvesAwayFromZero) {
  const std::pair<double, double> cases[] = {
      {0.5, 1},
      {1.5, 2},
      {2.5, 3},
      {-0.5, -1},
      {-2.5, -3},
      {2.4999, 2},
      {33.33333, 33},
      {99.5, 100},
      {0, 0},
      {-0.4, -0},
      {100, 100},
      // 0.285 * 100 is 28.499999999999996 in binary; the nudge makes it 29.
      {0.285 * 100, 29},
  };
  for (const auto& [value, rounded] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(round_number(value), rounded);
  }
}

TEST(ToText, Table) {
  EXPECT_EQ(to_text(Bytes{}), "");
  // Bytes become text only up to the first zero byte, so a leading zero gives an empty text.
  EXPECT_EQ(to_text(Bytes{'a', 'b', 0, 'c'}), "ab");
  EXPECT_EQ(to_text(Bytes{0, 'a'}), "");
  EXPECT_EQ(to_text(Bytes{0xB8, 0x5D}), "\xB8\x5D");
  // Reals print without trailing zeros; 1/3 prints with 13 decimals.
  const std::pair<double, const char*> reals[] = {
      {33, "33"}, {0.5, "0.5"}, {-1, "-1"}, {100, "100"}, {1.0 / 3, "0.3333333333333"}, {0, "0"},
  };
  for (const auto& [value, text] : reals) EXPECT_EQ(to_text(value), text);
  EXPECT_EQ(to_text(-7), "-7");
  // INT_MIN prints in full, sign included.
  EXPECT_EQ(to_text(INT_MIN), "-2147483648");
}

// Index 0, an index past the end and INT_MIN all give an empty text rather than failing.
TEST(Element, OneBasedAndSafeOutOfRange) {
  const TextArray array = {"a", "b"};
  EXPECT_EQ(element(array, 1), "a");
  EXPECT_EQ(element(array, 2), "b");
  EXPECT_EQ(element(array, 0), "");
  EXPECT_EQ(element(array, 3), "");
  EXPECT_EQ(element(array, INT_MIN), "");
}

}  // namespace
