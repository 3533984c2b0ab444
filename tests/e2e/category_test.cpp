// The category bar's buttons: a download on every click, the two categories not yet open, and
// clicks that overlap.
#include <gtest/gtest.h>

#include "forms/names.h"
#include "harness.h"

namespace {

const Text title_hint = gbk("提示 :");

// A category file of k records and a closing piece gives k cards in file order, with the
// coupon column "哦" + the link or "无".
TEST(Category, ClickDownloadsAgainAndFillsInFileOrder) {
  TestStore store;
  fill_default_store(store, 3);
  std::vector<Product> products = numbered_products("jd", 10, &store);
  products[1].coupon = "http://coupon.example/jd2";
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    // The store changes after the pre-load: the click fetches the file again.
    put_catalogue(store, "/jiadian.dat", products);
    click(main_w, ctl::家电_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_TRUE(underline_under(ctl::家电_按钮));
    EXPECT_EQ(store.request_count("/jiadian.dat"), 2);
    EXPECT_EQ(list_names(), names_of(products));
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
    EXPECT_EQ(list_column(1, 5), gbk("无"));
    EXPECT_EQ(list_column(2, 5), gbk("哦") + "http://coupon.example/jd2~");
    EXPECT_EQ(list_column(2, 4), gbk("点我进店铺哦") + "http://shop.example/jd2~");
  });
}

// With the store down a click empties the list and says that the download failed.
TEST(Category, StoreDownGivesAnEmptyListAndSaysSo) {
  TestStore store;
  fill_default_store(store, 12);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    click(main_w, ctl::后一页按钮);
    ASSERT_TRUE(wait_list_settled());
    ASSERT_EQ(caption(main_w, ctl::页数标签), "2/2");
    const std::size_t boxes = host.boxes().size();
    store.stop();
    click(main_w, ctl::男装_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_TRUE(underline_under(ctl::男装_按钮));
    EXPECT_EQ(list_item_count(), 0);
    EXPECT_EQ(list_current_page(), 1);
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
    ASSERT_EQ(host.boxes().size(), boxes + 1);
    EXPECT_EQ(host.boxes().back().title, title_hint);
    EXPECT_EQ(host.boxes().back().text, gbk("分类数据加载失败，请检查网络后重试~"));
  });
}

// Two quick clicks on one button: the second load waits for the first, and the list ends up
// with the category's products once, in file order.
TEST(Category, TwoQuickClicksListTheProductsOnce) {
  TestStore store;
  fill_default_store(store, 3);
  const std::vector<Product> products = numbered_products("ch", 6, &store);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    put_catalogue(store, "/chihuo.dat", products);
    store.hold("/chihuo.dat");
    click(main_w, ctl::吃货_按钮);
    ASSERT_TRUE(wait_for([&] { return store.request_count("/chihuo.dat") == 2; }));
    click(main_w, ctl::吃货_按钮);
    // The second click's worker exists before the first one's download is let go.
    ASSERT_TRUE(wait_for([] { return live_worker_count() >= 2; }));
    store.release("/chihuo.dat");
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(store.request_count("/chihuo.dat"), 3);
    EXPECT_EQ(list_names(), names_of(products));
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
  });
}

// Clicks on two categories while the first is still downloading: one fill's products, whole.
TEST(Category, OverlappingClicksOnTwoCategoriesNeverMix) {
  TestStore store;
  fill_default_store(store, 3);
  const std::vector<Product> food = numbered_products("food", 9, &store);
  const std::vector<Product> shoes = numbered_products("shoe", 5, &store);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    put_catalogue(store, "/chihuo.dat", food);
    put_catalogue(store, "/xiebao.dat", shoes);
    store.hold("/chihuo.dat");
    click(main_w, ctl::吃货_按钮);
    click(main_w, ctl::鞋包_按钮);
    ASSERT_TRUE(wait_for([&] { return store.request_count("/chihuo.dat") == 2; }));
    store.release("/chihuo.dat");
    ASSERT_TRUE(wait_list_settled());
    const std::vector<Text> names = list_names();
    EXPECT_TRUE(names == names_of(food) || names == names_of(shoes));
    EXPECT_EQ(caption(main_w, ctl::页数标签), names.size() == 9 ? "1/2" : "1/1");
  });
}

// 九块九 moves the underline and shows a box that closes itself after 5 s; 美妆 shows one
// that stays and moves nothing. Neither touches the list.
TEST(Category, NotOpenedCategoriesOnlyAnswerWithABox) {
  TestStore store;
  fill_default_store(store, 3);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    click(main_w, ctl::男装_按钮);
    ASSERT_TRUE(wait_list_settled());
    const std::vector<Text> shown = list_names();
    const std::size_t requests = store.requests().size();

    click(main_w, ctl::九块九_按钮);
    EXPECT_TRUE(underline_under(ctl::九块九_按钮));
    click(main_w, ctl::男装_按钮);
    ASSERT_TRUE(wait_list_settled());
    click(main_w, ctl::美妆_按钮);
    EXPECT_TRUE(underline_under(ctl::男装_按钮));
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_names(), shown);
    // Only the 男装 click downloaded anything (its file and its pictures).
    for (const std::string& path : store.paths(requests)) {
      EXPECT_TRUE(path == "/nanzhuan.dat" || path.rfind("/pic/nanzhuan", 0) == 0) << path;
    }
  });
  const auto boxes = boxes_titled(host, title_hint);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, gbk("九块九暂时未开通请等待哦~"));
  EXPECT_EQ(boxes[0].delay_ms, 5000);
  EXPECT_EQ(boxes[1].text, gbk("这个版本暂时木有开通美妆哦"));
  EXPECT_EQ(boxes[1].delay_ms, 0);
}

}  // namespace

namespace {

// While the 九块九 box is still open the window keeps working: a category click loads and fills
// the list behind it.
TEST(Category, LoadsGoOnWhileABoxIsOpen) {
  TestStore store;
  fill_default_store(store, 3);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    host.set_hold_boxes(true);
    click(main_w, ctl::九块九_按钮);
    // The pre-load's, then 九块九's, still open.
    ASSERT_TRUE(wait_for([&] { return host.boxes().size() == 2; }));
    click(main_w, ctl::吃货_按钮);
    EXPECT_TRUE(
        wait_for([] { return list_names() == names_of(numbered_products("chihuo", 3, nullptr)); }));
    EXPECT_TRUE(underline_under(ctl::吃货_按钮));
    host.set_hold_boxes(false);
    host.close_boxes();
    ASSERT_TRUE(wait_list_settled());
  });
}

}  // namespace

namespace {

// What a category file can hold and how it is listed: fields in any order, the first of a
// doubled tag, empty and unclosed fields, an empty record between two "|", a "|" byte inside a
// double-byte character, and an error status whose body is a good file.
TEST(Category, RecordsAsTheFileWritesThem) {
  TestStore store;
  fill_default_store(store, 3);
  const Text odd = gbk("商品价格[1.5]商品名字[億亅]商品链接[http://s.example/a~]商品名字[second]"
                       "商品图片[]优惠券链接[http://c.example/a~]") +
                   "|" + "|" + gbk("商品名字[]商品价格[12") + "|" + gbk("更新[never]");
  // A file that ends with "|" loses its last record to the closing piece.
  const Text cut = product_record(numbered_products("kept", 1, nullptr)[0]) + "|" +
                   product_record(numbered_products("lost", 1, nullptr)[0]) + "|";
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    store.put_raw("/peishi.dat", wrap_for_store(odd), 500, "text/html");
    click(main_w, ctl::配饰_按钮);
    ASSERT_TRUE(wait_list_settled());
    ASSERT_EQ(list_item_count(), 3);
    EXPECT_EQ(list_column(1, 2), gbk("億亅"));
    EXPECT_EQ(list_column(1, 3), "1.5");
    EXPECT_EQ(list_column(1, 1), "");
    EXPECT_EQ(list_column(1, 4), gbk("点我进店铺哦") + "http://s.example/a~");
    EXPECT_EQ(list_column(1, 5), gbk("哦") + "http://c.example/a~");
    for (int column : {1, 2, 3, 6, 7}) EXPECT_EQ(list_column(2, column), "") << column;
    EXPECT_EQ(list_column(2, 4), gbk("点我进店铺哦"));
    EXPECT_EQ(list_column(2, 5), gbk("无"));
    EXPECT_EQ(list_column(3, 3), "");
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");

    store.put_wrapped("/peishi.dat", cut);
    click(main_w, ctl::配饰_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_names(), std::vector<Text>{"kept1"});

    // A body with a zero byte is cut there and fails its check: no product.
    std::string zero = wrap_for_store(cut);
    zero.insert(10, 1, '\0');
    store.put_raw("/peishi.dat", zero);
    click(main_w, ctl::配饰_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_item_count(), 0);
  });
}

}  // namespace
