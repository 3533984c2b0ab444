#include "browser/preload.h"

#include <chrono>
#include <optional>
#include <utility>

#include "browser/catalogue.h"
#include "browser/category_bar.h"
#include "browser/fill_order.h"
#include "browser/globals.h"
#include "browser/pictures.h"
#include "browser/product_list.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "kit/kit.h"

namespace {

// The 女装 file fetched on a click, as the other categories fetch theirs.
void load_womenswear_thread() {
  const CategoryInfo& row = *category_by_button(ctl::女装_按钮);
  load_category(row.file, *row.records);
}

}  // namespace

void fill_from_preloaded_thread() { fill_from_preloaded(); }

void preload_categories() {
  bool all_arrived = true;
  for (const CategoryInfo* row : preload_order()) {
    if (runtime_stop_flag().load()) return;
    // A file that did not arrive leaves the records a click may have stored meanwhile.
    if (std::optional<TextArray> pieces = fetch_catalogue(row->file)) {
      row->records->replace(std::move(*pieces));
    } else {
      row->records->note_failed_download();
      all_arrived = false;
    }
  }
  exui_xinxikuangEX_qitamingling(texts::title_preload,
                                 all_arrived ? texts::preload_done : texts::preload_incomplete, 0);
}

bool fetch_missing_categories(long time_limit_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(time_limit_ms);
  bool all_in = true;
  for (const CategoryInfo* row : preload_order()) {
    if (!row->records->missing()) continue;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    // Out of time, the rest count as not come without a request.
    std::optional<TextArray> pieces =
        left > 0 ? fetch_catalogue(row->file, static_cast<long>(left)) : std::nullopt;
    if (pieces) {
      row->records->replace(std::move(*pieces));
    } else {
      all_in = false;
    }
  }
  return all_in;
}

void on_womenswear_clicked() {
  move_underline(ctl::女装_按钮);
  const FillRequest request = ask_for_fill(&records_nvzhuan);
  // Records the pre-load could not bring are fetched the way the other buttons fetch theirs.
  unsigned long thread_id = 0;
  const bool started =
      record_count(*records_nvzhuan.snapshot()) < 1
          ? start_thread(load_womenswear_thread)
          : start_native_thread(fill_from_preloaded_thread, nullptr, &thread_id) != 0;
  if (!started) withdraw_fill(request);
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
