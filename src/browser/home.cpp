#include "browser/home.h"

#include <atomic>

#include "browser/boxes.h"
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
std::atomic<bool> g_home_load_broken{false};
std::atomic<bool> g_cell_layout_inserted{false};

void start_picture_loader_thread() { start_picture_loader(); }

// Fetches "/shuju.ini" and keeps it: the whole text, its records and the update time.
void store_home_data() {
  const Text text = fetch_store_text(home_row().file);
  // A failed fetch again keeps whatever an earlier one brought.
  if (text.empty() && !home_text.get().empty()) return;
  home_text.set(text);
  const RecordSnapshot pieces = home_records.replace(split_text(text, texts::record_separator));
  home_record_count = record_count(*pieces);
  data_update_time.set(text_between(text, texts::tag_update_time, texts::field_end));
}

// Lists the kept home records; true when the list was still the home list's at the end.
bool fill_home_list_in(ListFill& fill) {
  constexpr WindowId w = WindowId::main_window;
  // The count of the array walked: a refetch may store another array between two reads.
  const RecordSnapshot records = home_records.snapshot();
  const int n = record_count(*records);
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
  if (!filled) return false;
  unsigned long thread_id = 0;
  start_native_thread(start_picture_loader_thread, nullptr, &thread_id);
  return true;
}

// The home button while the store has not delivered the home file: it is fetched again, the
// list emptied at once as for a category download.
void fetch_home_again() {
  bool listed = false;
  {
    ListFill fill(&home_records);
    fill.let_go();
    store_home_data();
    listed = fill_home_list_in(fill);
  }
  if (listed && home_record_count < 1) say_why_home_is_empty();
}

void fetch_home_again_thread() { fetch_home_again(); }

}  // namespace

void show_home_thread() { show_home(); }

void prepare_first_list() {
  // A press on the home button while the first fill still runs, or the splash window giving way
  // after the home list was shown, must not do it a second time.
  if (first_load == 1 && !g_cell_layout_inserted.exchange(true)) {
    exui_xiaohui_GroupphotoEx(picture_group);
    exui_chuangjian_GroupphotoEx(picture_group);
    insert_cell_layout(small_screen == 1 ? cell_layout_compact() : cell_layout_normal());
  }
}

void fill_home_list_thread() { fill_home_list(); }

bool home_load_started() { return g_home_load_started.load(); }

bool home_fill_ended() { return g_home_fill_ended.load(); }

bool home_load_broken() { return g_home_load_broken.load(); }

void mark_home_load_broken() { g_home_load_broken = true; }

void say_why_home_is_empty() {
  start_thread(data_update_time.get().empty() ? say_in_box<texts::load_failed>
                                              : say_in_box<texts::no_products>);
}

void reset_home_state() {
  g_home_load_started = false;
  g_home_fill_ended = false;
  g_home_load_broken = false;
  g_cell_layout_inserted = false;
}

void load_home_data() {
  g_home_load_started = true;
  store_home_data();
  if (!start_thread(show_home_thread)) mark_home_load_broken();
}

void show_home() {
  move_underline(ctl::首页_按钮);
  prepare_first_list();
  const FillRequest request = ask_for_fill(&home_records);
  // Once start-up is over, a press while the store has not delivered the home file fetches it
  // again; with records present the list is refilled from them and nothing is downloaded.
  const bool fetch_again = home_record_count < 1 && (home_fill_ended() || home_load_broken());
  unsigned long thread_id = 0;
  const bool started = fetch_again
                           ? start_thread(fetch_home_again_thread)
                           : start_native_thread(fill_home_list_thread, nullptr, &thread_id) != 0;
  if (started) return;
  withdraw_fill(request);
  if (!home_fill_ended()) mark_home_load_broken();
}

void fill_home_list() {
  ListFill fill(&home_records);
  fill_home_list_in(fill);
}
