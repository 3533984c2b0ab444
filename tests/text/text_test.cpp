#include "runtime/text.h"

#include <gtest/gtest.h>

TEST(Gbk, ConvertsBothWays) {
  const Text g = gbk("中国");
  EXPECT_EQ(g, "\xD6\xD0\xB9\xFA");
  EXPECT_EQ(utf8_from_gbk(g), "中国");
}

TEST(FindText, NeverMatchesOnASecondByte) {
  // 泄 is D0 B9, which stands across the two characters of 中国 (D6 D0 B9 FA).
  EXPECT_EQ(find_text(gbk("中国"), gbk("泄")), -1);
  EXPECT_EQ(find_text(gbk("中国"), gbk("国")), 3);
}
