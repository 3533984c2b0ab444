// A press on a card hands its shop link to the desktop through the real Qt host, with a URL
// handler in place of the browser.
#include <gtest/gtest.h>

#include <QDesktopServices>

#include "forms/names.h"
#include "harness.h"

namespace {

// Records like the test host, and hands addresses on to the real one as well.
class DesktopLinksHost : public RecordingHost {
 public:
  void open_url(const std::string& url) override {
    RecordingHost::open_url(url);
    desktop_->open_url(url);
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

}  // namespace
