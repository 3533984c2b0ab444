#include "browser/category_bar.h"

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
  ask_for_fill(row->records);
  start_thread(row->worker);
}

void load_category(std::string_view file, RecordArray& records) {
  ListFill fill(&records);
  fill.let_go();  // the download holds nothing: paging and later fills go on meanwhile
  const RecordSnapshot pieces = records.replace(fetch_catalogue(file));
  if (!fill.append_turn()) return;
  if (!append_products(fill, record_count(*pieces),
                       [&pieces](int i) -> const Text& { return element(*pieces, i); })) {
    return;
  }
  read_page_state();
  write_page_label();
  start_picture_loader();
}

void on_nine_nine_clicked() {
  move_underline(ctl::九块九_按钮);
  exui_xinxikuangEX_qitamingling(texts::title_hint, texts::nine_nine_not_open, 5000);
}

void on_beauty_clicked() {
  exui_xinxikuangEX_qitamingling(texts::title_hint, texts::beauty_not_open, 0);
}
