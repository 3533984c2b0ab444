#include "browser/category_bar.h"

#include <memory>
#include <optional>
#include <utility>

#include "browser/boxes.h"
#include "browser/catalogue.h"
#include "browser/fill_order.h"
#include "browser/handlers.h"
#include "browser/pictures.h"
#include "browser/preload.h"
#include "browser/product_list.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "kit/kit.h"

void move_underline(const char* button) {
  constexpr WindowId w = WindowId::main_window;
  set_property(w, ctl::小绿条1, Prop::left, get_property_int(w, button, Prop::left));
  set_property(w, ctl::小绿条1, Prop::width, get_property_int(w, button, Prop::width));
}

void on_category_clicked() {
  const CategoryInfo* row = category_by_button(current_event_control());
  if (row == nullptr) return;
  if (row->mode == CategoryMode::preloaded) {
    on_womenswear_clicked();
    return;
  }
  if (row->mode != CategoryMode::download_on_click) return;
  move_underline(row->button);
  const FillRequest request = ask_for_fill(row->records);
  if (!start_thread(row->worker)) withdraw_fill(request);
}

namespace {

// Lists the fetched records; true when the fill was still the list's at its end.
bool list_category(ListFill& fill, const RecordSnapshot& pieces) {
  if (!fill.append_turn()) return false;
  if (!append_products(fill, record_count(*pieces),
                       [&pieces](int i) -> const Text& { return element(*pieces, i); })) {
    return false;
  }
  read_page_state();
  write_page_label();
  start_picture_loader();
  return true;
}

}  // namespace

void load_category(std::string_view file, RecordArray& records) {
  bool failed = false;
  {
    ListFill fill(&records);
    fill.let_go();  // the download holds nothing: paging and later fills go on meanwhile
    std::optional<TextArray> fetched = fetch_catalogue(file);
    failed = !fetched;
    if (failed) records.note_failed_download();
    // A failed download keeps the records stored before (the search still finds them) and
    // lists nothing.
    const RecordSnapshot pieces =
        fetched ? records.replace(std::move(*fetched)) : std::make_shared<const TextArray>();
    if (!list_category(fill, pieces)) return;
  }
  // The empty list would read as "no products here". Said once the list is let go: the box
  // holds up nothing but this worker.
  if (failed) say_in_box<texts::category_load_failed>();
}

void on_nine_nine_clicked() {
  move_underline(ctl::九块九_按钮);
  exui_xinxikuangEX_qitamingling(texts::title_hint, texts::nine_nine_not_open, 5000);
}

void on_beauty_clicked() {
  exui_xinxikuangEX_qitamingling(texts::title_hint, texts::beauty_not_open, 0);
}
