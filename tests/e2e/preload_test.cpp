// The pre-load of the eight category files at start-up, its closing box, and the 女装 button,
// which lists the pre-loaded copy.
#include <gtest/gtest.h>

#include <algorithm>

#include "forms/names.h"
#include "harness.h"

namespace {

const Text title_preload = gbk("提示：");
const Text preload_done = gbk("数据加载完毕~");
const Text preload_incomplete = gbk("部分分类数据加载失败，请检查网络后重试~");

// Waits until only `n` workers are left and what they handed over has been done.
bool wait_workers(int n) {
  const bool ok = wait_for([n] { return live_worker_count() <= n; });
  run_on_ui([] {});
  run_on_ui([] {});
  return ok;
}

// The eight files one after another in their order, then one box from the pre-load's thread,
// which says the data is in only when every file arrived.
TEST(Preload, FetchesInOrderThenSaysSoOnce) {
  for (const bool files_there : {true, false}) {
    TestStore store;
    fill_default_store(store, 3);
    if (!files_there) {
      for (const char* file : preload_paths) store.remove(file);
    }
    RecordingHost& host = install_recording_host();
    host.set_hold_boxes(true);
    run_program(store, [&] {
      ASSERT_TRUE(wait_for([&] { return !host.boxes().empty(); }, 30000));
      // The box comes after the eighth file.
      std::vector<std::string> sequence;
      for (const std::string& e : store.events()) {
        const std::string path = e.substr(e.find(' ') + 1);
        if (is_category_file(path)) sequence.push_back(e);
      }
      std::vector<std::string> expected;
      for (const char* file : preload_paths) {
        expected.push_back(std::string("GET ") + file);
        expected.push_back(std::string("reply ") + file);
      }
      EXPECT_EQ(sequence, expected);
      host.set_hold_boxes(false);
      host.close_boxes();
      ASSERT_TRUE(wait_main_shown());
      if (!files_there) {
        // 女装 fetches its file itself, which is still missing.
        click(main_w, ctl::女装_按钮);
        ASSERT_TRUE(wait_list_settled());
        EXPECT_EQ(store.request_count("/nvzhuan.dat"), 2);
        EXPECT_EQ(list_item_count(), 0);
        EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
        set_search_text("");
        click(main_w, ctl::按钮EX1);
        ASSERT_TRUE(wait_list_settled());
        EXPECT_EQ(list_item_count(), 0);
        EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
      }
    });
    const auto boxes = boxes_titled(host, title_preload);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, files_there ? preload_done : preload_incomplete);
    EXPECT_EQ(boxes[0].delay_ms, 0);
    EXPECT_TRUE(boxes[0].from_worker);
  }
}

// The pre-load ends while the home file is still on its way: its box, shown with the main
// window hidden, is put in front of the main window once that is shown, and stays open.
TEST(Preload, ItsBoxShownBeforeTheMainWindowComesInFrontOfIt) {
  TestStore store;
  fill_default_store(store, 3);
  store.hold("/shuju.ini");
  RecordingHost& host = install_recording_host();
  host.set_hold_boxes(true);
  run_program(store, [&] {
    ASSERT_TRUE(wait_for([&] { return !boxes_titled(host, title_preload).empty(); }, 30000));
    EXPECT_FALSE(window_visible(main_w));
    // It speaks for the splash window until the main window shows.
    EXPECT_EQ(boxes_titled(host, title_preload)[0].owner, splash_w);
    store.release("/shuju.ini");
    ASSERT_TRUE(wait_for([] { return window_visible(main_w); }, 30000));
    const std::vector<std::string> log = host.log();
    const auto box =
        std::find(log.begin(), log.end(), "box " + title_preload + " | " + preload_done);
    ASSERT_NE(box, log.end());
    EXPECT_NE(std::find(box, log.end(), "raise_boxes"), log.end());
    host.close_boxes();
    ASSERT_TRUE(wait_main_shown());
  });
}

// 女装 before the pre-load has stored its file fetches the file itself and lists it; afterwards
// it lists the pre-loaded records, every click from the same copy, from page 1, pictures of
// page 1.
TEST(Preload, WomenswearListsThePreloadedCopy) {
  TestStore store;
  fill_default_store(store, 3);
  const std::vector<Product> women = numbered_products("nv", 9, &store);
  put_catalogue(store, "/nvzhuan.dat", women);
  store.hold("/peishi.dat");
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_for([] { return window_visible(main_w); }, 30000));
    ASSERT_TRUE(wait_workers(1));  // the pre-load, held at its first file
    click(main_w, ctl::女装_按钮);
    EXPECT_TRUE(underline_under(ctl::女装_按钮));
    ASSERT_TRUE(wait_workers(1));
    EXPECT_EQ(list_names(), names_of(women));
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
    EXPECT_EQ(store.request_count("/nvzhuan.dat"), 1);

    store.release("/peishi.dat");
    ASSERT_TRUE(wait_list_settled());
    // The file changes on the store: 女装 does not fetch it again.
    put_catalogue(store, "/nvzhuan.dat", numbered_products("other", 2, &store));
    for (int round = 0; round < 2; ++round) {
      click(main_w, ctl::后一页按钮);
      ASSERT_TRUE(wait_list_settled());
      const std::size_t requests = store.requests().size();
      click(main_w, ctl::女装_按钮);
      ASSERT_TRUE(wait_list_settled());
      EXPECT_EQ(list_names(), names_of(women));
      EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
      std::vector<std::string> expected;
      for (int i = 1; i <= 8; ++i) expected.push_back("/pic/nv" + std::to_string(i));
      EXPECT_EQ(store.paths(requests), expected);
    }
    EXPECT_EQ(store.request_count("/nvzhuan.dat"), 2);
  });
}

// A category clicked before the pre-load reached it ends up with the pre-load's copy, which is
// what the search then sees.
TEST(Preload, StoresLastOverAnEarlierClick) {
  TestStore store;
  fill_default_store(store, 3);
  put_catalogue(store, "/nanzhuan.dat", numbered_products("early", 2, &store));
  store.hold("/peishi.dat");
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_for([] { return window_visible(main_w); }, 30000));
    click(main_w, ctl::男装_按钮);
    ASSERT_TRUE(
        wait_for([] { return list_names() == names_of(numbered_products("early", 2, nullptr)); }));
    put_catalogue(store, "/nanzhuan.dat", numbered_products("late", 2, &store));
    store.release("/peishi.dat");
    ASSERT_TRUE(wait_list_settled());
    set_search_text(gbk("l"));
    click(main_w, ctl::按钮EX1);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_names(), (std::vector<Text>{"late1", "late2"}));
  });
}

}  // namespace
