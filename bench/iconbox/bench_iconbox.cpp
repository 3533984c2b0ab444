// Filling the product list with 10,000 items of seven column texts, and painting its page.
// Run with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <thread>

#include "kit/iconbox.h"
#include "runtime/testing.h"

namespace {

constexpr int fill_size = 10000;

ControlTemplate list_template() {
  ControlTemplate t;
  t.kind = ControlKind::IconboxEx;
  t.name = "list";
  t.width = 1049;
  t.height = 660;
  t.cell_width = 255;
  t.cell_height = 323;
  t.column_spacing = 5;
  t.row_spacing = 5;
  t.paged = true;
  return t;
}

std::unique_ptr<IconboxWidget> product_list() {
  auto list = std::make_unique<IconboxWidget>(list_template(), nullptr, EventSink());
  const Bytes price_font = exui_shengchengziti_qitamingling(gbk("随意"), 32, 3, 255, 3);
  const Bytes button_font = exui_shengchengziti_qitamingling(gbk("点我进店铺"), 13, 2, 255, 3);
  list->insert_element(1, element_picture, {5, 5, 240, 240}, false, 0, {}, std::nullopt);
  list->insert_element(2, element_text, {5, 257, 247, 39}, true, 0, {}, 0xFF0000u);
  list->insert_element(3, element_text, {5, 285, 105, 100}, false, 0, price_font, 0x0000FFu);
  list->insert_element(4, element_button, {0, 0, 1, 1}, false, 0, button_font, std::nullopt);
  list->insert_element(5, element_button, {0, 0, 1, 1}, false, 0, button_font, std::nullopt);
  list->insert_element(6, element_text, {1, 1, 1, 1}, true, 0, {}, 0xFF0000u);
  list->insert_element(7, element_text, {155, 207, 135, 20}, false, 0, {}, 0x0000FFu);
  return list;
}

// The seven column texts of one product, as a fill writes them.
struct Columns {
  Text picture = "http://127.0.0.1:8642/img/000123.jpg";
  Text name = gbk("韩版宽松百搭纯棉短袖T恤 女夏季新款学生上衣");
  Text price = gbk("￥") + "39.9";
  Text shop = gbk("点我进店铺哦") + "http://127.0.0.1:8642/item?id=5501234~";
  Text coupon = gbk("哦") + "http://127.0.0.1:8642/coupon?id=88~";
  Text description = gbk("纯棉面料，舒适透气，多色可选");
  Text validity = gbk("有效期至 11-20");
};

void append_product(IconboxWidget& list, const Columns& c) {
  const int item = list.append_item();
  list.set_text(item, 1, c.picture, false);
  list.set_text(item, 2, c.name, false);
  list.set_text(item, 3, c.price, false);
  list.set_text(item, 4, c.shop, true);
  list.set_text(item, 5, c.coupon, false);
  list.set_text(item, 6, c.description, false);
  list.set_text(item, 7, c.validity, false);
}

std::int64_t picture_handle(int k) {
  QImage image(600, 600, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromHsv((k * 40) % 360, 120, 230));
  return register_image(std::make_shared<const QImage>(std::move(image)));
}

// Clear, then 10,000 appends of seven texts each; the list is not shown.
void BM_Fill(benchmark::State& state) {
  auto list = product_list();
  const Columns columns;
  for (auto _ : state) {
    list->clear();
    for (int k = 0; k < fill_size; ++k) append_product(*list, columns);
    benchmark::DoNotOptimize(list->page_count());
  }
  state.counters["per_append"] = benchmark::Counter(
      fill_size, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

// The same fill into a shown list, letting it repaint after every append as a fill handed
// over item by item would: only appends that land on the page in view cost a paint.
void BM_FillShownWithRedrawPerAppend(benchmark::State& state) {
  auto list = product_list();
  list->show();
  QApplication::processEvents();
  const Columns columns;
  for (auto _ : state) {
    list->clear();
    for (int k = 0; k < fill_size; ++k) {
      append_product(*list, columns);
      QApplication::processEvents();
    }
  }
  state.counters["per_append"] = benchmark::Counter(
      fill_size, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillShownWithRedrawPerAppend)->Unit(benchmark::kMillisecond);

// One paint of the page in view of a 10,000-item list: 8 cards with pictures and texts.
// Arg 0: the scaled pictures are ready (a repaint); 1: every picture is new (first view).
void BM_PaintPage(benchmark::State& state) {
  const bool new_pictures = state.range(0) != 0;
  auto list = product_list();
  const Columns columns;
  for (int k = 0; k < fill_size; ++k) append_product(*list, columns);
  list->set_current_page(fill_size / 8 / 2);
  const int first = (list->current_page() - 1) * 8 + 1;
  QImage target(list->size(), QImage::Format_ARGB32_Premultiplied);
  int round = 0;
  for (int k = 0; k < 8; ++k) list->set_value(first + k, 1, picture_handle(k));
  list->render(&target);
  for (auto _ : state) {
    if (new_pictures) {
      state.PauseTiming();
      for (int k = 0; k < 8; ++k) {
        release_image(list->value(first + k, 1));
        list->set_value(first + k, 1, picture_handle(++round + k));
      }
      state.ResumeTiming();
    }
    list->render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_PaintPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The fill as the deals browser runs it: a worker appends through the exports, each append
// waiting for its number, the column writes gathered by a UiBatch; the UI thread serves.
void BM_FillThroughExportsFromWorker(benchmark::State& state) {
  const char* const name = "图片列表框";
  ControlTemplate tmpl = list_template();
  tmpl.name = name;
  WindowTemplate main;
  main.id = WindowId::main_window;
  main.name = "main_window";
  main.width = 1065;
  main.height = 842;
  main.controls.push_back(tmpl);
  WindowTemplate other;  // keeps a window alive besides the list's
  other.id = WindowId::splash_window;
  other.name = "splash_window";
  register_iconbox_control();
  init_runtime_with({main, other});
  load_start_window(WindowId::main_window);
  load_window(WindowId::splash_window);
  const Columns c;
  for (auto _ : state) {
    exui_shanchuquanbu_IconboxEx(WindowId::main_window, name);
    std::atomic<bool> done{false};
    std::thread worker([&] {
      UiBatch batch;
      for (int k = 0; k < fill_size; ++k) {
        const int item = exui_charuxiangmu_IconboxEx(WindowId::main_window, name);
        const Text* texts[] = {&c.picture, &c.name,        &c.price,   &c.shop,
                               &c.coupon,  &c.description, &c.validity};
        for (int column = 1; column <= 7; ++column) {
          exui_zhiwenben_IconboxEx(WindowId::main_window, name, item, column, *texts[column - 1],
                                   column == 4);
        }
      }
      batch.flush();
      (void)exui_quzongxiangmushu_IconboxEx(WindowId::main_window, name);
      done = true;
    });
    wait_until([&] { return done.load(); }, 600000);
    worker.join();
  }
  state.counters["per_append"] = benchmark::Counter(
      fill_size, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillThroughExportsFromWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
