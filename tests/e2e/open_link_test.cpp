// A press on a card hands its shop link to the desktop through the real Qt host, with a URL
// handler in place of the browser; links with blanks, and links that cannot be opened.
#include <gtest/gtest.h>

#include <QDesktopServices>

#include "forms/names.h"
#include "harness.h"

namespace {

// Records like the test host, and hands addresses on to the real one as well.
class DesktopLinksHost : public RecordingHost {
 public:
  bool open_url(const std::string& url) override {
    RecordingHost::open_url(url);
    return desktop_->open_url(url);
  }

 private:
  std::unique_ptr<Host> desktop_ = make_qt_host();
};

// Shop links with bytes that are not allowed raw in a URL, or with Chinese text (GBK in the
// catalogue), reach the browser as the catalogue holds them; a file address never does.
TEST(ProductClick, ShopLinksReachTheBrowserAsTheCatalogueHoldsThem) {
  TestStore store;
  fill_default_store(store, 3);
  std::vector<Product> home = numbered_products("link", 4, &store);
  home[0].shop = "http://shop.example/item?p={x}&off=50%";
  home[1].shop = gbk("http://shop.example/商品/女装?名=连衣裙");
  home[2].shop = "https://shop.example/a^b\\c`d\"e\"";
  home[3].shop = "file:///etc/passwd";
  put_pictures(store, home);
  store.put_wrapped("/shuju.ini", home_catalogue(home, update_time));

  BrowserStandIn browser;
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
  install_recording_host(std::make_unique<DesktopLinksHost>());
  run_program(store, [] {
    ASSERT_TRUE(wait_main_shown());
    ASSERT_EQ(list_item_count(), 4);
    for (int item = 1; item <= 4; ++item) click_item(item);
    run_on_ui([] {});
  });
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  EXPECT_EQ(browser.urls, (std::vector<std::string>{
                              "http://shop.example/item?p=%7Bx%7D&off=50%25",
                              "http://shop.example/%E5%95%86%E5%93%81/%E5%A5%B3%E8%A3%85?"
                              "%E5%90%8D=%E8%BF%9E%E8%A1%A3%E8%A3%99",
                              "https://shop.example/a%5Eb%5Cc%60d%22e%22",
                          }));
}

const Text title_hint = gbk("提示 :");
const Text link_refused = gbk("链接地址有误，无法打开~");
const Text link_not_opened = gbk("链接无法在浏览器中打开，请检查是否安装了浏览器~");

// Links as catalogues hold them, pressed on their cards and in the coupon window: one with
// blanks goes to the browser with them trimmed around and encoded inside; one that is no web
// address opens nothing and is answered by a box of its own, which holds nothing up.
TEST(ProductClick, LinksWithBlanksOpenAndRefusedOnesAreSaid) {
  struct Link {
    std::string shop;    // GBK, without its "~"
    std::string opened;  // as the browser gets it; "" when refused
  };
  const std::vector<Link> links = {
      {"http://shop.example/shop/a b.html?q=x y", "http://shop.example/shop/a%20b.html?q=x%20y"},
      {"  http://shop.example/p1 ", "http://shop.example/p1"},
      {gbk("http://shop.example/女装 连衣裙"),
       "http://shop.example/%E5%A5%B3%E8%A3%85%20%E8%BF%9E%E8%A1%A3%E8%A3%99"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"http://shop.example/a\tb", ""},
      {"shop.example/no-scheme", ""},
      {"", ""},
  };
  TestStore store;
  fill_default_store(store, 3);
  std::vector<Product> home = numbered_products("link", static_cast<int>(links.size()) + 1, &store);
  for (std::size_t i = 0; i < links.size(); ++i) home[i].shop = links[i].shop;
  home.back().shop = "http://shop.example/s t";
  home.back().coupon = "ftp://coupon.example/c d";
  put_pictures(store, home);
  store.put_wrapped("/shuju.ini", home_catalogue(home, update_time));

  RecordingHost& host = install_recording_host();
  std::vector<std::string> expected_opened;
  std::size_t refused = 0;
  for (const Link& link : links) {
    if (link.opened.empty()) {
      ++refused;
    } else {
      expected_opened.push_back(link.opened);
    }
  }
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    ASSERT_EQ(list_item_count(), static_cast<int>(home.size()));
    host.set_hold_boxes(true);
    for (int item = 1; item <= static_cast<int>(links.size()); ++item) click_item(item);
    ASSERT_TRUE(wait_for([&] { return boxes_titled(host, title_hint).size() == refused; }));
    // With the boxes still open, the cards and the coupon window go on answering.
    click_item(static_cast<int>(home.size()));
    ASSERT_TRUE(window_exists(coupon_w));
    fire_event(coupon_w, ctl::店铺链接, EventKind::button_clicked);
    fire_event(coupon_w, ctl::优惠券链接, EventKind::button_clicked);
    ASSERT_TRUE(wait_for([&] { return boxes_titled(host, title_hint).size() == refused + 1; }));
    EXPECT_EQ(host.opened_urls().size(), expected_opened.size() + 1);
    host.close_boxes();
    ASSERT_TRUE(wait_list_settled());
  });
  expected_opened.push_back("http://shop.example/s%20t");
  EXPECT_EQ(host.opened_urls(), expected_opened);
  const std::vector<RecordingHost::Box> boxes = boxes_titled(host, title_hint);
  ASSERT_EQ(boxes.size(), refused + 1);
  for (const RecordingHost::Box& box : boxes) {
    EXPECT_EQ(box.text, link_refused);
    EXPECT_EQ(box.delay_ms, 0);
    EXPECT_TRUE(box.from_worker);
  }
  // The cards' boxes speak for the main window, the coupon window's for the coupon window.
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].owner, i < refused ? main_w : coupon_w) << "box " << i;
  }
}

// A desktop with no browser: the real host cannot hand the link on (no handler, and nothing
// the desktop could open it with), and a box says so, from a worker, over the window pressed (the
// main window for a card, the coupon window for its buttons), while the cards and the coupon
// window go on answering. A link the desktop takes says nothing.
TEST(ProductClick, ALinkTheDesktopCannotOpenIsSaid) {
  TestStore store;
  fill_default_store(store, 3);
  std::vector<Product> home = numbered_products("nobrowser", 2, &store);
  home[0].shop = "http://shop.example/p1";
  home[1].shop = "http://shop.example/p2";
  home[1].coupon = "http://coupon.example/c2";
  put_pictures(store, home);
  store.put_wrapped("/shuju.ini", home_catalogue(home, update_time));

  auto& host = install_recording_host(std::make_unique<DesktopLinksHost>());
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    host.set_hold_boxes(true);
    click_item(1);
    ASSERT_TRUE(wait_for([&] { return boxes_titled(host, title_hint).size() == 1; }));
    click_item(2);
    ASSERT_TRUE(window_exists(coupon_w));
    fire_event(coupon_w, ctl::优惠券链接, EventKind::button_clicked);
    ASSERT_TRUE(wait_for([&] { return boxes_titled(host, title_hint).size() == 2; }));
    host.close_boxes();

    // Once the desktop can hand links on, nothing more is said.
    BrowserStandIn browser;
    run_on_ui([&] { QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open"); });
    click_item(1);
    run_on_ui([] {});
    run_on_ui([] { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); });
    EXPECT_EQ(browser.urls, std::vector<std::string>{"http://shop.example/p1"});
    ASSERT_TRUE(wait_list_settled());
  });
  EXPECT_EQ(host.opened_urls(),
            (std::vector<std::string>{"http://shop.example/p1", "http://coupon.example/c2",
                                      "http://shop.example/p1"}));
  const std::vector<RecordingHost::Box> boxes = boxes_titled(host, title_hint);
  ASSERT_EQ(boxes.size(), 2u);
  for (const RecordingHost::Box& box : boxes) {
    EXPECT_EQ(box.text, link_not_opened);
    EXPECT_EQ(box.delay_ms, 0);
    EXPECT_TRUE(box.from_worker);
  }
  EXPECT_EQ(boxes[0].owner, main_w);
  EXPECT_EQ(boxes[1].owner, coupon_w);
}

}  // namespace
