#include "net/text_between.h"

#include <gtest/gtest.h>

namespace {

const Text name_tag = gbk("商品名字[");
const Text price_tag = gbk("商品价格[");
const Text quote_placeholder = gbk("#引号");

struct Case {
  Text text;
  Text start;
  Text end;
  int from;
  Text result;
};

TEST(TextBetween, Table) {
  const Text record = name_tag + "abc]" + price_tag + "9]";
  const Case cases[] = {
      {record, name_tag, "]", 0, "abc"},
      {record, price_tag, "]", 0, "9"},
      // Only the first start marker counts, unless the search begins later.
      {"a[1]a[2]", "a[", "]", 0, "1"},
      {"a[1]a[2]", "a[", "]", 4, "2"},
      {"a[1]a[2]", "a[", "]", 8, ""},
      {"a[1]a[2]", "a[", "]", 9, ""},
      {"a[1]a[2]", "a[", "]", 1000, ""},
      {"a[1]a[2]", "a[", "]", -7, "1"},
      // An end marker before the start marker is passed over.
      {"]x[5]", "x[", "]", 0, "5"},
      {name_tag + "abc", name_tag, "]", 0, ""},
      {"abc]", name_tag, "]", 0, ""},
      {name_tag + "]", name_tag, "]", 0, ""},
      {"", name_tag, "]", 0, ""},
      {"", "", "", 0, ""},
      // Empty markers: the end marker gives nothing, the start marker the text before the end.
      {"abc]d", "a", "", 0, ""},
      {"abc]d", "", "]", 0, "abc"},
      {"abc]d", "", "]", 10, ""},
      // 竇 is B8 5D: its second byte is the byte of "]", and it stays whole.
      {"\xC3\xFB\x5B\xB8\x5D\x5D", "\xC3\xFB\x5B", "]", 0, "\xB8\x5D"},
      // 泄 (D0 B9) stands across 中国 (D6 D0 B9 FA) but is never found there.
      {gbk("中国泄[v]"), gbk("泄["), "]", 0, "v"},
      {gbk("中国[v]"), gbk("泄"), "]", 0, ""},
      // The placeholder stands for a double quote in either marker, never in the text.
      {"\"u1\"", quote_placeholder, quote_placeholder, 0, "u1"},
      {"k=\"v\";", "k=" + quote_placeholder, quote_placeholder + ";", 0, "v"},
      {quote_placeholder + "x" + quote_placeholder, quote_placeholder, quote_placeholder, 0, ""},
      // Full-width and other spaces are returned as they are.
      {gbk("更新[\xE3\x80\x80 2016 ]"), gbk("更新["), "]", 0, gbk("\xE3\x80\x80 2016 ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text=" + c.text + " start=" + c.start + " from=" + std::to_string(c.from));
    EXPECT_EQ(text_between(c.text, c.start, c.end, c.from), c.result);
  }
}

TEST(TextBetween, CaseRuleCoversAsciiLettersOnly) {
  const Text headers = "user-agent: X\r\nAccept: */*\r\n";
  EXPECT_EQ(text_between(headers, "User-Agent:", "\r\n"), "");
  EXPECT_EQ(text_between(headers, "User-Agent:", "\r\n", 0, true), " X");
  EXPECT_EQ(text_between("A[Q]", "a[", "q]", 0, true), "");
  EXPECT_EQ(text_between("A[xQ]", "a[", "q]", 0, true), "x");
  // GBK bytes must match exactly even without case: 0xC1 and 0xE1 are no case pair.
  EXPECT_EQ(text_between("\xC1\xA1[v]", "\xE1\xA1[", "]", 0, true), "");
}

TEST(TextBetween, SafeAtTheEndOfTheText) {
  // A lead byte as the very last byte, and markers longer than the text.
  EXPECT_EQ(text_between("a[\xB8", "a[", "]"), "");
  EXPECT_EQ(text_between("\xB8", "\xB8", "]"), "");
  EXPECT_EQ(text_between("a", "abc", "c"), "");
  EXPECT_EQ(text_between("ab", "a", "bcd"), "");
}

}  // namespace
