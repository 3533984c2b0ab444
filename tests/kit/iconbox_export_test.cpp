// The list's exports through the run time: addressing by window and name, calls from worker
// threads, the item_clicked binding, properties and releasing pictures no item shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <atomic>
#include <set>
#include <thread>

#include "kit/iconbox.h"
#include "kit_test_app.h"
#include "runtime/control.h"
#include "runtime/testing.h"

namespace {

// Drives the icon list through its exported functions, addressed by window id and control name, as
// a program on the run time calls them. SetUp builds the run time from two window templates, the
// main one holding one paged list built by main_template, and loads both windows before any call.
// Exports are called from the UI thread and from workers; on_worker runs a call on a worker while
// the UI thread waits. Presses on the widget reach the test through the item_clicked binding,
// which collects events in g_clicks. Pictures come from a GroupphotoEx that the last test empties
// of what no item shows.
const char* const list_name = "图片列表框";
constexpr WindowId window = WindowId::main_window;

// Global so that the binding's capture-less lambda can reach it; SetUp clears it because it
// outlives each test.
std::vector<Event> g_clicks;  // UI thread only

// The list has the widget tests' normal layout. It holds 4 columns of 255 (4 x 255 + 3 x 5 = 1035
// of 1049) and 2 rows of 323 (2 x 323 + 5 = 651 of 660), so 8 items a page, which
// PagesAndColumnsThroughTheExports expects.
WindowTemplate main_template() {
  ControlTemplate list;
  list.kind = ControlKind::IconboxEx;
  list.name = list_name;
  list.left = 7;
  list.top = 121;
  list.width = 1049;
  list.height = 660;
  list.cell_width = 255;
  list.cell_height = 323;
  list.column_spacing = 5;
  list.row_spacing = 5;
  list.paged = true;
  // Records each item_clicked event the list raises. PressRaisesTheBoundItemClickedEvent reads
  // control and kind from it, and the item and element from arg1 and arg2.
  list.bindings.push_back({EventKind::item_clicked, [](const Event& e) { g_clicks.push_back(e); }});
  WindowTemplate main;
  main.id = window;
  main.name = "main_window";
  main.width = 1065;
  main.height = 842;
  main.controls.push_back(std::move(list));
  return main;
}

class IconboxExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list's kind is registered before the run time is built from templates that hold a
    // control of that kind.
    register_iconbox_control();
    WindowTemplate other;  // so that the list's window is never the last one left
    other.id = WindowId::splash_window;
    other.name = "splash_window";
    other.width = 400;
    other.height = 300;
    init_runtime_with({main_template(), other});
    // Both windows are loaded, so their controls exist before any export is called; either failing
    // to load stops the test.
    ASSERT_TRUE(load_start_window(window));
    ASSERT_TRUE(load_window(WindowId::splash_window));
    g_clicks.clear();
  }

  // Looks the control up by window and name, as the exports do. It gives nullptr when no such
  // control exists or it is not an IconboxControl.
  static IconboxWidget* list_widget() {
    auto* control = dynamic_cast<IconboxControl*>(find_control(window, list_name));
    return control != nullptr ? control->list() : nullptr;
  }

  // Runs `work` on a worker thread and serves the UI thread until it has finished.
  static void on_worker(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      work();
      done = true;
    });
    // While waiting it keeps serving the UI thread, so a worker's export that needs the UI thread
    // can finish.
    const bool finished = wait_until([&] { return done.load(); }, 30000);
    // Joined before the assertion: a failed ASSERT returns at once, and destroying a joinable
    // std::thread ends the process. done and work also live in this frame.
    worker.join();
    ASSERT_TRUE(finished);
  }
};

TEST_F(IconboxExportTest, PagesAndColumnsThroughTheExports) {
  ASSERT_NE(list_widget(), nullptr);
  // An empty paged list still reports one page, and page 1 is current.
  EXPECT_EQ(exui_quzongyeshu_IconboxEx(window, list_name), 1);
  EXPECT_EQ(exui_qudangqianye_IconboxEx(window, list_name), 1);
  EXPECT_EQ(exui_qumeiyexiangmushu_IconboxEx(window, list_name), 8);
  // Appends are numbered from 1 upward. 20 items at 8 a page take 3 pages, the last holding 4.
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(exui_charuxiangmu_IconboxEx(window, list_name), k);
  EXPECT_EQ(exui_quzongxiangmushu_IconboxEx(window, list_name), 20);
  EXPECT_EQ(exui_quzongyeshu_IconboxEx(window, list_name), 3);

  // Item 9 is on page 2, yet its texts and values are written and read while page 1 is current.
  exui_zhiwenben_IconboxEx(window, list_name, 9, 5, gbk("无"), false);
  exui_zhiwenben_IconboxEx(window, list_name, 9, 4, gbk("点我进店铺哦") + "a~", true);
  exui_zhishuzhi_IconboxEx(window, list_name, 9, 1, -1);
  EXPECT_EQ(exui_quwenben_IconboxEx(window, list_name, 9, 5), gbk("无"));
  EXPECT_EQ(exui_quwenben_IconboxEx(window, list_name, 9, 4), gbk("点我进店铺哦") + "a~");
  EXPECT_EQ(exui_qushuzhi_IconboxEx(window, list_name, 9, 1), -1);

  // Pages 0 and 4 lie outside 1 to 3 and are refused, leaving page 1 current.
  EXPECT_FALSE(exui_zhidangqianye_IconboxEx(window, list_name, 0));
  EXPECT_FALSE(exui_zhidangqianye_IconboxEx(window, list_name, 4));
  EXPECT_EQ(exui_qudangqianye_IconboxEx(window, list_name), 1);
  EXPECT_TRUE(exui_zhidangqianye_IconboxEx(window, list_name, 3));
  EXPECT_EQ(exui_qudangqianye_IconboxEx(window, list_name), 3);
  // Clearing goes back to one empty page, with page 1 current.
  exui_shanchuquanbu_IconboxEx(window, list_name);
  EXPECT_EQ(exui_quzongxiangmushu_IconboxEx(window, list_name), 0);
  EXPECT_EQ(exui_quzongyeshu_IconboxEx(window, list_name), 1);
  EXPECT_EQ(exui_qudangqianye_IconboxEx(window, list_name), 1);
}

TEST_F(IconboxExportTest, ListsThatDoNotExistGiveEmptyValues) {
  // Adds one real item, so the last check can show that no call on another target reached this
  // list.
  exui_charuxiangmu_IconboxEx(window, list_name);
  // Every export that changes something is called first; then every read must give its empty
  // value: 0, an empty text or false.
  const auto all_empty = [](WindowId w, const char* name) {
    exui_shanchuquanbu_IconboxEx(w, name);
    exui_zhiwenben_IconboxEx(w, name, 1, 1, "x");
    exui_zhishuzhi_IconboxEx(w, name, 1, 1, 5);
    exui_charuyuansu_IconboxEx(w, name, 1, element_text, 0, 0, 10, 10);
    EXPECT_EQ(exui_charuxiangmu_IconboxEx(w, name), 0);
    EXPECT_EQ(exui_quwenben_IconboxEx(w, name, 1, 1), "");
    EXPECT_EQ(exui_qushuzhi_IconboxEx(w, name, 1, 1), 0);
    EXPECT_EQ(exui_quzongxiangmushu_IconboxEx(w, name), 0);
    EXPECT_EQ(exui_quzongyeshu_IconboxEx(w, name), 0);
    EXPECT_EQ(exui_qudangqianye_IconboxEx(w, name), 0);
    EXPECT_FALSE(exui_zhidangqianye_IconboxEx(w, name, 1));
    EXPECT_EQ(exui_qumeiyexiangmushu_IconboxEx(w, name), 0);
  };
  // A window never loaded, a name that is no list, and no name; on the UI thread and from a
  // worker.
  for (const auto& [w, name] : {std::pair{WindowId::coupon_window, list_name},
                                {window, "no_such_list"},
                                {window, nullptr}}) {
    // Each target is tried on the UI thread and again from a worker.
    all_empty(w, name);
    on_worker([&, w = w, name = name] { all_empty(w, name); });
  }
  EXPECT_EQ(exui_quzongxiangmushu_IconboxEx(window, list_name), 1);  // the real one untouched

  // Once the window is gone its list no longer resolves. wait_until serves the UI thread until the
  // destruction has taken effect.
  destroy_window(window);
  ASSERT_TRUE(wait_until([] { return !window_exists(window); }));
  all_empty(window, list_name);
  on_worker([&] { all_empty(window, list_name); });
}

// Eight workers fill at once, half of them gathering their calls in a UiBatch: every append
// gets its own number, and the texts each worker wrote land on the items it was given.
TEST_F(IconboxExportTest, AppendsFromEightWorkerThreads) {
  // 8 x 60 = 480 appends, which at 8 items a page make 60 pages.
  constexpr int workers = 8;
  constexpr int per_worker = 60;
  std::vector<std::vector<int>> numbers(workers);
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < workers; ++t) {
    threads.emplace_back([&, t] {
      std::optional<UiBatch> batch;
      // Even-numbered workers hold a UiBatch across all their calls; odd-numbered ones call one at
      // a time.
      if (t % 2 == 0) batch.emplace();
      for (int k = 0; k < per_worker; ++k) {
        const int item = exui_charuxiangmu_IconboxEx(window, list_name);
        numbers[static_cast<std::size_t>(t)].push_back(item);
        const Text tag = std::to_string(t) + "/" + std::to_string(k);
        exui_zhiwenben_IconboxEx(window, list_name, item, 2, tag);
        exui_zhiwenben_IconboxEx(window, list_name, item, 4, "shop " + tag, true);
        // item x 10 ties each value to its own item, so a write that lands on another item shows
        // up.
        exui_zhishuzhi_IconboxEx(window, list_name, item, 3, item * 10);
        if (k % 10 == 0) (void)exui_quzongyeshu_IconboxEx(window, list_name);
      }
      // The batch ends before the worker counts itself finished.
      batch.reset();
      ++finished;
    });
  }
  // A full finished count does not show that the writes have reached the list. The wait also needs
  // each worker's last value to read back as its item x 10.
  const auto all_written = [&] {
    if (finished.load() != workers) return false;
    for (int t = 0; t < workers; ++t) {
      const int item = numbers[static_cast<std::size_t>(t)].back();
      if (exui_qushuzhi_IconboxEx(window, list_name, item, 3) != item * 10) return false;
    }
    return true;
  };
  const bool done = wait_until(all_written, 60000);
  // Joined before the assertion for the same reason as in on_worker.
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(done);

  EXPECT_EQ(exui_quzongxiangmushu_IconboxEx(window, list_name), workers * per_worker);
  EXPECT_EQ(exui_quzongyeshu_IconboxEx(window, list_name), workers * per_worker / 8);
  std::set<int> all;
  for (int t = 0; t < workers; ++t) {
    for (int k = 0; k < per_worker; ++k) {
      const int item = numbers[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
      all.insert(item);
      const Text tag = std::to_string(t) + "/" + std::to_string(k);
      EXPECT_EQ(exui_quwenben_IconboxEx(window, list_name, item, 2), tag);
      EXPECT_EQ(exui_quwenben_IconboxEx(window, list_name, item, 4), "shop " + tag);
      EXPECT_EQ(exui_qushuzhi_IconboxEx(window, list_name, item, 3), item * 10);
    }
  }
  // 480 distinct numbers: no two appends got the same item.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(workers * per_worker));
}

TEST_F(IconboxExportTest, PressRaisesTheBoundItemClickedEvent) {
  // In every card, column 1 is a picture at (5, 5, 240, 240) and column 2 a text at (5, 257, 247,
  // 39).
  exui_charuyuansu_IconboxEx(window, list_name, 1, element_picture, 5, 5, 240, 240);
  exui_charuyuansu_IconboxEx(window, list_name, 2, element_text, 5, 257, 247, 39, true, 0, {},
                             0xFF0000u);
  for (int k = 0; k < 12; ++k) exui_charuxiangmu_IconboxEx(window, list_name);
  // Page 2 holds items 9 to 16, here 9 to 12, so items 11 and 12 have cards.
  ASSERT_TRUE(exui_zhidangqianye_IconboxEx(window, list_name, 2));
  IconboxWidget* list = list_widget();
  ASSERT_NE(list, nullptr);
  const auto press = [&](QPoint at) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), list->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &event);
  };
  // (50, 50) falls in the picture, element 1. (50, 260) lies below it, inside the text's rows 257
  // to 295, element 2.
  press(list->card_rect(11).topLeft() + QPoint(50, 50));
  press(list->card_rect(12).topLeft() + QPoint(50, 260));
  // Lands in the 5-pixel spacing right of card 12 and raises nothing, so two clicks remain.
  press(list->card_rect(12).topRight() + QPoint(2, 2));  // between two cards
  ASSERT_EQ(g_clicks.size(), 2u);
  EXPECT_EQ(g_clicks[0].control, list_name);
  EXPECT_EQ(g_clicks[0].kind, EventKind::item_clicked);
  EXPECT_EQ(g_clicks[0].arg1, 11);
  EXPECT_EQ(g_clicks[0].arg2, 1);
  EXPECT_EQ(g_clicks[1].arg1, 12);
  EXPECT_EQ(g_clicks[1].arg2, 2);
}

TEST_F(IconboxExportTest, PropertiesOfTheCompactLayoutKeepEightCardsAPage) {
  // The writes come in the compact layout's order; column spacing and paging keep the template's
  // values.
  for (auto [prop, value] : {std::pair{Prop::left, 19},
                             {Prop::width, 785},
                             {Prop::height, 545},
                             {Prop::cell_width, 190},
                             {Prop::cell_height, 265},
                             {Prop::top, 114}}) {
    set_property(window, list_name, prop, value);
  }
  EXPECT_EQ(get_property_int(window, list_name, Prop::cell_width), 190);
  EXPECT_EQ(get_property_int(window, list_name, Prop::cell_height), 265);
  EXPECT_EQ(get_property_int(window, list_name, Prop::column_spacing), 5);
  EXPECT_EQ(get_property_int(window, list_name, Prop::paged), 1);
  EXPECT_EQ(get_property_int(window, list_name, Prop::left), 19);
  EXPECT_EQ(get_property_int(window, list_name, Prop::width), 785);
  // 4 x 190 + 3 x 5 = 775 fits in 785, and 2 x 265 + 5 = 535 fits in 545, so a page still holds 4
  // by 2.
  EXPECT_EQ(exui_qumeiyexiangmushu_IconboxEx(window, list_name), 8);
  ASSERT_NE(list_widget(), nullptr);
  // The rectangle is left, top, width and height exactly as written.
  EXPECT_EQ(list_widget()->geometry(), QRect(19, 114, 785, 545));
}

TEST_F(IconboxExportTest, ReleasesOnlyThePicturesNoItemShows) {
  GroupphotoEx group;
  exui_leichushihua_GroupphotoEx(group);
  exui_chuangjian_GroupphotoEx(group);
  const Bytes picture = encoded_picture(10, 10, Qt::red, "PNG");
  // Indexed 1 to 4 like the group's numbers; index 0 is unused.
  std::int64_t handle[5] = {};
  for (int k = 1; k <= 4; ++k) {
    ASSERT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), k);
    handle[k] = exui_quweitujubing_GroupphotoEx(group, k);
  }
  for (int k = 1; k <= 3; ++k) exui_charuxiangmu_IconboxEx(window, list_name);
  // Column 1 of items 1 and 3 holds handles 1 and 3, and item 2 holds -1. Handle 4 sits in column
  // 2, which does not count as shown.
  exui_zhishuzhi_IconboxEx(window, list_name, 1, 1, handle[1]);
  exui_zhishuzhi_IconboxEx(window, list_name, 2, 1, -1);
  exui_zhishuzhi_IconboxEx(window, list_name, 3, 1, handle[3]);
  exui_zhishuzhi_IconboxEx(window, list_name, 3, 2, handle[4]);  // not the picture column

  // A window never loaded has no list, so nothing is released.
  release_unshown_pictures(group, WindowId::coupon_window, list_name);  // no list: no change
  EXPECT_EQ(group_picture_count(group), 4);

  // Called from a worker, it keeps handles 1 and 3 and drops 2 and 4.
  on_worker([&] { release_unshown_pictures(group, window, list_name); });
  EXPECT_EQ(group_picture_count(group), 2);
  EXPECT_EQ(exui_quweitujubing_GroupphotoEx(group, 1), handle[1]);
  EXPECT_EQ(exui_quweitujubing_GroupphotoEx(group, 2), -1);
  EXPECT_EQ(exui_quweitujubing_GroupphotoEx(group, 4), -1);
  EXPECT_EQ(image_for_handle(handle[4]), nullptr);
  // Numbers are not reused: the next load gets 5, though only two pictures remain.
  EXPECT_EQ(exui_zairuweitucongzijieji_GroupphotoEx(group, picture), 5);

  // After a clear no item shows anything.
  exui_shanchuquanbu_IconboxEx(window, list_name);
  // After the clear no item shows a handle, so every picture goes.
  release_unshown_pictures(group, window, list_name);
  EXPECT_EQ(group_picture_count(group), 0);
  exui_leixiaohui_GroupphotoEx(group);
}

}  // namespace
