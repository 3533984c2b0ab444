#include "browser/home.h"

#include <atomic>

#include "browser/catalogue.h"
#include "browser/category_bar.h"
#include "browser/fill_order.h"
#include "browser/globals.h"
#include "browser/handlers.h"
#include "browser/pictures.h"
#include "browser/product_list.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "kit/kit.h"
#include "net/text_between.h"

namespace {

std::atomic<bool> g_home_load_started{false};
std::atomic<bool> g_home_fill_ended{false};
std::atomic<bool> g_cell_layout_inserted{false};

void show_home_thread() { show_home(); }
void start_picture_loader_thread() { start_picture_loader(); }

}  // namespace

void fill_home_list_thread() { fill_home_list(); }

bool home_load_started() { return g_home_load_started.load(); }

bool home_fill_ended() { return g_home_fill_ended.load(); }

void reset_home_state() {
  g_home_load_started = false;
  g_home_fill_ended = false;
  g_cell_layout_inserted = false;
}

void load_home_data() {
  g_home_load_started = true;
  home_text.set(fetch_store_text(home_row().file));
  const Text text = home_text.get();
  const RecordSnapshot pieces = home_records.replace(split_text(text, texts::record_separator));
  home_record_count = record_count(*pieces);
  data_update_time.set(text_between(text, texts::tag_update_time, texts::field_end));
  set_clipboard_text(text);
  start_thread(show_home_thread);
}

void show_home() {
  move_underline(ctl::首页_按钮);
  // A press on the home button while the first fill still runs must not lay the cells out a
  // second time.
  if (first_load == 1 && !g_cell_layout_inserted.exchange(true)) {
    exui_xiaohui_GroupphotoEx(picture_group);
    exui_chuangjian_GroupphotoEx(picture_group);
    insert_cell_layout(small_screen == 1 ? cell_layout_compact() : cell_layout_normal());
  }
  ask_for_fill(&home_records);
  unsigned long thread_id = 0;
  start_native_thread(fill_home_list_thread, nullptr, &thread_id);
}

void fill_home_list() {
  constexpr WindowId w = WindowId::main_window;
  ListFill fill(&home_records);
  const int n = home_record_count.load();
  const RecordSnapshot records = home_records.snapshot();
  const bool filled =
      fill.append_turn() &&
      append_products(
          fill, n, [&records](int i) -> const Text& { return element(*records, i); },
          [n](int i) {
            const double p = round_number(static_cast<double>(i) / n * 100.0);
            set_property(w, ctl::标签EX1, Prop::caption, texts::progress_prefix + to_text(p) + "%");
          });
  {
    UiBatch batch;
    if (filled) {
      refresh_window(w, ctl::图片列表框);
      read_page_state();
      write_page_label_in_place();
    }
    // The rest belongs to the home fill whether or not a later fill took the list over.
    first_load = 0;
    set_property(w, ctl::时钟2, Prop::timer_period, 10);
    set_property(w, ctl::公告标签, Prop::caption, texts::strip_prefix + data_update_time.get());
    refresh_window(w, ctl::窗口EX1);
  }
  // After the fill's own hand-overs, so whoever sees it ended also sees its last progress text.
  post_to_ui([] { g_home_fill_ended = true; });
  if (!filled) return;
  unsigned long thread_id = 0;
  start_native_thread(start_picture_loader_thread, nullptr, &thread_id);
}
