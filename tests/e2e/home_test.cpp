// The home catalogue at start-up: progress texts, the first fill, the strip, a clipboard left
// alone; the home button's refill afterwards.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "browser/catalogue.h"
#include "browser/globals.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "harness.h"

namespace {

const Text progress_prefix = gbk("数据正在加载中：");

std::vector<Text> progress(std::initializer_list<int> percents) {
  std::vector<Text> out;
  for (int p : percents) out.push_back(progress_prefix + std::to_string(p) + "%");
  return out;
}

TEST(HomeLoad, ThreeRecordsFillPageOneWithProgressAndStrip) {
  TestStore store;
  fill_default_store(store, 3);
  RecordingHost& host = install_recording_host();
  record_text_writes(true);
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    EXPECT_EQ(list_names(), (std::vector<Text>{"home1", "home2", "home3"}));
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
    EXPECT_EQ(caption(main_w, ctl::公告标签), gbk("数据更新时间：") + update_time);
    EXPECT_EQ(prop(main_w, ctl::时钟2, Prop::timer_period), 10);
    EXPECT_FALSE(window_exists(splash_w));
    EXPECT_TRUE(underline_under(ctl::首页_按钮));
    // Columns as the card keeps them: the shop link behind its prefix, "无" for no coupon.
    EXPECT_EQ(list_column(1, 4), gbk("点我进店铺哦") + "http://shop.example/home1~");
    EXPECT_EQ(list_column(1, 5), gbk("无"));
    EXPECT_EQ(list_column(1, 7), "2026-12-31");
  });
  record_text_writes(false);
  EXPECT_EQ(text_writes(main_w, ctl::标签EX1), progress({33, 67, 100}));
  EXPECT_TRUE(host.clipboard_texts().empty());
}

// Records like the test host, and hands the clipboard on to the real one as well.
class ClipboardHost : public RecordingHost {
 public:
  void set_clipboard_text(const Text& text) override {
    RecordingHost::set_clipboard_text(text);
    desktop_->set_clipboard_text(text);
  }

 private:
  std::unique_ptr<Host> desktop_ = make_qt_host();
};

// What the user copied before the start is still there once the home catalogue is in.
TEST(HomeLoad, TheClipboardStaysTheUsers) {
  TestStore store;
  fill_default_store(store, 3);
  store.hold("/shuju.ini");
  install_recording_host(std::make_unique<ClipboardHost>());
  const QString mine = QString::fromUtf8("我复制的地址");
  run_program(store, [&] {
    run_on_ui([&] { QGuiApplication::clipboard()->setText(mine); });
    store.release("/shuju.ini");
    ASSERT_TRUE(wait_main_shown());
    EXPECT_EQ(list_item_count(), 3);
    QString now;
    run_on_ui([&] { now = QGuiApplication::clipboard()->text(); });
    EXPECT_EQ(now, mine);
  });
}

struct ProgressCase {
  int records;
  const char* label;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.records << " records"; }

class HomeRecords : public ::testing::TestWithParam<ProgressCase> {};

// The percentage after each record, rounded halves away from zero; the page label of the fill.
TEST_P(HomeRecords, ProgressAndPageLabel) {
  const ProgressCase c = GetParam();
  TestStore store;
  fill_default_store(store, c.records);
  install_recording_host();
  record_text_writes(true);
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    EXPECT_EQ(list_item_count(), c.records);
    EXPECT_EQ(caption(main_w, ctl::页数标签), c.label);
  });
  record_text_writes(false);
  const std::vector<Text> writes = text_writes(main_w, ctl::标签EX1);
  ASSERT_EQ(writes.size(), static_cast<std::size_t>(c.records));
  for (int i = 1; i <= c.records; ++i) {
    const long long p = (200LL * i + c.records) / (2LL * c.records);  // i/n*100, halves up
    EXPECT_EQ(writes[static_cast<std::size_t>(i - 1)], progress_prefix + std::to_string(p) + "%")
        << "record " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, HomeRecords,
                         ::testing::Values(ProgressCase{1, "1/1"}, ProgressCase{8, "1/1"},
                                           ProgressCase{9, "1/2"}, ProgressCase{17, "1/3"}));

// With 200 records, record 199 already reads 100 (99.5 rounds up), so the splash window may
// give way while the last card is still being added; 300 records start at 0.
TEST(HomeLoad, LargeCatalogueReachesHundredBeforeTheLastRecord) {
  for (int records : {200, 300}) {
    TestStore store;
    fill_default_store(store, records);
    install_recording_host();
    record_text_writes(true);
    run_program(store, [&] {
      ASSERT_TRUE(wait_main_shown());
      EXPECT_EQ(list_item_count(), records);
      EXPECT_EQ(caption(main_w, ctl::页数标签), "1/" + std::to_string((records + 7) / 8));
    });
    record_text_writes(false);
    const std::vector<Text> writes = text_writes(main_w, ctl::标签EX1);
    ASSERT_EQ(writes.size(), static_cast<std::size_t>(records));
    if (records == 200) {
      EXPECT_EQ(writes[197], progress_prefix + "99%");
      EXPECT_EQ(writes[198], progress_prefix + "100%");
    } else {
      EXPECT_EQ(writes[0], progress_prefix + "0%");
    }
    EXPECT_EQ(writes.back(), progress_prefix + "100%");
  }
}

// The home button refills the list from the records kept at start-up: no download but the
// pictures, page 1, the label renewed.
TEST(HomeLoad, HomeButtonRefillsFromKeptRecords) {
  TestStore store;
  fill_default_store(store, 12);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    click(main_w, ctl::吃货_按钮);
    ASSERT_TRUE(wait_list_settled());
    ASSERT_EQ(list_names(), names_of(numbered_products("chihuo", 3, nullptr)));
    // The home file changes on the store: the button does not fetch it again.
    store.put_wrapped("/shuju.ini", home_catalogue(numbered_products("other", 2, &store), "x"));
    const std::size_t before = store.requests().size();
    click(main_w, ctl::首页_按钮);
    ASSERT_TRUE(wait_list_settled());
    EXPECT_TRUE(underline_under(ctl::首页_按钮));
    EXPECT_EQ(list_names(), names_of(numbered_products("home", 12, nullptr)));
    EXPECT_EQ(caption(main_w, ctl::页数标签), "1/2");
    EXPECT_EQ(list_current_page(), 1);
    std::vector<std::string> expected;
    for (int i = 1; i <= 8; ++i) expected.push_back("/pic/home" + std::to_string(i));
    EXPECT_EQ(store.paths(before), expected);
    EXPECT_EQ(caption(main_w, ctl::公告标签), gbk("数据更新时间：") + update_time);
  });
}

// The fill walks the records of the one array it took: a count that another refetch stored
// beside another array (the store's file changed between them) neither hides cards nor adds
// blank ones.
TEST(HomeLoad, TheFillListsTheArrayItWalks) {
  TestStore store;
  fill_default_store(store, 3);
  install_recording_host();
  run_program(store, [&] {
    ASSERT_TRUE(wait_main_shown());
    ASSERT_EQ(home_record_count.load(), 3);
    for (const int records : {5, 2}) {
      SCOPED_TRACE(std::to_string(records) + " records beside the count of 3");
      const std::vector<Product> products = numbered_products("swapped", records, nullptr);
      home_records.replace(split_text(catalogue(products), texts::record_separator));
      click(main_w, ctl::首页_按钮);
      ASSERT_TRUE(wait_list_settled());
      EXPECT_EQ(list_names(), names_of(products));
      EXPECT_EQ(caption(main_w, ctl::页数标签), "1/1");
    }
    EXPECT_EQ(home_record_count.load(), 3);
  });
}

}  // namespace
