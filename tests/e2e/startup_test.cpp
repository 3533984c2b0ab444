#include <gtest/gtest.h>

#include "browser/globals.h"
#include "forms/names.h"
#include "harness.h"

namespace {

constexpr WindowId main_w = WindowId::main_window;
constexpr WindowId splash_w = WindowId::splash_window;

TEST(HomeLoad, ProgressPageLabelStripAndClipboard) {
  TestStore store;
  fill_default_store(store, 3);
  RecordingHost& host = install_recording_host();
  record_text_writes(true);
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    EXPECT_EQ(list_names(), (std::vector<Text>{"home1", "home2", "home3"}));
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
    EXPECT_EQ(caption(main_w, ctl::公告标签), gbk("数据更新时间：2026-12-14 09:30"));
    EXPECT_EQ(get_property_int(main_w, ctl::时钟2, Prop::timer_period), 10);
    EXPECT_FALSE(window_exists(splash_w));
    // The underline stands under the home button.
    EXPECT_EQ(get_property_int(main_w, ctl::小绿条1, Prop::left),
              get_property_int(main_w, ctl::首页_按钮, Prop::left));
    EXPECT_EQ(get_property_int(main_w, ctl::小绿条1, Prop::width),
              get_property_int(main_w, ctl::首页_按钮, Prop::width));
  });
  record_text_writes(false);
  std::vector<Text> progress;
  for (const TextWrite& w : recorded_text_writes()) {
    if (w.window == main_w && w.control == ctl::标签EX1) progress.push_back(w.value);
  }
  const Text prefix = gbk("数据正在加载中：");
  EXPECT_EQ(progress, (std::vector<Text>{prefix + "33%", prefix + "67%", prefix + "100%"}));
  ASSERT_FALSE(host.clipboard_texts().empty());
  EXPECT_NE(host.clipboard_texts().back().find(gbk("更新[2026-12-14 09:30]")), Text::npos);
}

}  // namespace
