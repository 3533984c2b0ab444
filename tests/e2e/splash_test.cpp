// The splash window while the home catalogue loads: its mirror of the progress, the main window
// shown only at 100 %, and what start-up does when the progress cannot reach 100.
#include "browser/splash.h"

#include <gtest/gtest.h>

#include "forms/names.h"
#include "harness.h"

namespace {

const Text splash_time_text = gbk("活动数据更新时间：") + "\r\n" + update_time;
const Text load_failed = gbk("活动数据加载失败，请检查网络后重试~");
const Text no_products = gbk("活动数据暂时没有商品哦，请稍后再来看看~");
const Text title_hint = gbk("提示 :");

// Until the update time is known the splash window keeps its template texts and the main
// window stays hidden; then it mirrors the percentage and shows the time on a second line.
TEST(Splash, MirrorsProgressOnlyOnceTheUpdateTimeIsKnown) {
  TestStore store;
  fill_default_store(store, 40);
  store.hold("/shuju.ini");
  install_recording_host();
  record_text_writes(true);
  run_program(store, [&] {
    ASSERT_TRUE(wait_for([&] { return store.request_count("/shuju.ini") == 1; }));
    ASSERT_TRUE(wait_for([] { return prop(splash_w, ctl::时钟1, Prop::timer_period) == 100; }));
    // Ticks of the splash timer while the home file is held change nothing.
    for (int i = 0; i < 3; ++i) fire_event(splash_w, ctl::时钟1, EventKind::timer_tick);
    EXPECT_EQ(caption(splash_w, ctl::标签EX1), "0%");
    EXPECT_EQ(caption(splash_w, ctl::标签EX2), gbk("数据正在加载中···"));
    EXPECT_FALSE(window_visible(main_w));
    EXPECT_TRUE(text_writes(splash_w, ctl::标签EX1).empty());
    EXPECT_TRUE(save_window_png(splash_w, std::string(VORNIK_BINARY_DIR) + "/e2e_splash.png"));
    store.release("/shuju.ini");
    ASSERT_TRUE(wait_main_shown());
    EXPECT_FALSE(window_exists(splash_w));
  });
  record_text_writes(false);
  const std::vector<Text> percents = text_writes(splash_w, ctl::标签EX1);
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), "100%");
  int last = -1;
  for (const Text& p : percents) {
    ASSERT_GE(p.size(), 2u);
    ASSERT_EQ(p.back(), '%') << p;
    const int value = std::stoi(p.substr(0, p.size() - 1));
    EXPECT_GE(value, last) << "the mirror never goes back";
    last = value;
  }
  const std::vector<Text> times = text_writes(splash_w, ctl::标签EX2);
  ASSERT_EQ(times.size(), percents.size());
  for (const Text& t : times) EXPECT_EQ(t, splash_time_text);
}

// Whenever the main window is visible, the splash window is gone or reads "100%".
TEST(Splash, MainWindowNeverVisibleBeforeHundredPercent) {
  TestStore store;
  fill_default_store(store, 200);
  store.delay("/shuju.ini", 150);
  install_recording_host();
  run_program(store, [&] {
    bool shown = false;
    bool splash_seen = false;
    while (!shown) {
      run_on_ui([&] {
        if (window_exists(splash_w)) splash_seen = true;
        if (!window_visible(main_w)) return;
        shown = true;
        if (window_exists(splash_w)) {
          EXPECT_EQ(caption(splash_w, ctl::标签EX1), "100%");
        }
      });
      ASSERT_FALSE(program_ended());
    }
    EXPECT_TRUE(splash_seen);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_FALSE(window_exists(splash_w));
    EXPECT_EQ(list_item_count(), 200);
  });
}

struct FallbackCase {
  const char* name;
  bool store_down;
  Text home;            // the home file when the store is up
  int items;            // cards after start-up
  const Text* box;      // the box that says why the list is empty, or null for none
  bool splash_mirrors;  // the splash window showed the update time
  bool wrapped = true;  // the home file as the store keeps it, or its plain text
};

void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class SplashFallback : public ::testing::TestWithParam<FallbackCase> {};

// The progress can never reach 100: the splash window still gives way to the main window once
// the home fill has ended, and when there is nothing to show it says why: the store could not
// be read, or it holds no product. An offline start offers no new version.
TEST_P(SplashFallback, MainWindowShownWhenTheHomeFillEnds) {
  const FallbackCase c = GetParam();
  TestStore store;
  fill_default_store(store, 3);
  if (!c.store_down && c.wrapped) store.put_wrapped("/shuju.ini", c.home);
  if (!c.store_down && !c.wrapped) store.put_raw("/shuju.ini", c.home);
  std::string dead_url;
  if (c.store_down) {
    TestStore dead;
    dead_url = dead.base_url();
  }
  RecordingHost& host = install_recording_host();
  record_text_writes(true);
  RunOptions options;
  options.store_url = dead_url;
  run_program(
      store,
      [&] {
        ASSERT_TRUE(wait_main_shown());
        EXPECT_FALSE(window_exists(splash_w));
        EXPECT_EQ(list_item_count(), c.items);
        EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
        EXPECT_EQ(caption(main_w, ctl::公告标签),
                  gbk("数据更新时间：") + (c.splash_mirrors ? update_time : ""));
      },
      options);
  record_text_writes(false);
  // The clipboard is the user's, whatever the home file brought.
  EXPECT_TRUE(host.clipboard_texts().empty());
  const auto failure = boxes_titled(host, title_hint);
  if (c.box != nullptr) {
    ASSERT_EQ(failure.size(), 1u);
    EXPECT_EQ(failure[0].text, *c.box);
    EXPECT_TRUE(failure[0].from_worker);
    // Shown once the main window is: a window manager keeps it above that window.
    EXPECT_EQ(failure[0].owner, main_w);
  } else {
    EXPECT_TRUE(failure.empty());
  }
  for (const RecordingHost::Box& b : host.boxes()) EXPECT_FALSE(b.yes_no) << b.text;
  const std::vector<Text> times = text_writes(splash_w, ctl::标签EX2);
  if (c.splash_mirrors) {
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.back(), splash_time_text);
    EXPECT_EQ(text_writes(splash_w, ctl::标签EX1).back(), "0%");
  } else {
    EXPECT_TRUE(times.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplashFallback,
    ::testing::Values(
        FallbackCase{"StoreDown", true, {}, 0, &load_failed, false},
        FallbackCase{"NotWrapped", false, gbk("更新[") + update_time + "]|x|", 0, &load_failed,
                     false, false},
        FallbackCase{"NoUpdateTime", false, catalogue(numbered_products("home", 3, nullptr)), 3,
                     nullptr, false},
        FallbackCase{"NoRecord", false, gbk("更新[") + update_time + "]", 0, &no_products, true}),
    [](const auto& test) { return std::string(test.param.name); });

// A home catalogue that takes longer than the splash window's limit but is alive: the splash
// window waits for it (the limit is only for a load that never began) and closes at 100 %,
// with no box that says the load failed.
TEST(Splash, WaitsForASlowButLiveHomeLoad) {
  struct Limit {
    Limit() { set_splash_give_up_ms(300); }
    ~Limit() { set_splash_give_up_ms(default_splash_give_up_ms); }
  } limit;
  TestStore store;
  fill_default_store(store, 12);
  store.delay("/shuju.ini", 1500);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_for([&] { return store.request_count("/shuju.ini") == 1; }));
    // Well past the limit, the home file still on its way: the splash window stays.
    ASSERT_FALSE(wait_for([] { return window_visible(main_w); }, 900));
    EXPECT_TRUE(window_exists(splash_w));
    ASSERT_TRUE(wait_main_shown());
    EXPECT_EQ(list_item_count(), 12);
    EXPECT_FALSE(window_exists(splash_w));
  });
  EXPECT_TRUE(boxes_titled(host, title_hint).empty());
}

}  // namespace
