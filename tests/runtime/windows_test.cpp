// Windows from templates on the user-interface thread: placement, stacking, properties by
// name, timers, events, loading and destroying.
#include <QPushButton>
#include <chrono>
#include <thread>

#include "fixture.h"

namespace {

constexpr WindowId main_w = WindowId::main_window;
constexpr WindowId splash_w = WindowId::splash_window;
constexpr WindowId coupon_w = WindowId::coupon_window;

// The three windows' sizes and settings, with few controls.
std::vector<WindowTemplate> three_windows() {
  // The main template (1065 by 842) is wider than 1025 and higher than 768, which the placement
  // cases that keep an edge on screen depend on; it starts hidden, while the flags test expects
  // the other two shown at creation.
  WindowTemplate main = make_window(main_w, "main_window", 1065, 842);
  main.visible_at_creation = false;
  main.skin_title = "Vornik";
  WindowTemplate splash = make_window(splash_w, "splash_window", 400, 300);
  // With no taskbar button the splash window is expected to become a Qt::Tool window.
  splash.taskbar_button = false;
  WindowTemplate coupon = make_window(coupon_w, "coupon_window", 376, 75);
  // A framed coupon window with a minimise box; the flags test expects a close button, no maximise
  // button and a fixed size from it.
  coupon.frameless = false;
  coupon.minimise_box = true;
  coupon.native_title = gbk("该产品需要领卷才能享受优惠哦");
  coupon.controls.push_back(make_control(ControlKind::StandardButton, "link", 24, 16, 144, 24));
  return {main, splash, coupon};
}

// The cases expect the window centred on the whole screen, halves truncated toward zero, then
// moved into the free area along any axis where it fits; where it does not fit, the left or top
// edge is put on the free area's edge.
TEST(Placement, CentredOnThePrimaryScreenAndNeverOffItsFreePart) {
  struct Case {
    int screen_w, screen_h;
    ScreenRect free;  // the whole screen when empty
    WindowId window;
    int left, top;
  };
  // Worked example: main on 1920 by 1080 gives (1920 - 1065) / 2 = 427.5, so 427, and (1080 - 842)
  // / 2 = 119; on 1440 by 900 with free top 40 the centred top (900 - 842) / 2 = 29 lies above the
  // panel and moves down to 40; splash on 800 by 600 with free height 400 centres at top 150,
  // whose bottom 450 passes 400, so it moves up to 100.
  const Case cases[] = {
      {1920, 1080, {}, main_w, 427, 119},
      {1920, 1080, {}, splash_w, 760, 390},
      {1920, 1080, {}, coupon_w, 772, 502},
      {1360, 768, {}, splash_w, 480, 234},
      {1360, 768, {}, coupon_w, 492, 346},
      {1025, 1001, {}, splash_w, 312, 350},  // 312.5 and 350.5: toward zero
      // Too wide or too high for the screen: that edge stays on it, the other is centred.
      {1025, 1001, {}, main_w, 0, 79},
      {1360, 768, {}, main_w, 147, 0},
      {1280, 720, {}, main_w, 107, 0},
      // Too big both ways: the top left corner stays on the screen.
      {1, 1, {}, splash_w, 0, 0},
      // A task bar below: the window fits above it and keeps clear of it.
      {1366, 768, {0, 0, 1366, 728}, splash_w, 483, 234},
      {1366, 768, {0, 0, 1366, 728}, main_w, 150, 0},
      // A panel at the top and one at the left: centred where that is free, moved in where not.
      {1440, 900, {0, 40, 1440, 860}, main_w, 187, 40},
      {1920, 1080, {0, 900, 1920, 180}, splash_w, 760, 900},
      {1920, 1080, {1700, 0, 220, 1080}, coupon_w, 1700, 502},
      // A window whose bottom would cover the task bar moves up, off it.
      {1024, 768, {0, 0, 1024, 700}, main_w, 0, 0},
      {800, 600, {0, 0, 800, 400}, splash_w, 200, 100},
  };
  // Every case starts a fresh runtime, so no window loaded by an earlier case is already open when
  // this one loads.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen_w << "x" << c.screen_h << " free " << c.free.left
                                    << "," << c.free.top << " " << c.free.width << "x"
                                    << c.free.height << " window " << static_cast<int>(c.window));
    RecordingHost& host = start_runtime(three_windows());
    // Only the screen width and height vary between cases; the other two fields stay the same.
    host.set_display_mode({32, c.screen_w, c.screen_h, 60});
    // An empty free rectangle leaves the host's available area as it is, so the whole screen
    // counts as free.
    if (!c.free.empty()) host.set_available_area(c.free);
    ASSERT_TRUE(load_window(c.window));
    const WindowPlace place = window_place(c.window);
    EXPECT_EQ(place.left, c.left);
    EXPECT_EQ(place.top, c.top);
    // The same place must also come back through the window's own left and top properties,
    // addressed with a null control name.
    EXPECT_EQ(get_property_int(c.window, nullptr, Prop::left), c.left);
    EXPECT_EQ(get_property_int(c.window, nullptr, Prop::top), c.top);
  }
}

TEST(Windows, FramesTitlesAndTaskbarFollowTheTemplates) {
  start_runtime(three_windows());
  ASSERT_TRUE(load_window(main_w));
  ASSERT_TRUE(load_window(splash_w));
  ASSERT_TRUE(load_window(coupon_w));
  // All three windows are loaded first so that each one's flags come from its own template.
  const Qt::WindowFlags main = find_window_widget(main_w)->windowFlags();
  const Qt::WindowFlags splash = find_window_widget(splash_w)->windowFlags();
  const QWidget* coupon_widget = find_window_widget(coupon_w);
  const Qt::WindowFlags coupon = coupon_widget->windowFlags();
  EXPECT_TRUE(main.testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(main.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_NE(main & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(splash.testFlag(Qt::FramelessWindowHint));
  // Comparing the masked window type, not a single flag, is what tells a Tool window apart.
  EXPECT_EQ(splash & Qt::WindowType_Mask, Qt::Tool);  // no taskbar button
  EXPECT_FALSE(coupon.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(coupon.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_TRUE(coupon.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(coupon.testFlag(Qt::WindowMaximizeButtonHint));
  // Equal minimum and maximum sizes are how the fixed size shows on the widget.
  EXPECT_EQ(coupon_widget->minimumSize(), coupon_widget->maximumSize());  // fixed size
  EXPECT_EQ(coupon_widget->windowTitle(), QString::fromUtf8("该产品需要领卷才能享受优惠哦"));
  // The caption property returns the same encoded text the template was given, while the widget
  // holds it as a QString.
  EXPECT_EQ(get_property_text(coupon_w, nullptr, Prop::caption),
            gbk("该产品需要领卷才能享受优惠哦"));
  // Visible at creation as the templates say; the hidden one stays hidden.
  EXPECT_FALSE(window_visible(main_w));
  EXPECT_TRUE(window_visible(splash_w));
  EXPECT_TRUE(window_visible(coupon_w));
}

// Template order is stacking order: the first control lies on top, the skin (last) below all.
TEST(Windows, TheFirstControlOfTheTemplateLiesOnTop) {
  WindowTemplate w = make_window(main_w, "main_window", 300, 200);
  w.controls.push_back(make_control(ControlKind::LabelEx, "hint", 20, 20, 100, 30));
  w.controls.back().caption = "hint";
  w.controls.push_back(make_control(ControlKind::EditboxEx, "box", 10, 15, 150, 40));
  w.controls.push_back(make_control(ControlKind::Timer, "clock"));
  w.controls.push_back(make_control(ControlKind::PictureEx, "picture", 100, 30, 150, 100));
  w.controls.push_back(make_control(ControlKind::WindowEx, "skin", 0, 0, 48, 48));
  start_runtime({w});
  ASSERT_TRUE(load_window(main_w));
  QWidget* top = find_window_widget(main_w);
  // At (30, 30) both the hint (20..120, 20..50) and the box (10..160, 15..55) lie under the point,
  // and the hint wins because it comes first in the template; at (12, 50) only the box covers the
  // point, since the hint's bottom edge stops before y 50.
  EXPECT_EQ(top->childAt(30, 30), widget_of(main_w, "hint"));
  EXPECT_EQ(top->childAt(12, 50), widget_of(main_w, "box"));
  EXPECT_EQ(top->childAt(120, 40), widget_of(main_w, "box"));  // box over the picture
  EXPECT_EQ(top->childAt(200, 100), widget_of(main_w, "picture"));
  // The test expects the skin at a point that no other control covers.
  EXPECT_EQ(top->childAt(280, 180), widget_of(main_w, "skin"));
  // A timer control is expected to own no widget, so it never takes part in stacking.
  EXPECT_EQ(find_control(main_w, "clock")->widget(), nullptr);
}

TEST(Properties, ReadAndWrittenByWindowAndControlName) {
  WindowTemplate w = make_window(main_w, "main_window", 1065, 842);
  w.controls.push_back(make_control(ControlKind::LabelEx, "label", 488, 43, 408, 16));
  w.controls.back().caption = gbk("滚动数据");
  w.controls.push_back(make_control(ControlKind::EditboxEx, "box", 618, 74, 190, 28));
  w.controls.push_back(make_control(ControlKind::PictureEx, "promo", 1259, 745, 168, 128));
  w.controls.push_back(make_control(ControlKind::Timer, "clock"));
  w.controls.back().timer_period = 1000;
  RecordingHost& host = start_runtime({w});
  host.set_display_mode({32, 1920, 1080, 60});
  ASSERT_TRUE(load_start_window(main_w));

  // Before any write, geometry and caption read back exactly as the template set them.
  EXPECT_EQ(get_property_int(main_w, "label", Prop::left), 488);
  EXPECT_EQ(get_property_int(main_w, "label", Prop::top), 43);
  EXPECT_EQ(get_property_int(main_w, "label", Prop::width), 408);
  EXPECT_EQ(get_property_int(main_w, "label", Prop::height), 16);
  EXPECT_EQ(get_property_text(main_w, "label", Prop::caption), gbk("滚动数据"));
  // A picture the template gave no opacity to reads 255.
  EXPECT_EQ(get_property_int(main_w, "promo", Prop::opacity), 255);
  EXPECT_EQ(get_property_int(main_w, "clock", Prop::timer_period), 1000);

  // Moves and resizes: a width or height keeps the place, a left or top moves.
  set_property(main_w, "label", Prop::left, -408);
  // Setting a width must keep the negative left written just before; it is neither clamped nor
  // recentred.
  set_property(main_w, "label", Prop::width, 300);
  EXPECT_EQ(get_property_int(main_w, "label", Prop::left), -408);
  EXPECT_EQ(get_property_int(main_w, "label", Prop::top), 43);
  EXPECT_EQ(get_property_int(main_w, "label", Prop::width), 300);
  // A null name and an empty name both address the window itself rather than a control.
  set_property(main_w, nullptr, Prop::width, 826);
  set_property(main_w, "", Prop::height, 708);
  // The window stays where it was centred for its template size, (1920 - 1065) / 2 = 427.5
  // truncated to 427 and (1080 - 842) / 2 = 119, even though it has shrunk to 826 by 708.
  EXPECT_EQ(window_place(main_w).left, 427);
  EXPECT_EQ(window_place(main_w).top, 119);
  EXPECT_EQ(get_property_int(main_w, nullptr, Prop::width), 826);
  EXPECT_EQ(get_property_int(main_w, nullptr, Prop::height), 708);
  // A negative top written directly is kept as it is; placement rules apply at load, not on
  // writes.
  set_property(main_w, nullptr, Prop::top, -37);
  EXPECT_EQ(window_place(main_w).top, -37);

  set_property(main_w, "label", Prop::caption, gbk("数据更新时间：2026"));
  set_property(main_w, "box", Prop::content, gbk("连衣裙"));
  set_property(main_w, "promo", Prop::opacity, 100);
  EXPECT_EQ(get_property_text(main_w, "label", Prop::caption), gbk("数据更新时间：2026"));
  EXPECT_EQ(get_property_text(main_w, "box", Prop::content), gbk("连衣裙"));
  EXPECT_EQ(get_property_int(main_w, "promo", Prop::opacity), 100);

  // Names that address nothing, and properties a kind does not have.
  EXPECT_EQ(get_property_int(main_w, "nothing", Prop::left), 0);
  EXPECT_EQ(get_property_text(main_w, "nothing", Prop::caption), "");
  // The splash window was never loaded in this runtime, so its controls answer 0.
  EXPECT_EQ(get_property_int(splash_w, "label", Prop::left), 0);
  // Reading a property a kind does not have gives the empty value of the type asked for, here text
  // from a picture and below an integer from a caption.
  EXPECT_EQ(get_property_text(main_w, "promo", Prop::caption), "");
  EXPECT_EQ(get_property_int(main_w, "label", Prop::caption), 0);
  // Writes that address a missing control or an unloaded window are expected to return quietly.
  set_property(main_w, "nothing", Prop::caption, Text("x"));
  set_property(splash_w, "label", Prop::left, 5);
}

TEST(Properties, TextWritesAreRecordedInOrderWhileRecordingIsOn) {
  WindowTemplate w = make_window(main_w, "main_window", 200, 100);
  w.controls.push_back(make_control(ControlKind::LabelEx, "a", 0, 0, 50, 20));
  w.controls.push_back(make_control(ControlKind::EditboxEx, "b", 0, 30, 50, 20));
  start_runtime({w});
  ASSERT_TRUE(load_window(main_w));
  // This write happens before recording is switched on and must not appear in the record.
  set_property(main_w, "a", Prop::caption, Text("before"));
  record_text_writes(true);
  set_property(main_w, "a", Prop::caption, Text("1"));
  set_property(main_w, "b", Prop::content, Text("2"));
  // Only text writes are recorded, so an integer left write leaves no entry.
  set_property(main_w, "a", Prop::left, 7);
  set_property(main_w, "a", Prop::caption, Text("3"));
  // A text write to a control that does not exist is not recorded either.
  set_property(main_w, "missing", Prop::caption, Text("lost"));
  record_text_writes(false);
  // After recording is switched off, further writes are not added, but the entries already made
  // stay readable.
  set_property(main_w, "a", Prop::caption, Text("after"));
  const std::vector<TextWrite> writes = recorded_text_writes();
  // Three entries survive from the six writes: "1", "2" and "3", in the order they were made.
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].control, "a");
  EXPECT_EQ(writes[0].value, "1");
  EXPECT_EQ(writes[1].control, "b");
  EXPECT_EQ(writes[1].value, "2");
  EXPECT_EQ(writes[2].value, "3");
  EXPECT_EQ(writes[2].window, main_w);
}

// The handlers are captureless lambdas, so the counters and flags they touch are statics, reset at
// the start of the test.
TEST(Timers, TickOnTheUiThreadAndPeriodZeroStops) {
  static int fast_ticks = 0;
  static int slow_ticks = 0;
  static bool ticks_on_ui = true;
  static std::string control_seen;
  fast_ticks = slow_ticks = 0;
  WindowTemplate w = make_window(main_w, "main_window", 200, 100);
  w.controls.push_back(make_control(ControlKind::Timer, "fast"));
  w.controls.back().timer_period = 5;
  w.controls.back().bindings.push_back({EventKind::timer_tick, bind([](const Event& e) {
                                          ++fast_ticks;
                                          // Once a single tick arrives off the UI thread this flag
                                          // stays false for good.
                                          ticks_on_ui = ticks_on_ui && on_ui_thread();
                                          // Inside a handler current_event_control names the
                                          // control that raised the event; outside any handler it
                                          // is empty.
                                          control_seen = current_event_control();
                                          EXPECT_EQ(e.control, "fast");
                                        })});
  w.controls.push_back(make_control(ControlKind::Timer, "slow"));
  w.controls.back().bindings.push_back(
      {EventKind::timer_tick, bind([](const Event&) { ++slow_ticks; })});
  start_runtime({w});
  // The start window stays hidden, yet its fast timer must still tick.
  ASSERT_TRUE(load_start_window(main_w));  // hidden windows' timers run too
  // The slow timer got no period in its template, so it reads 0 and never ticks until one is set.
  EXPECT_EQ(get_property_int(main_w, "slow", Prop::timer_period), 0);
  ASSERT_TRUE(wait_until([] { return fast_ticks >= 3; }));
  EXPECT_TRUE(ticks_on_ui);
  EXPECT_EQ(control_seen, "fast");
  EXPECT_EQ(current_event_control(), "");
  EXPECT_EQ(slow_ticks, 0);

  // Writing period 0 stops a running timer, and the period reads back as 0.
  set_property(main_w, "fast", Prop::timer_period, 0);
  EXPECT_EQ(get_property_int(main_w, "fast", Prop::timer_period), 0);
  const int stopped_at = fast_ticks;
  // Giving the idle timer a period starts it, with no reload of the window.
  set_property(main_w, "slow", Prop::timer_period, 5);
  EXPECT_EQ(get_property_int(main_w, "slow", Prop::timer_period), 5);
  ASSERT_TRUE(wait_until([] { return slow_ticks >= 10; }));
  // The fast count must stay frozen while the slow timer runs ten or more ticks.
  EXPECT_EQ(fast_ticks, stopped_at);
}

TEST(Events, BoundEventsCallTheirHandlersAndOthersAreIgnored) {
  static std::vector<Event> seen;
  seen.clear();
  WindowTemplate w = make_window(coupon_w, "coupon_window", 376, 75);
  w.frameless = false;
  w.controls.push_back(make_control(ControlKind::StandardButton, "shop", 24, 16, 144, 24));
  w.controls.back().caption = gbk("店铺链接");
  w.controls.back().bindings.push_back(
      {EventKind::button_clicked, bind([](const Event& e) { seen.push_back(e); })});
  w.controls.push_back(make_control(ControlKind::StandardButton, "unbound", 192, 16, 144, 24));
  w.bindings.push_back({EventKind::tray_notify, bind([](const Event& e) { seen.push_back(e); })});
  RecordingHost& host = start_runtime({w});
  ASSERT_TRUE(load_window(coupon_w));

  // qobject_cast returns null when the widget is not a QPushButton, which the next assertion
  // catches before it is used.
  auto* shop = qobject_cast<QPushButton*>(widget_of(coupon_w, "shop"));
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->text(), QString::fromUtf8("店铺链接"));
  // A real click on the widget reaches the bound handler just as fire_event does.
  shop->click();
  qobject_cast<QPushButton*>(widget_of(coupon_w, "unbound"))->click();
  // The binding matches on event kind, so plain clicked does not reach a handler bound to
  // button_clicked.
  fire_event(coupon_w, "shop", EventKind::clicked);  // not the kind it binds
  // The two trailing numbers arrive in the handler as arg1 and arg2.
  fire_event(coupon_w, "shop", EventKind::button_clicked, 4, 5);
  fire_event(coupon_w, "nothing", EventKind::button_clicked);
  fire_event(main_w, "shop", EventKind::button_clicked);  // a window not loaded
  // Of the six attempts only the real click on "shop" and the fire_event with button_clicked reach
  // the handler.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].window, coupon_w);
  EXPECT_EQ(seen[0].control, "shop");
  EXPECT_EQ(seen[0].kind, EventKind::button_clicked);
  EXPECT_EQ(seen[1].arg1, 4);
  EXPECT_EQ(seen[1].arg2, 5);

  // The tray icon's clicks come back as the window's event; one icon, changed in place.
  set_tray_icon(coupon_w, Bytes{1, 2, 3}, Text("Vornik"));
  // Setting the icon a second time counts as a second set but leaves one icon present.
  set_tray_icon(coupon_w, Bytes{1, 2, 3}, Text("Vornik"));
  EXPECT_EQ(host.tray_icon_sets(), 2);
  EXPECT_TRUE(host.tray_icon_present());
  EXPECT_EQ(host.tray_tip(), "Vornik");
  // A tray click arrives as the window's tray_notify event with an empty control name and the
  // click's value as arg1.
  host.click_tray(3);
  host.click_tray(1);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].kind, EventKind::tray_notify);
  EXPECT_EQ(seen[2].control, "");
  EXPECT_EQ(seen[2].arg1, 3);
  EXPECT_EQ(seen[3].arg1, 1);
}

TEST(Loading, WindowCreatedRunsInsideTheLoadOnceEveryControlExists) {
  static bool inside = false;
  static bool saw_last_control = false;
  static bool visible_inside = true;
  static int created = 0;
  inside = saw_last_control = false;
  created = 0;
  WindowTemplate w = make_window(main_w, "main_window", 300, 200);
  // A start window is kept hidden even when its template asks for visibility at creation.
  w.visible_at_creation = true;  // the start window stays hidden all the same
  w.controls.push_back(make_control(ControlKind::LabelEx, "first", 0, 0, 10, 10));
  w.controls.push_back(make_control(ControlKind::WindowEx, "last"));
  w.bindings.push_back({EventKind::window_created, bind([](const Event& e) {
                          inside = true;
                          ++created;
                          // Inside the created event every control, the last one included, is
                          // already findable and has a handle.
                          saw_last_control = find_control(e.window, "last") != nullptr &&
                                             window_handle(e.window, "last") != 0;
                          visible_inside = window_visible(e.window);
                          // Changes made in the created event apply at once.
                          set_property(e.window, "first", Prop::caption, Text("set inside"));
                        })});
  start_runtime({w});
  ASSERT_TRUE(load_start_window(main_w));
  EXPECT_TRUE(inside);
  EXPECT_TRUE(saw_last_control);
  // The window is not yet visible while its created event runs.
  EXPECT_FALSE(visible_inside);
  EXPECT_FALSE(window_visible(main_w));
  EXPECT_EQ(get_property_text(main_w, "first", Prop::caption), "set inside");
  // A second load of an open window makes no second window.
  const WindowHandle handle = window_handle(main_w);
  // Loading an open window reuses it: no second created event, the same handle, and the window is
  // shown.
  ASSERT_TRUE(load_window(main_w));
  EXPECT_EQ(created, 1);
  EXPECT_EQ(window_handle(main_w), handle);
  EXPECT_TRUE(window_visible(main_w));  // restored and shown
  // This runtime was given only the main template, so loading the splash window fails.
  EXPECT_FALSE(load_window(splash_w));  // no template
}

TEST(Loading, DestroyIsQueuedAndTheWindowThenAnswersNothing) {
  std::vector<WindowTemplate> templates = three_windows();
  templates[0].controls.push_back(make_control(ControlKind::LabelEx, "label", 5, 5, 50, 20));
  RecordingHost& host = start_runtime(templates);
  ASSERT_TRUE(load_start_window(main_w));
  const WindowHandle window = window_handle(main_w);
  const WindowHandle label = window_handle(main_w, "label");
  EXPECT_NE(window, 0);
  EXPECT_NE(label, 0);
  EXPECT_NE(window, label);
  EXPECT_EQ(control_from_handle(label), find_control(main_w, "label"));
  EXPECT_EQ(window_handle(main_w, "nothing"), 0);
  set_tray_icon(main_w, Bytes{1}, Text("Vornik"));

  destroy_window(main_w);
  // Destruction is queued, so the window still exists straight after the call.
  EXPECT_TRUE(window_exists(main_w));  // not yet: the loop carries it out
  ASSERT_TRUE(wait_until([] { return !window_exists(main_w); }));
  EXPECT_EQ(window_handle(main_w), 0);
  // Once destroyed, the old control handle maps to no control and every read gives an empty value.
  EXPECT_EQ(control_from_handle(label), nullptr);
  EXPECT_EQ(find_control(main_w, "label"), nullptr);
  EXPECT_EQ(get_property_int(main_w, "label", Prop::left), 0);
  EXPECT_EQ(get_property_text(main_w, "label", Prop::caption), "");
  EXPECT_FALSE(window_visible(main_w));
  // The tray icon set on this window goes away together with it.
  EXPECT_FALSE(host.tray_icon_present());  // the icon went with its window
  // Writes, shows, refreshes and a second destroy aimed at the destroyed window are all expected
  // to return quietly.
  set_property(main_w, "label", Prop::caption, Text("x"));
  show_window_async(window, SW_SHOWNORMAL);
  refresh_window(main_w, "label");
  destroy_window(main_w);

  // A new load makes a new window with new handles.
  ASSERT_TRUE(load_start_window(main_w));
  // A fresh load after destruction makes a window with a handle different from the old one.
  EXPECT_NE(window_handle(main_w), window);
}

TEST(Loading, ShowWindowAsyncIsPostedAndCarriedOutByTheLoop) {
  start_runtime(three_windows());
  ASSERT_TRUE(load_start_window(main_w));
  const WindowHandle handle = window_handle(main_w);
  show_window_async(handle, SW_SHOWNORMAL);
  // The show is only posted, so the window is still hidden when the call returns.
  EXPECT_FALSE(window_visible(main_w));
  ASSERT_TRUE(wait_until([] { return window_visible(main_w); }));
  show_window_async(handle, SW_HIDE);
  ASSERT_TRUE(wait_until([] { return !window_visible(main_w); }));
  // A zero handle and a handle that names no window are expected to be ignored.
  show_window_async(0, SW_SHOWNORMAL);
  show_window_async(handle + 12345, SW_SHOWNORMAL);
}

// process_events lets the UI thread serve its queue from inside a long step, and costs
// nothing on other threads.
TEST(Loading, ProcessEventsServesTheQueueOnTheUiThreadOnly) {
  start_runtime(three_windows());
  ASSERT_TRUE(load_start_window(main_w));
  // The test thread is the UI thread here, so it wants process_events, while any other thread does
  // not.
  EXPECT_TRUE(process_events_wanted());
  bool elsewhere = true;
  std::thread([&] { elsewhere = process_events_wanted(); }).join();
  EXPECT_FALSE(elsewhere);
  destroy_window(main_w);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int calls = 0;
  // The deadline makes a destroy that never completes fail the test rather than hang it.
  while (find_window_widget(main_w) != nullptr && std::chrono::steady_clock::now() < deadline) {
    process_events();
    ++calls;
  }
  EXPECT_EQ(find_window_widget(main_w), nullptr);
  // At least one call is needed, because the destroy is queued and only served when the queue is
  // processed.
  EXPECT_GT(calls, 0);
}

}  // namespace
