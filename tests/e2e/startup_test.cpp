// Start-up before the splash window: the version-and-notice check, the hit counter, the order
// of the steps, and settings that stop the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "browser/program.h"
#include "forms/names.h"
#include "harness.h"

namespace {

const Text title_preload = gbk("提示：");
const Text offer = gbk("有新版本是否更新？ ") + "\r\n";

// What the version check showed and opened, in order, leaving out the pre-load's box.
std::vector<std::string> version_effects(const RecordingHost& host) {
  std::vector<std::string> out;
  for (const std::string& line : host.log()) {
    const bool effect = line.rfind("box ", 0) == 0 || line.rfind("yes_no ", 0) == 0 ||
                        line.rfind("open_url ", 0) == 0;
    if (effect && line.rfind("box " + title_preload + " | ", 0) != 0) out.push_back(line);
  }
  return out;
}

std::string box(const Text& title, const Text& text) { return "box " + title + " | " + text; }
std::string yes_no(const Text& text) { return "yes_no " + gbk("信息：") + " | " + text; }
std::string opened(const std::string& url) { return "open_url " + url; }

struct VersionCase {
  const char* name;
  const char* file;  // UTF-8 version file, or null when the store has none
  int answer;
  std::vector<std::string> effects;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionCheck : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionCheck, BoxesAndAddressOpened) {
  const VersionCase& c = GetParam();
  TestStore store;
  fill_default_store(store, 3);
  if (c.file != nullptr) {
    store.put_wrapped("/vornik.dat", gbk(c.file));
  } else {
    store.remove("/vornik.dat");
  }
  RecordingHost& host = install_recording_host();
  host.set_yes_no_answer(c.answer);
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    EXPECT_EQ(list_item_count(), 3);
  });
  EXPECT_EQ(version_effects(host), c.effects);
  for (const RecordingHost::Box& b : host.boxes()) {
    if (b.title == gbk("公告 :")) {
      EXPECT_EQ(b.delay_ms, 5000);
    }
  }
}

const std::string up = "http://up.example/new";

INSTANTIATE_TEST_SUITE_P(
    Files, VersionCheck,
    ::testing::Values(
        VersionCase{"EqualEvenWhenForced",
                    "最新版本[20161113]是否强制更新[是]更新内容[x]更新地址[http://up.example/new]",
                    IDYES,
                    {}},
        VersionCase{"NewerYes",
                    "更新地址[http://up.example/new]更新内容[fixes]最新版本[20170101]",
                    IDYES,
                    {yes_no(offer + "fixes"), opened(up)}},
        VersionCase{"NewerNo",
                    "最新版本[20170101]更新内容[fixes]更新地址[http://up.example/new]",
                    IDNO,
                    {yes_no(offer + "fixes")}},
        VersionCase{"OlderCountsAsDifferent",
                    "最新版本[20150101]更新内容[]更新地址[http://up.example/new]",
                    IDYES,
                    {yes_no(offer), opened(up)}},
        VersionCase{"TrailingSpace",
                    "最新版本[20161113 ]更新地址[http://up.example/new]",
                    IDNO,
                    {yes_no(offer)}},
        VersionCase{"ForceWordWithBlankIsOffered",
                    "最新版本[2]是否强制更新[是 ]更新内容[n]更新地址[http://up.example/new]",
                    IDNO,
                    {yes_no(offer + "n")}},
        VersionCase{"NoticeFirst",
                    "公告[店庆]最新版本[20170101]更新内容[n]更新地址[http://up.example/new]",
                    IDNO,
                    {box(gbk("公告 :"), gbk("店庆")), yes_no(offer + "n")}},
        VersionCase{"EmptyNoticeNoBox", "公告[]最新版本[20161113]", IDYES, {}},
        // Not fetched, or naming no version: nothing to offer, and no notice either.
        VersionCase{"FileMissing", nullptr, IDYES, {}},
        VersionCase{"NoVersionValue", "更新内容[n]更新地址[http://up.example/new]", IDYES, {}},
        VersionCase{"NoticeWithoutVersion",
                    "公告[店庆]最新版本[]",
                    IDYES,
                    {box(gbk("公告 :"), gbk("店庆"))}},
        // Not opened, and said.
        VersionCase{"UpdateAddressNotWeb",
                    "最新版本[2]更新地址[file:///bin/sh]",
                    IDYES,
                    {yes_no(offer), box(gbk("提示 :"), gbk("链接地址有误，无法打开~"))}}),
    [](const auto& test) { return std::string(test.param.name); });

// A forced update after a notice: the notice, then the box with both versions and the notes,
// which stays until closed; then the address, the counter request, and the program ends
// without a splash window or loads.
TEST(VersionCheck, ForcedUpdateOpensTheAddressAndEndsTheProgram) {
  TestStore store;
  fill_default_store(store, 3);
  store.put_wrapped("/vornik.dat",
                    gbk("公告[停服通知]最新版本[20170101]更新内容[修复\r\n更快]是否强制更新[是]"
                        "更新地址[") +
                        up + "]");
  RecordingHost& host = install_recording_host();
  host.set_hold_boxes(true);
  RunOptions options;
  options.wait_for_main = false;
  const int result = run_program(
      store,
      [&] {
        for (std::size_t box = 1; box <= 2; ++box) {
          ASSERT_TRUE(wait_for([&] { return host.boxes().size() == box; }));
          // Nothing else happens while a box is open.
          EXPECT_TRUE(host.opened_urls().empty());
          EXPECT_EQ(store.request_count("/count/count.asp"), 0);
          host.close_boxes();
        }
        EXPECT_TRUE(wait_for([] { return program_ended(); }));
      },
      options);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(version_effects(host),
            (std::vector<std::string>{
                box(gbk("公告 :"), gbk("停服通知")),
                box(gbk("有新版本 :"),
                    gbk("当前版本为:20161113\r\n，最新版本：20170101\r\n修复\r\n更快")),
                opened(up)}));
  EXPECT_EQ(host.boxes()[0].delay_ms, 5000);
  EXPECT_EQ(host.boxes()[1].delay_ms, 0);
  EXPECT_EQ(store.paths(), (std::vector<std::string>{"/vornik.dat", "/count/count.asp"}));
}

// Records like the test host, but no browser takes an address.
class NoBrowserHost : public RecordingHost {
 public:
  bool open_url(const std::string& url) override {
    RecordingHost::open_url(url);
    return false;
  }
};

// A forced update whose page cannot be opened, because no browser takes it or because it is no
// web address: a box says so once the update box has closed, and the program ends only when it
// has been read; the counter is still sent.
TEST(VersionCheck, AForcedUpdatesPageThatCannotOpenIsSaidBeforeTheEnd) {
  struct Case {
    const char* name;
    std::string address;
    std::vector<std::string> opened;
    Text said;
  };
  const Case cases[] = {
      {"no browser", up, {up}, gbk("链接无法在浏览器中打开，请检查是否安装了浏览器~")},
      {"no web address", "file:///bin/sh", {}, gbk("链接地址有误，无法打开~")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestStore store;
    fill_default_store(store, 3);
    store.put_wrapped("/vornik.dat",
                      gbk("最新版本[20170101]是否强制更新[是]更新地址[") + c.address + "]");
    RecordingHost& host = install_recording_host(std::make_unique<NoBrowserHost>());
    host.set_hold_boxes(true);
    RunOptions options;
    options.wait_for_main = false;
    const int result = run_program(
        store,
        [&] {
          ASSERT_TRUE(wait_for([&] { return host.boxes().size() == 1; }));
          host.close_boxes();
          ASSERT_TRUE(wait_for([&] { return host.boxes().size() == 2; }));
          EXPECT_FALSE(program_ended());
          EXPECT_TRUE(window_exists(main_w));
          host.close_boxes();
          EXPECT_TRUE(wait_for([] { return program_ended(); }));
        },
        options);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.opened_urls(), c.opened);
    const std::vector<RecordingHost::Box> boxes = host.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, gbk("有新版本 :"));
    EXPECT_EQ(boxes[1].title, gbk("提示 :"));
    EXPECT_EQ(boxes[1].text, c.said);
    EXPECT_EQ(boxes[1].delay_ms, 0);
    EXPECT_EQ(store.request_count("/count/count.asp"), 1);
  }
}

// A counter host that keeps its reply coming, a byte every half second, does not hold the
// program once a forced update has closed its window: the counter is given up after 5 s.
TEST(VersionCheck, ForcedUpdateEndsTheProgramWhileTheCounterTrickles) {
  TestStore store;
  fill_default_store(store, 3);
  store.put_wrapped("/vornik.dat", gbk("最新版本[20170101]是否强制更新[是]更新地址[") + up + "]");
  store.put_raw("/count/count.asp", std::string(60, 'k'));  // 30 s in all
  store.trickle("/count/count.asp", 500);
  RecordingHost& host = install_recording_host();
  host.set_hold_boxes(true);
  RunOptions options;
  options.wait_for_main = false;
  std::chrono::steady_clock::time_point closed{};
  const int result = run_program(
      store,
      [&] {
        ASSERT_TRUE(wait_for([&] { return host.boxes().size() == 1; }));
        closed = std::chrono::steady_clock::now();
        host.close_boxes();
        EXPECT_TRUE(wait_for([&] { return store.request_count("/count/count.asp") == 1; }));
        EXPECT_TRUE(wait_for([] { return program_ended(); }, 40000));
      },
      options);
  const auto took = std::chrono::steady_clock::now() - closed;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(host.opened_urls(), std::vector<std::string>{up});
  EXPECT_LT(took, std::chrono::seconds(12))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

// The counter request as the store sees it.
TEST(HitCounter, OneRequestOfTheCounterPage) {
  TestStore store;
  fill_default_store(store, 3);
  unsetenv("VORNIK_COUNTER_SITE");
  install_recording_host();
  run_program(store, [&] { ASSERT_TRUE(wait_main_shown()); });
  std::vector<StoreRequest> counter;
  for (const StoreRequest& r : store.requests()) {
    if (r.path == "/count/count.asp") counter.push_back(r);
  }
  ASSERT_EQ(counter.size(), 1u);
  EXPECT_EQ(counter[0].method, "GET");
  EXPECT_EQ(counter[0].target, "/count/count.asp?id=1&sx=1&ys=43");
  EXPECT_EQ(counter[0].version, "HTTP/1.0");
  const auto agent = counter[0].headers.find("User-Agent");
  ASSERT_NE(agent, counter[0].headers.end());
  EXPECT_EQ(agent->second, "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  const auto pragma = counter[0].headers.find("Pragma");
  ASSERT_NE(pragma, counter[0].headers.end());
  EXPECT_EQ(pragma->second, "no-cache");
}

std::size_t index_of(const std::vector<std::string>& events, const std::string& event) {
  return static_cast<std::size_t>(std::find(events.begin(), events.end(), event) - events.begin());
}

// The version file and its boxes, then the counter, the splash window, the home file and the
// pre-load; nothing waits for the counter's reply.
TEST(StartupOrder, VersionBoxesCounterSplashThenLoads) {
  TestStore store;
  fill_default_store(store, 3);
  store.put_wrapped("/vornik.dat", gbk("公告[hi]最新版本[20161113]"));
  store.hold("/count/count.asp");
  store.hold("/shuju.ini");
  RecordingHost& host = install_recording_host();
  host.set_hold_boxes(true);
  run_program(store, [&] {
    ASSERT_TRUE(wait_for([&] { return host.boxes().size() == 1; }));
    EXPECT_EQ(store.paths(), std::vector<std::string>{"/vornik.dat"});
    EXPECT_FALSE(window_exists(splash_w));
    EXPECT_FALSE(window_visible(main_w));
    host.set_hold_boxes(false);
    host.close_boxes();
    ASSERT_TRUE(wait_for([&] { return store.request_count("/shuju.ini") == 1; }));
    EXPECT_TRUE(window_exists(splash_w));
    EXPECT_FALSE(window_visible(main_w));
    store.release("/shuju.ini");
    ASSERT_TRUE(wait_for([] { return window_visible(main_w); }, 30000));
    EXPECT_EQ(list_item_count(), 3);
    store.release("/count/count.asp");
    ASSERT_TRUE(wait_main_shown());
  });
  const std::vector<std::string> events = store.events();
  // Each event came: a missing one must not pass an order check as the end of the list.
  for (const char* event : {"reply /vornik.dat", "GET /count/count.asp", "reply /count/count.asp",
                            "GET /shuju.ini", "GET /peishi.dat"}) {
    ASSERT_LT(index_of(events, event), events.size()) << event << " never came";
  }
  EXPECT_LT(index_of(events, "reply /vornik.dat"), index_of(events, "GET /count/count.asp"));
  EXPECT_LT(index_of(events, "GET /shuju.ini"), index_of(events, "reply /count/count.asp"));
  EXPECT_LT(index_of(events, "GET /peishi.dat"), index_of(events, "reply /count/count.asp"));
}

// A malformed setting stops the program before anything starts, with a box naming it.
TEST(Settings, MalformedSettingStopsTheProgram) {
  const std::pair<const char*, const char*> cases[] = {
      {"VORNIK_STORE_URL", "ftp://127.0.0.1:8642"},
      {"VORNIK_STORE_URL", "http://127.0.0.1:8642/shop"},
      {"VORNIK_STORE_URL", "127.0.0.1:8642"},
      {"VORNIK_STORE_URL", "http://127.0.0.1:99999"},
      {"VORNIK_STORE_URL", "http://bad host"},
      {"VORNIK_STORE_URL", "http://"},
      {"VORNIK_COUNTER_HOST", "127.0.0.1/x"},
      {"VORNIK_COUNTER_SITE", "1&sx=2"},
      {"VORNIK_UNWRAP_KEY", "short"},
  };
  TestStore store;
  fill_default_store(store, 3);
  for (const auto& [name, value] : cases) {
    setenv("VORNIK_STORE_URL", store.base_url().c_str(), 1);
    setenv("VORNIK_COUNTER_HOST", ("127.0.0.1:" + std::to_string(store.port())).c_str(), 1);
    unsetenv("VORNIK_COUNTER_SITE");
    unsetenv("VORNIK_UNWRAP_KEY");
    setenv(name, value, 1);
    RecordingHost& host = install_recording_host();
    testing::internal::CaptureStderr();
    EXPECT_EQ(program_entry(), 1) << name << "=" << value;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(name), std::string::npos);
    const auto boxes = host.boxes();
    ASSERT_EQ(boxes.size(), 1u) << name << "=" << value;
    EXPECT_NE(boxes[0].text.find(name), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(window_exists(main_w));
  }
  EXPECT_TRUE(store.requests().empty());
  unsetenv("VORNIK_COUNTER_SITE");
  unsetenv("VORNIK_UNWRAP_KEY");
}

}  // namespace
