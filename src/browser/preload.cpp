#include "browser/preload.h"

#include "browser/catalogue.h"
#include "browser/category_bar.h"
#include "browser/fill_order.h"
#include "browser/globals.h"
#include "browser/pictures.h"
#include "browser/product_list.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "kit/kit.h"

void fill_from_preloaded_thread() { fill_from_preloaded(); }

void preload_categories() {
  for (const CategoryInfo* row : preload_order()) {
    if (runtime_stop_flag().load()) return;
    row->records->replace(fetch_catalogue(row->file));
  }
  exui_xinxikuangEX_qitamingling(texts::title_preload, texts::preload_done, 0);
}

void on_womenswear_clicked() {
  move_underline(ctl::女装_按钮);
  ask_for_fill(&records_nvzhuan);
  unsigned long thread_id = 0;
  start_native_thread(fill_from_preloaded_thread, nullptr, &thread_id);
}

void fill_from_preloaded() {
  ListFill fill(&records_nvzhuan);
  if (!fill.append_turn()) return;
  const RecordSnapshot records = records_nvzhuan.snapshot();
  const int n = record_count(*records);
  if (!append_products(fill, n,
                       [&records](int i) -> const Text& { return element(*records, i); })) {
    return;
  }
  UiBatch batch;
  read_page_state();
  write_page_label_in_place();
  refresh_window(WindowId::main_window, ctl::窗口EX1);
  start_picture_loader();
}
