// The display decides the layout once: compact up to 1360 pixels, normal above. Cards, the
// underline under each bar button, the scrolling strip's wrap and pictures of the main window.
#include <gtest/gtest.h>

#include "forms/names.h"
#include "harness.h"
#include "kit/kit.h"

namespace {

struct LayoutCase {
  const char* name;
  int display_width;
  bool compact;
  int left, top;  // the main window's corner, centred for 1065 x 842 on a 768 high display
};

struct Bar {
  const char* button;
  int normal_left, normal_width, compact_left, compact_width;
};

// The bar buttons a click moves the underline under, in bar order (美妆 leaves it).
constexpr Bar bar[] = {
    {ctl::首页_按钮, 6, 93, 6, 82},         {ctl::九块九_按钮, 95, 65, 88, 57},
    {ctl::女装_按钮, 162, 48, 146, 46},     {ctl::男装_按钮, 209, 48, 191, 42},
    {ctl::手机配件_按钮, 255, 80, 233, 65}, {ctl::家电_按钮, 332, 48, 298, 46},
    {ctl::吃货_按钮, 381, 48, 344, 44},     {ctl::母婴_按钮, 428, 48, 388, 39},
    {ctl::鞋包_按钮, 477, 48, 427, 43},     {ctl::配饰_按钮, 569, 48, 514, 41},
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, WindowCardsAndUnderline) {
  const LayoutCase c = GetParam();
  TestStore store;
  fill_default_store(store, 9);
  RecordingHost& host = install_recording_host();
  host.set_display_mode(DisplayMode{32, c.display_width, 768, 60});
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    EXPECT_EQ(prop(main_w, nullptr, Prop::width), c.compact ? 826 : 1065);
    EXPECT_EQ(prop(main_w, nullptr, Prop::height), c.compact ? 708 : 842);
    EXPECT_EQ(prop(main_w, ctl::图片列表框, Prop::width), c.compact ? 785 : 1049);
    EXPECT_EQ(prop(main_w, ctl::图片列表框, Prop::top), c.compact ? 114 : 121);
    EXPECT_EQ(exui_qumeiyexiangmushu_IconboxEx(main_w, ctl::图片列表框), 8);
    if (c.display_width > 0) {
      const WindowPlace place = window_place(main_w);
      EXPECT_EQ(place.left, c.left);
      EXPECT_EQ(place.top, c.top);
      EXPECT_EQ(place.width, c.compact ? 826 : 1065);
    }

    // Everything the user works with lies inside the window.
    const int window_width = prop(main_w, nullptr, Prop::width);
    const int window_height = prop(main_w, nullptr, Prop::height);
    for (const char* control : {ctl::缩小按钮, ctl::关闭按钮, ctl::首页_按钮, ctl::配饰_按钮,
                                ctl::编辑框EX1, ctl::标签EX2, ctl::按钮EX1, ctl::图片列表框,
                                ctl::前一页按钮, ctl::页数标签, ctl::后一页按钮}) {
      EXPECT_GE(prop(main_w, control, Prop::left), 0) << control;
      EXPECT_LE(prop(main_w, control, Prop::left) + prop(main_w, control, Prop::width),
                window_width)
          << control;
      EXPECT_LE(prop(main_w, control, Prop::top) + prop(main_w, control, Prop::height),
                window_height)
          << control;
    }
    // The search box follows the bar without overlapping it.
    EXPECT_LT(prop(main_w, ctl::配饰_按钮, Prop::left) + prop(main_w, ctl::配饰_按钮, Prop::width),
              prop(main_w, ctl::编辑框EX1, Prop::left));

    // The cards: cell size, the picture's extent and where the name begins.
    const int picture = c.compact ? 180 : 240;
    const CardProbe inside = probe_card(1, 5 + picture - 1, 5 + picture - 1);
    EXPECT_EQ(inside.width, c.compact ? 190 : 255);
    EXPECT_EQ(inside.height, c.compact ? 265 : 323);
    EXPECT_EQ(inside.element, 1);
    EXPECT_NE(probe_card(1, 5 + picture, 5 + picture).element, 1);
    EXPECT_EQ(probe_card(1, 10, 190).element, c.compact ? 2 : 1);

    const std::string png =
        std::string(VORNIK_BINARY_DIR) + "/e2e_main_" + (c.compact ? "compact" : "normal") + ".png";
    EXPECT_TRUE(save_window_png(main_w, png));

    // The underline follows every click but 美妆's, to the button's place in this layout.
    EXPECT_TRUE(underline_under(ctl::首页_按钮));
    for (const Bar& b : bar) {
      click(main_w, b.button);
      EXPECT_TRUE(underline_under(b.button)) << b.button;
      EXPECT_EQ(prop(main_w, ctl::小绿条1, Prop::left), c.compact ? b.compact_left : b.normal_left);
      EXPECT_EQ(prop(main_w, ctl::小绿条1, Prop::width),
                c.compact ? b.compact_width : b.normal_width);
      EXPECT_EQ(prop(main_w, ctl::小绿条1, Prop::top), 107);
    }
    click(main_w, ctl::美妆_按钮);
    EXPECT_TRUE(underline_under(ctl::配饰_按钮));
    ASSERT_TRUE(wait_list_settled());
  });
}

INSTANTIATE_TEST_SUITE_P(Displays, Layout,
                         ::testing::Values(LayoutCase{"Width1360", 1360, true, 147, -37},
                                           LayoutCase{"Width1361", 1361, false, 148, -37},
                                           LayoutCase{"Width1366", 1366, false, 150, -37},
                                           LayoutCase{"QueryFailed", 0, true, 0, 0}),
                         [](const auto& test) { return std::string(test.param.name); });

// The strip stands still at its template place until the home list is filled, then moves one
// pixel a tick and wraps at the window's width when its right edge reaches the left edge.
TEST(Strip, StillUntilTheHomeFillThenWrapsAtTheWindowWidth) {
  for (const bool compact : {false, true}) {
    TestStore store;
    fill_default_store(store, 3);
    store.hold("/shuju.ini");
    RecordingHost& host = install_recording_host();
    host.set_display_mode(DisplayMode{32, compact ? 1280 : 1920, 1024, 60});
    run_program(store, [&] {
      ASSERT_TRUE(wait_for([&] { return store.request_count("/shuju.ini") == 1; }));
      EXPECT_EQ(prop(main_w, ctl::公告标签, Prop::left), 488);
      EXPECT_EQ(prop(main_w, ctl::时钟2, Prop::timer_period), 0);
      store.release("/shuju.ini");
      ASSERT_TRUE(wait_main_shown());
      EXPECT_EQ(prop(main_w, ctl::时钟2, Prop::timer_period), 10);
      run_on_ui([&] {
        // Stop the running timer so that only the ticks raised here move the strip.
        set_property(main_w, ctl::时钟2, Prop::timer_period, 0);
        EXPECT_EQ(prop(main_w, ctl::公告标签, Prop::width), 408);
        set_property(main_w, ctl::公告标签, Prop::left, -406);
        const int expected[] = {-407, -408, compact ? 825 : 1064, compact ? 824 : 1063};
        for (const int left : expected) {
          fire_event(main_w, ctl::时钟2, EventKind::timer_tick);
          EXPECT_EQ(prop(main_w, ctl::公告标签, Prop::left), left);
        }
      });
    });
  }
}

}  // namespace
