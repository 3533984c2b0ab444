#include "browser/search.h"

#include <chrono>
#include <vector>

#include "browser/boxes.h"
#include "browser/catalogue.h"
#include "browser/fill_order.h"
#include "browser/globals.h"
#include "browser/handlers.h"
#include "browser/pictures.h"
#include "browser/preload.h"
#include "browser/product_list.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "kit/kit.h"
#include "net/text_between.h"

namespace {

void search_products_thread() { search_products(); }

// Names the search's fills; what it lists is read when it runs.
constexpr char search_fill = 0;

// A store that is still away holds a search up no longer than it holds the version check.
constexpr long missing_categories_limit_ms = 3000;

// The search box's text, read afresh for the records tested. Asking the user-interface thread
// for every record would cost a round trip each; a text at most a millisecond old is as good,
// since an edit reaches a running search only as soon as the threads happen to meet anyway.
class SearchText {
 public:
  const Text& current() {
    const auto now = std::chrono::steady_clock::now();
    if (!read_ || now - read_at_ >= std::chrono::milliseconds(1)) {
      text_ = get_property_text(WindowId::main_window, ctl::编辑框EX1, Prop::content);
      read_at_ = now;
      read_ = true;
    }
    return text_;
  }

 private:
  Text text_;
  std::chrono::steady_clock::time_point read_at_;
  bool read_ = false;
};

}  // namespace

void on_search_clicked() {
  const FillRequest request = ask_for_fill(&search_fill);
  unsigned long thread_id = 0;
  if (start_native_thread(search_products_thread, nullptr, &thread_id) == 0) {
    withdraw_fill(request);
  }
}

void search_products() {
  constexpr WindowId w = WindowId::main_window;
  ListFill fill(&search_fill);
  // The matching is done before the appends, holding no turn: a search through many records
  // does not hold up paging.
  fill.let_go();
  // Categories the store was away for at start are fetched first, so that a search once it is
  // back finds them without a click on each.
  const bool all_in = fetch_missing_categories(missing_categories_limit_ms);
  std::vector<RecordSnapshot> arrays;
  std::vector<const Text*> found;
  SearchText search_text;
  for (const CategoryInfo* row : search_order()) {
    const RecordSnapshot& records = arrays.emplace_back(row->records->snapshot());
    const int n = record_count(*records);
    for (int i = 1; i <= n; ++i) {
      const Text& record = element(*records, i);
      const Text name = text_between(record, texts::tag_name, texts::field_end);
      // An edit made while the search runs applies to the records not yet tested.
      if (find_text(name, search_text.current()) == -1) continue;
      found.push_back(&record);
    }
    if (!fill.current()) return;
  }
  if (!fill.append_turn()) return;
  if (!append_products(fill, static_cast<int>(found.size()), [&found](int j) -> const Text& {
        return *found[static_cast<std::size_t>(j - 1)];
      })) {
    return;
  }
  {
    UiBatch batch;
    read_page_state();
    write_page_label_in_place();
    start_picture_loader();
    refresh_window(w, ctl::窗口EX1);
  }
  // The list shows what there is; a category still missing is said beside it.
  if (!all_in) say_in_box<texts::category_load_failed>();
}

namespace {

// The hint lies over the box: a press on either empties it and leaves the keys to the box, so
// that what is typed right after one press is not lost.
void clear_hint_focus_box() {
  set_property(WindowId::main_window, ctl::标签EX2, Prop::caption, Text());
  focus_control(WindowId::main_window, ctl::编辑框EX1);
}

}  // namespace

void on_search_box_pressed(int /*x*/, int /*y*/) { clear_hint_focus_box(); }

void on_search_hint_pressed(int /*x*/, int /*y*/) { clear_hint_focus_box(); }
