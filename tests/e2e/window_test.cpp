// A press on a card, the coupon window, the tray and the close button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "forms/names.h"
#include "harness.h"
#include "kit/iconbox.h"
#include "runtime/control.h"

namespace {

// Home: a product without a coupon, two with one, one whose link lacks its closing "~", and
// one whose link is no web address. 男装: a product with the first one's shop link.
struct ClickFixture {
  std::vector<Product> home;
  Text home_text;

  explicit ClickFixture(TestStore& store) {
    fill_default_store(store, 3);
    home = numbered_products("p", 3, &store);
    home[1].coupon = "http://coupon.example/p2";
    home[2].coupon = "https://coupon.example/p3";
    home_text = catalogue(home, "");
    home_text += gbk("商品名字[raw]商品链接[http://shop.example/raw]优惠券链接[]") + "|";
    home_text += gbk("商品名字[local]商品链接[file:///etc/passwd~]优惠券链接[]") + "|";
    home_text += gbk("更新[") + update_time + "]";
    put_pictures(store, home);
    store.put_wrapped("/shuju.ini", home_text);
    Product same = numbered_products("m", 1, &store)[0];
    same.shop = home[0].shop;
    put_catalogue(store, "/nanzhuan.dat", {same});
  }
};

TEST(ProductClick, WithoutCouponOpensTheShopAtOnce) {
  TestStore store;
  ClickFixture fixture(store);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    ASSERT_EQ(list_item_count(), 5);
    click_item(1);
    // A link without its "~" gives the empty address; a file address is never opened.
    click_item(4);
    click_item(5);
    click(main_w, ctl::男装_按钮);
    ASSERT_TRUE(wait_list_settled());
    click_item(1);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_FALSE(window_exists(coupon_w));
  });
  EXPECT_EQ(host.opened_urls(),
            (std::vector<std::string>{"http://shop.example/p1", "http://shop.example/p1"}));
  // The two links that open nothing say so.
  EXPECT_EQ(boxes_titled(host, gbk("提示 :")).size(), 2u);
}

// A product with a coupon opens the coupon window; its buttons open the two links and leave it
// open. A second such product while it is open: the same window, the new links.
TEST(ProductClick, CouponWindowOffersBothLinksOfTheLastProductPressed) {
  TestStore store;
  ClickFixture fixture(store);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    click_item(2);
    ASSERT_TRUE(window_exists(coupon_w));
    EXPECT_TRUE(host.opened_urls().empty());
    fire_event(coupon_w, ctl::店铺链接, EventKind::button_clicked);
    fire_event(coupon_w, ctl::优惠券链接, EventKind::button_clicked);
    EXPECT_TRUE(window_exists(coupon_w));
    EXPECT_EQ(caption(coupon_w, nullptr), gbk("该产品需要领卷才能享受优惠哦"));

    // Minimised, it comes back for the next product with a coupon.
    run_on_ui([] { find_window_widget(coupon_w)->showMinimized(); });
    click_item(3);
    EXPECT_TRUE(window_exists(coupon_w));
    EXPECT_TRUE(window_visible(coupon_w));
    bool minimised = true;
    run_on_ui([&] { minimised = find_window_widget(coupon_w)->isMinimized(); });
    EXPECT_FALSE(minimised);
    fire_event(coupon_w, ctl::优惠券链接, EventKind::button_clicked);
    fire_event(coupon_w, ctl::店铺链接, EventKind::button_clicked);
    // The main window stays usable meanwhile.
    click_item(1);
    run_on_ui([] {});
  });
  EXPECT_EQ(host.opened_urls(),
            (std::vector<std::string>{"http://shop.example/p2", "http://coupon.example/p2",
                                      "https://coupon.example/p3", "http://shop.example/p3",
                                      "http://shop.example/p1"}));
}

// A mouse press on the list as a user makes it: on a card it acts, on empty space and with
// the right button nothing happens.
void press_list(int dx, int dy, Qt::MouseButton button) {
  run_on_ui([&] {
    auto* control = dynamic_cast<IconboxControl*>(find_control(main_w, ctl::图片列表框));
    ASSERT_NE(control, nullptr);
    IconboxWidget* list = control->list();
    const QPoint at = list->card_rect(1).center() + QPoint(dx, dy);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(list->mapToGlobal(at)), button,
                      button, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(list->mapToGlobal(at)),
                        button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
  });
}

TEST(ProductClick, MousePressOnACardOnlyActs) {
  TestStore store;
  fill_default_store(store, 3);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    const CardProbe card = probe_card(1, 0, 0);
    press_list(0, card.height + 10, Qt::LeftButton);  // under card 1: no card in row 2
    press_list(card.width + 8, 0, Qt::RightButton);   // card 2, right button
    press_list(card.width + 8, 0, Qt::LeftButton);    // card 2
    run_on_ui([] {});
    EXPECT_FALSE(window_exists(coupon_w));
  });
  EXPECT_EQ(host.opened_urls(), std::vector<std::string>{"http://shop.example/home2"});
}

// The close button ends the program, unless the coupon window is open: then it runs on until
// that one is closed too.
TEST(CloseButton, EndsTheProgramOnceNoWindowIsLeft) {
  for (const bool coupon_open : {false, true}) {
    TestStore store;
    ClickFixture fixture(store);
    install_recording_host();
    const int result = run_program(store, [&] {
      ASSERT_TRUE(wait_main_shown());
      if (coupon_open) click_item(2);
      click(main_w, ctl::关闭按钮);
      if (coupon_open) {
        ASSERT_TRUE(wait_for([] { return !window_exists(main_w); }));
        EXPECT_TRUE(window_exists(coupon_w));
        // The loop still serves the coupon window.
        EXPECT_TRUE(run_on_ui([] {}));
        EXPECT_FALSE(program_ended());
        fire_event(coupon_w, ctl::店铺链接, EventKind::button_clicked);
        destroy_window(coupon_w);
      }
      EXPECT_TRUE(wait_for([] { return program_ended(); }));
    });
    EXPECT_EQ(result, 0);
  }
}

// The minimise button hides the window behind one tray icon; a left click on it (code 1) shows
// the window, a double click (2) or a right click (3) does nothing; the icon goes with the
// window.
TEST(Tray, MinimiseHidesAndALeftClickRestores) {
  TestStore store;
  fill_default_store(store, 3);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    EXPECT_FALSE(host.tray_icon_present());
    click(main_w, ctl::缩小按钮);
    ASSERT_TRUE(wait_for([] { return !window_visible(main_w); }));
    run_on_ui([] {});
    EXPECT_TRUE(host.tray_icon_present());
    EXPECT_EQ(host.tray_tip(), "Vornik");
    click(main_w, ctl::缩小按钮);
    run_on_ui([] {});
    EXPECT_TRUE(host.tray_icon_present());
    EXPECT_EQ(host.tray_tip(), "Vornik");

    for (const int ignored : {3, 2}) {
      host.click_tray(ignored);
      run_on_ui([] {});
      run_on_ui([] {});
      EXPECT_FALSE(window_visible(main_w)) << "code " << ignored;
    }
    host.click_tray(1);
    ASSERT_TRUE(wait_for([] { return window_visible(main_w); }));
    EXPECT_TRUE(host.tray_icon_present());
    host.click_tray(1);
    run_on_ui([] {});
    run_on_ui([] {});
    EXPECT_TRUE(window_visible(main_w));
    // The list and its page are as they were.
    EXPECT_EQ(list_names(), (std::vector<Text>{"home1", "home2", "home3"}));
    click(main_w, ctl::关闭按钮);
    ASSERT_TRUE(wait_for([] { return program_ended(); }));
  });
  EXPECT_FALSE(host.tray_icon_present());
}

// Records like the test host, but asks the real one whether the desktop has a tray: on this
// platform, as on a desktop with a window manager alone, it has none.
class DesktopTrayHost : public RecordingHost {
 public:
  bool tray_available() override { return desktop_->tray_available(); }

 private:
  std::unique_ptr<Host> desktop_ = make_qt_host();
};

// With no tray to bring it back from, the minimise button minimises the window the ordinary
// way: still shown, on the task bar, with no icon that nobody would see; restored from there,
// it is as it was.
TEST(Tray, WithoutATrayMinimiseMinimisesTheWindow) {
  TestStore store;
  fill_default_store(store, 3);
  RecordingHost& host = install_recording_host(std::make_unique<DesktopTrayHost>());
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    bool available = true;
    run_on_ui([&] { available = host.tray_available(); });
    ASSERT_FALSE(available);
    click(main_w, ctl::缩小按钮);
    ASSERT_TRUE(wait_for([] { return window_minimised(main_w); }));
    EXPECT_TRUE(window_visible(main_w));
    run_on_ui([] {});
    EXPECT_EQ(host.tray_icon_sets(), 0);
    EXPECT_FALSE(host.tray_icon_present());
    // The task bar's restore.
    run_on_ui([] { find_window_widget(main_w)->showNormal(); });
    ASSERT_TRUE(wait_for([] { return !window_minimised(main_w); }));
    EXPECT_TRUE(window_visible(main_w));
    EXPECT_EQ(list_names(), (std::vector<Text>{"home1", "home2", "home3"}));
  });
}

}  // namespace

namespace {

// Closing while a category download, a picture download and the pre-load's box are all still
// open: the program ends, and every worker with it.
TEST(CloseButton, EndsWhileLoadsAndABoxAreOpen) {
  TestStore store;
  fill_default_store(store, 3);
  store.hold("/pic/home2");
  RecordingHost& host = install_recording_host();
  host.set_hold_boxes(true);
  const int result = run_program(store, [&] {
    ASSERT_TRUE(wait_for([&] { return host.boxes().size() == 1; }, 30000));  // the pre-load's
    ASSERT_TRUE(wait_for([&] { return store.request_count("/pic/home2") == 1; }));
    store.hold("/chihuo.dat");
    click(main_w, ctl::吃货_按钮);
    ASSERT_TRUE(wait_for([&] { return store.request_count("/chihuo.dat") == 2; }));
    click(main_w, ctl::女装_按钮);
    click(main_w, ctl::关闭按钮);
    EXPECT_TRUE(wait_for([] { return program_ended(); }, 30000));
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(wait_for([] { return live_worker_count() == 0; }, 30000));
}

}  // namespace

namespace {

// The three promotional pictures fade while the pointer is over them.
TEST(PromoPictures, FadeWhileThePointerIsOver) {
  TestStore store;
  fill_default_store(store, 3);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    for (const char* picture : {ctl::天猫按钮, ctl::淘宝包邮按钮, ctl::九块九按钮}) {
      fire_event(main_w, picture, EventKind::mouse_entered);
      EXPECT_EQ(prop(main_w, picture, Prop::opacity), 100) << picture;
      fire_event(main_w, picture, EventKind::mouse_left);
      EXPECT_EQ(prop(main_w, picture, Prop::opacity), 255) << picture;
    }
  });
}

}  // namespace
