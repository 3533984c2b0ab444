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
#include "forms/names.h"
#include "harness.h"
#include "kit/kit.h"

void search_products();

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Ticks every millisecond on the user-interface thread and notes the item count; the gaps
// between ticks are the stretches the thread was busy.
struct Probe {
  std::mutex mutex;
  std::vector<std::pair<double, int>> ticks;  // ms since start, items
  Clock::time_point start = Clock::now();
  QTimer* timer = nullptr;

  void install() {
    run_on_ui([this] {
      timer = new QTimer;
      timer->setTimerType(Qt::PreciseTimer);
      QObject::connect(timer, &QTimer::timeout, [this] {
        const int items = exui_quzongxiangmushu_IconboxEx(WindowId::main_window, ctl::图片列表框);
        std::lock_guard lock(mutex);
        ticks.emplace_back(ms_since(start), items);
      });
      timer->start(1);
    });
  }
  void remove() {
    run_on_ui([this] { delete timer; });
  }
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

void fill_bench() {
  TestStore store;
  fill_default_store(store, 1);
  store.put_wrapped("/shuju.ini", home_catalogue(many("item", 10000), "2026-12-14"));
  install_recording_host();
  Probe probe;
  run_program(store, [&] {
    wait_for([] { return window_exists(WindowId::main_window); });
    probe.install();
    wait_for([] { return list_item_count() == 10000; }, 120000);
    wait_list_settled();
    probe.remove();
  });
  double first = -1, last = -1, longest = 0;
  for (std::size_t i = 1; i < probe.ticks.size(); ++i) {
    const auto& [t, items] = probe.ticks[i];
    if (first < 0 && items > 0) first = probe.ticks[i - 1].first;
    if (first >= 0 && last < 0) longest = std::max(longest, t - probe.ticks[i - 1].first);
    if (last < 0 && items == 10000) last = t;
  }
  std::printf("fill 10000 records: first to last card %.1f ms, longest UI stretch %.2f ms\n",
              last - first, longest);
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
  std::printf("startup (1000 home, 8 x 1000 category records) to main window: %.1f ms\n", shown);
}

}  // namespace

int main() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  fill_bench();
  startup_and_search_bench();
  return 0;
}
