/*
 * Builds the eleven-row category table once and finds rows by bar button name; the pre-load and
 * search orders are resolved from it by name, so their entries point into that same static table.
 * A store fetch joins the settings' base URL with a path, downloads the file and unwraps it with
 * the settings' key. A catalogue fetch then splits the result into record pieces, and
 * read_product_record takes the seven fields out of one piece.
 */
#include "browser/catalogue.h"

#include "browser/category_bar.h"
#include "browser/handlers.h"
#include "browser/home.h"
#include "browser/preload.h"
#include "browser/settings.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "net/http_request.h"
#include "net/payload.h"
#include "net/text_between.h"

const std::array<CategoryInfo, 11>& category_table() {
  using M = CategoryMode;
  // Rows follow the bar's order, and the template argument of each load_category_thread equals
  // that row's position in this table: 男装 is 3, 配饰 is 10. Only the two not_opened rows have a null
  // file, records and worker.
  static const std::array<CategoryInfo, 11> table{{
      {gbk("首页"), ctl::首页_按钮, "/shuju.ini", &home_records, show_home, fill_home_list_thread,
       M::home},
      {gbk("九块九"), ctl::九块九_按钮, nullptr, nullptr, on_nine_nine_clicked, nullptr,
       M::not_opened},
      {gbk("女装"), ctl::女装_按钮, "/nvzhuan.dat", &records_nvzhuan, on_category_clicked,
       fill_from_preloaded_thread, M::preloaded},
      {gbk("男装"), ctl::男装_按钮, "/nanzhuan.dat", &records_nanzhuan, on_category_clicked,
       load_category_thread<3>, M::download_on_click},
      {gbk("手机配件"), ctl::手机配件_按钮, "/shoujipeijian.dat", &records_shoujipeijian,
       on_category_clicked, load_category_thread<4>, M::download_on_click},
      {gbk("家电"), ctl::家电_按钮, "/jiadian.dat", &records_jiadian, on_category_clicked,
       load_category_thread<5>, M::download_on_click},
      {gbk("吃货"), ctl::吃货_按钮, "/chihuo.dat", &records_chihuo, on_category_clicked,
       load_category_thread<6>, M::download_on_click},
      {gbk("母婴"), ctl::母婴_按钮, "/muyin.dat", &records_muyin, on_category_clicked,
       load_category_thread<7>, M::download_on_click},
      {gbk("鞋包"), ctl::鞋包_按钮, "/xiebao.dat", &records_xiebao, on_category_clicked,
       load_category_thread<8>, M::download_on_click},
      {gbk("美妆"), ctl::美妆_按钮, nullptr, nullptr, on_beauty_clicked, nullptr, M::not_opened},
      {gbk("配饰"), ctl::配饰_按钮, "/peishi.dat", &records_peishi, on_category_clicked,
       load_category_thread<10>, M::download_on_click},
  }};
  return table;
}

// Linear scan of the eleven rows comparing button names by text; a name not in the table gives
// null.
const CategoryInfo* category_by_button(std::string_view button) {
  for (const CategoryInfo& row : category_table()) {
    if (button == row.button) return &row;
  }
  return nullptr;
}

// Dereferences without a check, which relies on the home button's row being present in the table.
const CategoryInfo& home_row() { return *category_by_button(ctl::首页_按钮); }

namespace {

// Each button should name a row in the table; one that does not leaves a null entry in the order.
CategoryOrder rows_of(const std::array<const char*, 8>& buttons) {
  CategoryOrder rows{};
  for (std::size_t i = 0; i < buttons.size(); ++i) rows[i] = category_by_button(buttons[i]);
  return rows;
}

}  // namespace

// Built on the first call. C++ runs a function-local static's initialisation only once, even when
// the first calls come at the same time.
const CategoryOrder& preload_order() {
  static const CategoryOrder order =
      rows_of({ctl::配饰_按钮, ctl::鞋包_按钮, ctl::母婴_按钮, ctl::吃货_按钮, ctl::家电_按钮,
               ctl::手机配件_按钮, ctl::男装_按钮, ctl::女装_按钮});
  return order;
}

const CategoryOrder& search_order() {
  static const CategoryOrder order =
      rows_of({ctl::女装_按钮, ctl::男装_按钮, ctl::手机配件_按钮, ctl::家电_按钮, ctl::吃货_按钮,
               ctl::母婴_按钮, ctl::鞋包_按钮, ctl::配饰_按钮});
  return order;
}

std::string store_url(std::string_view path) { return settings().store_url + std::string(path); }

// The base URL and the unwrap key are read from settings on every call, so a change to them
// applies to the next fetch.
Text fetch_store_text(std::string_view path, long time_limit_ms) {
  HttpRequestOptions options;
  options.time_limit_ms = time_limit_ms;
  const Bytes body = http_request(store_url(path), &options);
  return unwrap_payload(to_text(body), settings().unwrap_key);
}

std::optional<TextArray> fetch_catalogue(std::string_view path, long time_limit_ms) {
  const Text text = fetch_store_text(path, time_limit_ms);
  // Returning nothing here keeps a failed download apart from a real file, so callers can tell the
  // two cases apart.
  if (text.empty()) return std::nullopt;
  return split_text(text, texts::record_separator);
}

// Each of the seven lookups runs over the whole piece with its own tag and closes at the same
// field_end marker.
ProductRecord read_product_record(std::string_view piece) {
  ProductRecord r;
  r.picture_url = text_between(piece, texts::tag_picture_url, texts::field_end);
  r.name = text_between(piece, texts::tag_name, texts::field_end);
  r.price = text_between(piece, texts::tag_price, texts::field_end);
  r.description = text_between(piece, texts::tag_description, texts::field_end);
  r.shop_link = text_between(piece, texts::tag_shop_link, texts::field_end);
  r.validity = text_between(piece, texts::tag_validity, texts::field_end);
  r.coupon_link = text_between(piece, texts::tag_coupon_link, texts::field_end);
  return r;
}
