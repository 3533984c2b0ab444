// The list while the store is slow: a download holds nothing, paging acts at once on the list as
// it is, the last fill asked for wins, and a page view asks for at most its own eight pictures.
#include <gtest/gtest.h>

#include <map>

#include "browser/globals.h"
#include "forms/names.h"
#include "harness.h"

namespace {

const Text title_info = gbk("信息 :");
const Text last_page = gbk("已经是最后一页了哦");

// Picture requests per picture path since `from`.
std::map<std::string, int> picture_requests(const TestStore& store, std::size_t from) {
  std::map<std::string, int> out;
  for (const std::string& p : store.paths(from)) {
    if (p.rfind("/pic/", 0) == 0) ++out[p];
  }
  return out;
}

// Puts ten 吃货 products on the store, holds the file and clicks 吃货; returns the products once
// the click's download has reached the store (and so the list has been emptied).
std::vector<Product> click_held_food(TestStore& store) {
  const std::vector<Product> food = numbered_products("food", 10, &store);
  put_catalogue(store, "/chihuo.dat", food);
  store.hold("/chihuo.dat");
  const int before = store.request_count("/chihuo.dat");
  click(main_w, ctl::吃货_按钮);
  EXPECT_TRUE(wait_for([&] { return store.request_count("/chihuo.dat") == before + 1; }));
  return food;
}

// A press on 下一页 while 吃货 downloads acts on the emptied list: the last-page box and 1/1.
// When the download ends, 吃货 comes up on its first page.
TEST(SlowStore, PagingDuringACategoryDownloadActsOnTheEmptiedList) {
  TestStore store;
  fill_default_store(store, 20);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    const std::vector<Product> food = click_held_food(store);
    EXPECT_EQ(list_item_count(), 0);

    click(main_w, ctl::后一页按钮);
    ASSERT_TRUE(wait_for([] { return caption(main_w, ctl::页数标签) == "1/1"; }));
    const auto boxes = boxes_titled(host, title_info);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, last_page);

    store.release("/chihuo.dat");
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_names(), names_of(food));
    EXPECT_EQ(list_current_page(), 1);
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
  });
}

struct Overlap {
  const char* name;
  bool first_arrives_last;  // 男装's download ends after 吃货's
};

void PrintTo(const Overlap& c, std::ostream* os) { *os << c.name; }

class OverlappingClicks : public ::testing::TestWithParam<Overlap> {};

// 男装 then 吃货, whichever download ends first: the list ends with 吃货's products and its
// page label, never 男装's and never a mix; 男装's download is still stored for the search.
TEST_P(OverlappingClicks, TheLastClickWins) {
  const Overlap c = GetParam();
  TestStore store;
  fill_default_store(store, 3);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    const std::vector<Product> men = numbered_products("men", 12, &store);
    const std::vector<Product> food = numbered_products("food", 9, &store);
    put_catalogue(store, "/nanzhuan.dat", men);
    put_catalogue(store, "/chihuo.dat", food);
    store.hold("/nanzhuan.dat");
    store.hold("/chihuo.dat");
    const std::size_t from = store.requests().size();
    click(main_w, ctl::男装_按钮);
    click(main_w, ctl::吃货_按钮);
    ASSERT_TRUE(wait_for([&] {
      return store.request_count("/nanzhuan.dat") == 2 && store.request_count("/chihuo.dat") == 2;
    }));
    if (c.first_arrives_last) {
      store.release("/chihuo.dat");
      ASSERT_TRUE(wait_for([&] { return list_names() == names_of(food); }));
      store.release("/nanzhuan.dat");
    } else {
      store.release("/nanzhuan.dat");
      ASSERT_TRUE(wait_for([] { return records_nanzhuan.snapshot()->size() == 13; }));
      store.release("/chihuo.dat");
    }
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_names(), names_of(food));
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
    EXPECT_TRUE(underline_under(ctl::吃货_按钮));
    EXPECT_EQ(records_nanzhuan.snapshot()->size(), 13u);
    for (const auto& [path, count] : picture_requests(store, from)) {
      EXPECT_EQ(path.rfind("/pic/men", 0), std::string::npos) << path;
      EXPECT_EQ(count, 1) << path;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, OverlappingClicks,
                         ::testing::Values(Overlap{"FirstArrivesLast", true},
                                           Overlap{"FirstArrivesFirst", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// 吃货 is slow; 首页 and then 下一页 meanwhile: the press pages the home list, which stays on
// page 2 when 吃货's download ends, and no picture is asked for twice.
TEST(SlowStore, HomeThenPageWhileACategoryDownloads) {
  TestStore store;
  fill_default_store(store, 20);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    const std::size_t from = store.requests().size();
    click_held_food(store);
    click(main_w, ctl::首页_按钮);
    // A press that finds the home fill still appending waits for it and pages its list.
    ASSERT_TRUE(wait_for([] { return list_item_count() == 20; }));
    click(main_w, ctl::后一页按钮);
    ASSERT_TRUE(wait_for([] { return caption(main_w, ctl::页数标签) == "2/3"; }));
    store.release("/chihuo.dat");
    ASSERT_TRUE(wait_list_settled());

    EXPECT_EQ(list_names(), names_of(numbered_products("home", 20, nullptr)));
    EXPECT_EQ(list_current_page(), 2);
    EXPECT_EQ(caption(main_w, ctl::页数标签), "2/3");
    EXPECT_TRUE(underline_under(ctl::首页_按钮));
    EXPECT_EQ(records_chihuo.snapshot()->size(), 11u);
    // Page 1 may have been paged away before its pictures were asked for; page 2's were asked
    // for once, though the fill and the press each started a loader for it.
    const std::map<std::string, int> seen = picture_requests(store, from);
    for (const auto& [path, count] : seen) EXPECT_EQ(count, 1) << path;
    for (int i = 9; i <= 16; ++i) EXPECT_EQ(seen.count("/pic/home" + std::to_string(i)), 1u) << i;
    EXPECT_LE(seen.size(), 16u);
  });
}

// A page press while an earlier page's pictures are still coming: each view asks for at most
// its own eight, and once the list is refilled the old view asks for none at all.
TEST(SlowStore, PictureRequestsPerPageView) {
  TestStore store;
  fill_default_store(store, 20);
  store.delay("/pic/home9", 300);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    const std::size_t from = store.requests().size();
    click(main_w, ctl::后一页按钮);
    ASSERT_TRUE(wait_for([&] { return store.request_count("/pic/home9") == 1; }));
    click(main_w, ctl::男装_按钮);
    ASSERT_TRUE(wait_list_settled());
    const std::map<std::string, int> seen = picture_requests(store, from);
    int home = 0;
    for (const auto& [path, count] : seen) {
      EXPECT_EQ(count, 1) << path;
      if (path.rfind("/pic/home", 0) == 0) ++home;
    }
    // home9 was asked for; the refill came before home10 could be.
    EXPECT_EQ(home, 1);
    EXPECT_EQ(seen.count("/pic/nanzhuan1"), 1u);
  });
}

}  // namespace
