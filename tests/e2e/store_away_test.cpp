// The store hangs, is away at start, goes away and comes back: something is on screen within
// seconds, failures are said and never reported as success, records already stored are kept,
// and the lists the store could not deliver are fetched again when their buttons are pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "browser/category_bar.h"
#include "browser/fill_order.h"
#include "browser/home.h"
#include "browser/splash.h"
#include "browser/startup.h"
#include "forms/names.h"
#include "harness.h"
#include "net/http_request.h"

namespace {

const Text title_hint = gbk("提示 :");
const Text title_preload = gbk("提示：");
const Text load_failed = gbk("活动数据加载失败，请检查网络后重试~");
const Text preload_done = gbk("数据加载完毕~");
const Text preload_incomplete = gbk("部分分类数据加载失败，请检查网络后重试~");
const Text category_failed = gbk("分类数据加载失败，请检查网络后重试~");

std::vector<Text> texts_of(const std::vector<RecordingHost::Box>& boxes) {
  std::vector<Text> out;
  for (const RecordingHost::Box& b : boxes) out.push_back(b.text);
  return out;
}

void search_for(const Text& text) {
  set_search_text(text);
  click(main_w, ctl::按钮EX1);
  ASSERT_TRUE(wait_list_settled());
}

// Shorter transfer time-outs for a test, back to the defaults after it.
struct Timeouts {
  Timeouts(long connect_ms, long low_speed_seconds) {
    set_http_timeouts_for_testing(connect_ms, low_speed_seconds);
  }
  ~Timeouts() { set_http_timeouts_for_testing(0, 0); }
};

// A store that takes every connection and never answers: the version check gives up after 3 s
// and counts as an offline start, the counter holds nothing up, the splash window is on screen
// within 5 s and shows its progress, and the main window comes with the fallback box once the
// home load's own time-out ends it.
TEST(StoreAway, AHangingStoreStillBringsTheSplashWithinSeconds) {
  const Timeouts timeouts(0, 5);  // the version check's own limit, not these, must end it
  TestStore store;
  fill_default_store(store, 3);
  store.hang();
  RecordingHost& host = install_recording_host();
  RunOptions options;
  options.wait_for_main = false;
  const auto start = std::chrono::steady_clock::now();
  run_program(
      store,
      [&] {
        ASSERT_TRUE(wait_for([] { return window_exists(splash_w); }, 5000));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(wait_for([&] { return store.request_count("/count/count.asp") == 1; }));
        EXPECT_EQ(prop(splash_w, ctl::时钟1, Prop::timer_period), 100);
        EXPECT_FALSE(window_visible(main_w));
        ASSERT_TRUE(wait_for([] { return window_visible(main_w); }, 30000));
        EXPECT_FALSE(window_exists(splash_w));
        ASSERT_TRUE(wait_for([&] { return !boxes_titled(host, title_hint).empty(); }));
      },
      options);
  EXPECT_EQ(texts_of(boxes_titled(host, title_hint)), std::vector<Text>{load_failed});
  for (const RecordingHost::Box& b : host.boxes()) EXPECT_FALSE(b.yes_no) << b.text;
}

// Down at start and back later: the pre-load says that not every file came, 首页 and 女装 fetch
// their files again when pressed and fill the list, and what they fetched is searched.
TEST(StoreAway, DownAtStartThenBackFillsHomeAndWomenswearOnPress) {
  TestStore store;
  fill_default_store(store, 10);
  store.stop();
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    EXPECT_EQ(list_item_count(), 0);
    EXPECT_EQ(caption(main_w, ctl::公告标签), gbk("数据更新时间："));

    store.restart();
    click(main_w, ctl::首页_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_TRUE(underline_under(ctl::首页_按钮));
    EXPECT_EQ(list_names(), names_of(numbered_products("home", 10, nullptr)));
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
    EXPECT_EQ(caption(main_w, ctl::公告标签), gbk("数据更新时间：") + update_time);
    EXPECT_EQ(store.request_count("/pic/home1"), 1);

    click(main_w, ctl::女装_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_names(), names_of(numbered_products("nvzhuan", 3, nullptr)));
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
    search_for("nvzhuan");
    EXPECT_EQ(list_names(), names_of(numbered_products("nvzhuan", 3, nullptr)));

    // With their records in, both buttons list them again without a download.
    const int home_fetches = store.request_count("/shuju.ini");
    const int women_fetches = store.request_count("/nvzhuan.dat");
    click(main_w, ctl::首页_按钮);
    ASSERT_TRUE(wait_list_settled());
    click(main_w, ctl::女装_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_item_count(), 3);
    EXPECT_EQ(store.request_count("/shuju.ini"), home_fetches);
    EXPECT_EQ(store.request_count("/nvzhuan.dat"), women_fetches);
  });
  const auto preload = boxes_titled(host, title_preload);
  ASSERT_EQ(preload.size(), 1u);
  EXPECT_EQ(preload[0].text, preload_incomplete);
  EXPECT_EQ(texts_of(boxes_titled(host, title_hint)), std::vector<Text>{load_failed});
}

std::vector<Text> names_in_search_order(const std::vector<std::string>& skipped = {}) {
  std::vector<Text> names;
  for (const char* file : category_files) {
    if (std::find(skipped.begin(), skipped.end(), file) != skipped.end()) continue;
    for (const Text& name : names_of(numbered_products(file, 3, nullptr))) names.push_back(name);
  }
  return names;
}

// The category files among the paths the store saw since `from`, in order.
std::vector<std::string> category_fetches(const TestStore& store, std::size_t from) {
  std::vector<std::string> out;
  for (const std::string& path : store.paths(from)) {
    if (is_category_file(path)) out.push_back(path);
  }
  return out;
}

// Away at start and back later: a search finds the products of every category without a click
// on each. The files the pre-load could not bring are fetched once, in its order, but for one a
// click brought meanwhile; a later search fetches nothing.
TEST(StoreAway, ASearchOnceTheStoreIsBackFindsEveryCategory) {
  TestStore store;
  fill_default_store(store, 3);
  store.stop();
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    store.restart();
    click(main_w, ctl::鞋包_按钮);
    ASSERT_TRUE(wait_list_settled());
    const std::size_t before = store.requests().size();
    search_for("");
    EXPECT_EQ(list_names(), names_in_search_order());
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/3");
    std::vector<std::string> refetched(std::begin(preload_paths), std::end(preload_paths));
    std::erase(refetched, "/xiebao.dat");
    EXPECT_EQ(category_fetches(store, before), refetched);
    const std::size_t again = store.requests().size();
    search_for("chihuo");
    EXPECT_EQ(list_names(), names_of(numbered_products("chihuo", 3, nullptr)));
    EXPECT_TRUE(category_fetches(store, again).empty());
  });
  EXPECT_EQ(texts_of(boxes_titled(host, title_hint)), std::vector<Text>{load_failed});
}

struct SearchWhileAwayCase {
  const char* name;
  bool store_back;     // the store is up again when the search runs
  bool hangs;          // and takes requests without ever answering
  const char* broken;  // a category file the store keeps answering with an error page, or null
};

void PrintTo(const SearchWhileAwayCase& c, std::ostream* os) { *os << c.name; }

class SearchWhileAway : public ::testing::TestWithParam<SearchWhileAwayCase> {};

// A search while the store is still away, or cannot deliver a file, waits a few seconds at most,
// lists what it has, and says in a box, from its worker, that category data could not be loaded.
TEST_P(SearchWhileAway, ListsWhatItHasAndSaysSo) {
  const SearchWhileAwayCase c = GetParam();
  TestStore store;
  fill_default_store(store, 3);
  if (c.broken != nullptr) {
    store.put_raw("/" + std::string(c.broken) + ".dat", "<html>maintenance</html>");
  } else {
    store.stop();
  }
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    if (c.store_back) store.restart();
    if (c.hangs) store.hang();
    const std::size_t boxes_before = boxes_titled(host, title_hint).size();
    const auto start = std::chrono::steady_clock::now();
    search_for("");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(list_names(),
              c.broken != nullptr ? names_in_search_order({c.broken}) : std::vector<Text>{});
    const auto boxes = boxes_titled(host, title_hint);
    ASSERT_EQ(boxes.size(), boxes_before + 1);
    EXPECT_EQ(boxes.back().text, category_failed);
    EXPECT_TRUE(boxes.back().from_worker);
    EXPECT_EQ(boxes.back().owner, main_w);
    if (c.hangs) store.answer();
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchWhileAway,
                         ::testing::Values(SearchWhileAwayCase{"StoreDown", false, false, nullptr},
                                           SearchWhileAwayCase{"StoreHangs", true, true, nullptr},
                                           SearchWhileAwayCase{"OneFileBroken", false, false,
                                                               "chihuo"}),
                         [](const auto& test) { return std::string(test.param.name); });

// 首页 pressed while the store is still away: the list stays empty and the box says why again.
TEST(StoreAway, HomePressWhileStillAwaySaysSoAgain) {
  TestStore store;
  fill_default_store(store, 3);
  store.stop();
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    click(main_w, ctl::首页_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_item_count(), 0);
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
  });
  EXPECT_EQ(texts_of(boxes_titled(host, title_hint)),
            (std::vector<Text>{load_failed, load_failed}));
}

struct FailedDownload {
  const char* name;
  bool store_down;  // otherwise the store answers with a file that is not wrapped
};

void PrintTo(const FailedDownload& c, std::ostream* os) { *os << c.name; }

class CategoryDownloadFails : public ::testing::TestWithParam<FailedDownload> {};

// A category download that fails shows the empty list at 1/1 and says so in a box of its own,
// from its worker (not modal to the program); the records stored before stay, so the search
// still finds them, and a later download that succeeds replaces them.
TEST_P(CategoryDownloadFails, SaysSoAndKeepsTheRecords) {
  const FailedDownload c = GetParam();
  TestStore store;
  fill_default_store(store, 12);
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    if (c.store_down) {
      store.stop();
    } else {
      store.put_raw("/chihuo.dat", "<html>maintenance</html>");
    }
    click(main_w, ctl::吃货_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_TRUE(underline_under(ctl::吃货_按钮));
    EXPECT_EQ(list_item_count(), 0);
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
    const auto boxes = boxes_titled(host, title_hint);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, category_failed);
    EXPECT_EQ(boxes[0].delay_ms, 0);
    EXPECT_TRUE(boxes[0].from_worker);
    EXPECT_EQ(boxes[0].owner, main_w);

    search_for("chihuo");
    EXPECT_EQ(list_names(), names_of(numbered_products("chihuo", 3, nullptr)));

    if (c.store_down) store.restart();
    put_catalogue(store, "/chihuo.dat", numbered_products("fresh", 2, &store));
    click(main_w, ctl::吃货_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_names(), names_of(numbered_products("fresh", 2, nullptr)));
    search_for("chihuo");
    EXPECT_EQ(list_item_count(), 0);
    EXPECT_EQ(boxes_titled(host, title_hint).size(), 1u);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, CategoryDownloadFails,
                         ::testing::Values(FailedDownload{"StoreDown", true},
                                           FailedDownload{"NotWrapped", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// A file the pre-load cannot fetch leaves the records that a click stored before it.
TEST(StoreAway, AFailedPreloadKeepsWhatAClickStored) {
  TestStore store;
  fill_default_store(store, 3);
  put_catalogue(store, "/nanzhuan.dat", numbered_products("early", 2, &store));
  store.hold("/peishi.dat");
  RecordingHost& host = install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_for([] { return window_visible(main_w); }, 30000));
    click(main_w, ctl::男装_按钮);
    ASSERT_TRUE(
        wait_for([] { return list_names() == names_of(numbered_products("early", 2, nullptr)); }));
    store.remove("/nanzhuan.dat");
    store.release("/peishi.dat");
    ASSERT_TRUE(wait_list_settled());
    search_for("early");
    EXPECT_EQ(list_names(), names_of(numbered_products("early", 2, nullptr)));
  });
  const auto preload = boxes_titled(host, title_preload);
  ASSERT_EQ(preload.size(), 1u);
  EXPECT_EQ(preload[0].text, preload_incomplete);
}

// 首页, 下一页, 下一页 pressed back to back, before the home fill's worker has emptied the list:
// the presses page the home list, not the outgoing one.
TEST(StoreAway, PagingRightAfterAClickActsOnTheListTheClickAskedFor) {
  TestStore store;
  fill_default_store(store, 2000);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    click(main_w, ctl::吃货_按钮);
    ASSERT_TRUE(wait_list_settled());
    // Holding the list keeps the home fill's worker from emptying it while the presses come.
    ASSERT_TRUE(list_gate().acquire());
    click(main_w, ctl::首页_按钮);
    click(main_w, ctl::后一页按钮);
    click(main_w, ctl::后一页按钮);
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
    list_gate().release();
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_item_count(), 2000);
    EXPECT_EQ(list_current_page(), 3);
    EXPECT_EQ(caption(main_w, ctl::页数标签), "3/250");
  });
}

// A category whose worker cannot be started: the click does nothing more, and the next click
// of it fills the list as any click does; paging still works.
TEST(WorkerStart, AFailedCategoryStartLeavesNoRankBehind) {
  TestStore store;
  fill_default_store(store, 12);
  install_recording_host();
  void (*const food_worker)() = category_by_button(ctl::吃货_按钮)->worker;
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    set_thread_start_failure_for_testing([food_worker](void (*r)()) { return r == food_worker; });
    click(main_w, ctl::吃货_按钮);
    set_thread_start_failure_for_testing({});
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_item_count(), 12);
    click(main_w, ctl::后一页按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(caption(main_w, ctl::页数标签), "2/2");
    for (int round = 0; round < 2; ++round) {
      click(main_w, ctl::吃货_按钮);
      ASSERT_TRUE(wait_list_settled());
      EXPECT_EQ(list_names(), names_of(numbered_products("chihuo", 3, nullptr)));
    }
  });
}

struct ChainWorker {
  const char* name;
  void (*entry)();
};

void PrintTo(const ChainWorker& c, std::ostream* os) { *os << c.name; }

class HomeChainBreaks : public ::testing::TestWithParam<ChainWorker> {};

// A worker of the start-up home load that cannot be started: the splash window gives up at
// once (not after its long limit); a category listed first shows whole cards, with pictures,
// though the home list was never shown; 首页 then lists the kept records (or fetches them), and
// the cells are laid out once.
TEST_P(HomeChainBreaks, TheSplashGivesUpAndTheListsShowWholeCards) {
  void (*const broken)() = GetParam().entry;
  struct Limit {
    Limit() { set_splash_give_up_ms(600000); }
    ~Limit() {
      set_splash_give_up_ms(default_splash_give_up_ms);
      set_thread_start_failure_for_testing({});
    }
  } limit;
  TestStore store;
  fill_default_store(store, 3);
  install_recording_host();
  set_thread_start_failure_for_testing([broken](void (*r)()) { return r == broken; });
  run_program(store, [&] {
    ASSERT_TRUE(wait_for([] { return window_visible(main_w); }, 30000));
    set_thread_start_failure_for_testing({});
    EXPECT_FALSE(window_exists(splash_w));
    click(main_w, ctl::吃货_按钮);
    ASSERT_TRUE(wait_list_settled());
    const std::vector<Product> food = numbered_products("chihuo", 3, &store);
    ASSERT_EQ(list_names(), names_of(food));
    EXPECT_EQ(cell_element_count(), 7);
    EXPECT_EQ(probe_card(1, 10, 10).element, 1);
    EXPECT_EQ(probe_card(1, 10, 260).element, 2);
    EXPECT_EQ(picture_colour(picture_value(1)), picture_colour_for(food[0].picture));

    click(main_w, ctl::首页_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_EQ(list_names(), names_of(numbered_products("home", 3, nullptr)));
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
    EXPECT_EQ(cell_element_count(), 7);
  });
}

INSTANTIATE_TEST_SUITE_P(Workers, HomeChainBreaks,
                         ::testing::Values(ChainWorker{"LoadHomeData", &load_home_data_thread},
                                           ChainWorker{"ShowHome", &show_home_thread},
                                           ChainWorker{"FillHomeList", &fill_home_list_thread}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
