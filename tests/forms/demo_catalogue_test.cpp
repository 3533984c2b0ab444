// The demo catalogue in demo/ read the way the program reads it, after the GBK conversion the
// demo store applies: a broken tag, a link without its "~" or a character GBK cannot hold
// would show up here rather than as an odd card at run time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "net/text_between.h"
#include "runtime/text.h"

namespace fs = std::filesystem;

namespace {

const fs::path demo_dir = fs::path(VORNIK_SOURCE_DIR) / "demo";
// Every picture, shop and coupon link in the demo records must begin with this prefix; the checks
// below build the three expected prefixes from it.
const std::string store = "http://127.0.0.1:8642/";

// Reads the file whole, converts it to GBK and checks that converting back gives the same bytes; a
// missing or empty file reads as empty text and fails the first expectation instead of stopping
// the test.
Text demo_file(const std::string& name) {
  std::ifstream in(demo_dir / name, std::ios::binary);
  std::string utf8;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) utf8.append(chunk, in.gcount());
  const Text text = gbk(utf8);
  EXPECT_FALSE(utf8.empty()) << name;
  EXPECT_EQ(utf8_from_gbk(text), utf8) << name << " holds a character GBK cannot hold";
  return text;
}

Text field(const Text& record, const char* tag) { return text_between(record, gbk(tag), "]"); }

// The size check comes first so that size() - end.size() never wraps below zero; "a.png" against
// ".png" compares from offset 1.
bool ends_with(const Text& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(DemoCatalogue, EveryFileHoldsWellFormedProducts) {
  struct Row {
    const char* file;
    int min_records, max_records;
  };
  const Row rows[] = {
      {"shuju.ini", 30, 50},         {"nvzhuan.dat", 10, 30}, {"nanzhuan.dat", 10, 30},
      {"shoujipeijian.dat", 10, 30}, {"jiadian.dat", 10, 30}, {"chihuo.dat", 10, 30},
      {"muyin.dat", 10, 30},         {"xiebao.dat", 10, 30},  {"peishi.dat", 10, 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const TextArray pieces = split_text(demo_file(row.file), "|");
    // Only pieces 1 to records are read as products; the trailing piece is checked once, at the
    // end, to hold no product name.
    const int records = static_cast<int>(pieces.size()) - 1;  // the last piece is never shown
    EXPECT_GE(records, row.min_records);
    EXPECT_LE(records, row.max_records);
    int with_coupon = 0;
    std::set<Text> names;
    for (int i = 1; i <= records; ++i) {
      const Text& record = element(pieces, i);
      SCOPED_TRACE(utf8_from_gbk(record));
      for (const char* tag : {"商品图片[", "商品名字[", "商品价格[", "商品说明[", "商品链接[",
                              "商品有效期[", "优惠券链接["}) {
        EXPECT_NE(find_text(record, gbk(tag)), -1) << tag;
      }
      const Text picture = field(record, "商品图片[");
      // rfind with position 0 only tries a match at the start, so this is a starts-with test.
      EXPECT_EQ(picture.rfind(store + "pictures/", 0), 0u);
      EXPECT_TRUE(ends_with(picture, ".png"));
      EXPECT_FALSE(field(record, "商品名字[").empty());
      EXPECT_EQ(field(record, "商品价格[").rfind(gbk("￥"), 0), 0u);
      EXPECT_FALSE(field(record, "商品有效期[").empty());
      const Text shop = field(record, "商品链接[");
      EXPECT_EQ(shop.rfind(store + "shop/", 0), 0u);
      // The shop link has to keep its closing "~", which is where the program's reading of a link
      // ends.
      EXPECT_TRUE(ends_with(shop, ".html~"));
      const Text coupon = field(record, "优惠券链接[");
      if (!coupon.empty()) {
        ++with_coupon;
        EXPECT_EQ(coupon.rfind(store + "coupon/", 0), 0u);
        EXPECT_TRUE(ends_with(coupon, ".html~"));
      }
      names.insert(field(record, "商品名字["));
    }
    // The set is smaller than the record count only if some name repeats.
    EXPECT_EQ(static_cast<int>(names.size()), records) << "a name stands twice";
    EXPECT_GT(with_coupon, 0);
    // With the check above, a file needs at least one product with a coupon and one without.
    EXPECT_LT(with_coupon, records);  // some products have no coupon
    EXPECT_EQ(find_text(pieces.back(), gbk("商品名字[")), -1);
  }
  EXPECT_EQ(text_between(demo_file("shuju.ini"), gbk("更新["), "]"), "2026-12-14 09:30");
}

TEST(DemoCatalogue, VersionFileOffersNoUpdateByDefault) {
  const Text text = demo_file("vornik.dat");
  EXPECT_EQ(field(text, "最新版本["), "20161113");
  EXPECT_EQ(field(text, "是否强制更新["), gbk("否"));
  EXPECT_FALSE(field(text, "公告[").empty());
  EXPECT_FALSE(field(text, "更新内容[").empty());
  EXPECT_EQ(field(text, "更新地址["), store + "update.html");
}

}  // namespace
