// Timings of the deals browser against a store on 127.0.0.1:
//   fill:    a home catalogue of 10,000 records: from the first card to the last, and the
//            longest stretch the user-interface thread was busy meanwhile;
//   startup: 1,000 home and 8 x 1,000 category records: from program_entry to the main window;
//   search:  the matching over the 8,000 category records (a text that matches nothing).
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

#include "browser/globals.h"
#include "browser/search.h"
#include "forms/names.h"
#include "harness.h"
#include "kit/kit.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Ticks every millisecond on the user-interface thread while a fill runs. Everything it learns
// it works out on that thread, tick by tick; it stops and deletes its timer there once the list
// is full, and the driver reads the result only after that, under the lock.
class Probe {
 public:
  explicit Probe(int full) : full_(full) {}

  void install() {
    run_on_ui([this] {
      auto* timer = new QTimer;
      timer->setTimerType(Qt::PreciseTimer);
      QObject::connect(timer, &QTimer::timeout, timer, [this, timer] { tick(timer); });
      timer->start(1);
    });
  }
  bool done() {
    std::lock_guard lock(mutex_);
    return done_;
  }
  // First card to last, the longest gap between ticks meanwhile, and the items around it.
  struct Result {
    double fill_ms = -1;
    double longest_ms = 0;
    int items_before = 0;
    int items_after = 0;
  };
  Result result() {
    std::lock_guard lock(mutex_);
    return result_;
  }

 private:
  void tick(QTimer* timer) {
    const double now = ms_since(start_);
    const int items = exui_quzongxiangmushu_IconboxEx(WindowId::main_window, ctl::图片列表框);
    std::lock_guard lock(mutex_);
    if (done_) return;
    if (first_ < 0 && items > 0) first_ = last_tick_;  // the first card came after the last tick
    if (first_ >= 0 && now - last_tick_ > result_.longest_ms) {
      result_.longest_ms = now - last_tick_;
      result_.items_before = last_items_;
      result_.items_after = items;
    }
    last_tick_ = now;
    last_items_ = items;
    if (items >= full_ && first_ >= 0) {
      result_.fill_ms = now - first_;
      done_ = true;
      timer->stop();
      timer->deleteLater();
    }
  }

  const int full_;
  const Clock::time_point start_ = Clock::now();
  std::mutex mutex_;
  bool done_ = false;
  double first_ = -1;
  double last_tick_ = 0;
  int last_items_ = 0;
  Result result_;
};

std::vector<Product> many(const std::string& prefix, int n) {
  std::vector<Product> out;
  for (int i = 1; i <= n; ++i) {
    Product p;
    p.name = prefix + std::to_string(i);
    p.shop = "http://shop.example/" + prefix + std::to_string(i);
    out.push_back(p);
  }
  return out;
}

void fill_bench(int run) {
  constexpr int records = 10000;
  TestStore store;
  fill_default_store(store, 1);
  store.put_wrapped("/shuju.ini", home_catalogue(many("item", records), "2026-12-14"));
  // The probe starts before the home file arrives, so it sees the first card come.
  store.hold("/shuju.ini");
  install_recording_host();
  Probe probe(records);
  run_program(store, [&] {
    wait_for([] { return window_exists(WindowId::main_window); });
    probe.install();
    store.release("/shuju.ini");
    wait_for([&] { return probe.done(); }, 120000);
    wait_list_settled();
  });
  const Probe::Result r = probe.result();
  std::printf(
      "run %d: fill %d records: first to last card %.1f ms (target <= 100), longest UI stretch "
      "%.2f ms (target < 16; between %d and %d cards)\n",
      run, records, r.fill_ms, r.longest_ms, r.items_before, r.items_after);
}

void startup_and_search_bench() {
  TestStore store;
  fill_default_store(store, 1);
  store.put_wrapped("/shuju.ini", home_catalogue(many("home", 1000), "2026-12-14"));
  for (const char* file :
       {"nvzhuan", "nanzhuan", "shoujipeijian", "jiadian", "chihuo", "muyin", "xiebao", "peishi"}) {
    store.put_wrapped(std::string("/") + file + ".dat", catalogue(many(file, 1000)));
  }
  install_recording_host();
  const Clock::time_point start = Clock::now();
  double shown = -1;
  run_program(store, [&] {
    wait_for([] { return window_visible(WindowId::main_window); }, 60000);
    shown = ms_since(start);
    wait_list_settled();
    set_property(WindowId::main_window, ctl::编辑框EX1, Prop::content, Text("no such product"));
    run_on_ui([] {});
    const Clock::time_point t = Clock::now();
    search_products();
    std::printf("search over 8000 records (no match): %.2f ms\n", ms_since(t));
    set_property(WindowId::main_window, ctl::编辑框EX1, Prop::content, Text("1"));
    run_on_ui([] {});
    const Clock::time_point t2 = Clock::now();
    search_products();
    std::printf("search over 8000 records with %d matches listed: %.2f ms\n", list_item_count(),
                ms_since(t2));
    wait_list_settled();
  });
  std::printf(
      "startup (1000 home, 8 x 1000 category records) to main window: %.1f ms (target <= 150: "
      "1.5 x the splash's first 100 ms tick)\n",
      shown);
}

}  // namespace

int main() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  for (int run = 1; run <= 3; ++run) fill_bench(run);
  for (int run = 1; run <= 3; ++run) startup_and_search_bench();
  return 0;
}
