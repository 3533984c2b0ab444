#include "browser/product_list.h"

#include <atomic>

#include "browser/catalogue.h"
#include "browser/compact.h"
#include "browser/globals.h"
#include "browser/texts.h"
#include "forms/names.h"
#include "kit/kit.h"

namespace {

std::atomic<std::uint64_t> g_generation{0};
std::atomic<std::uint64_t> g_page_view{0};

// The fonts of the price and of the two link buttons, the same in both layouts.
const FontSpec& price_font() {
  static const FontSpec font{gbk("随意"), 32, 3, 255, 3};
  return font;
}
const FontSpec& shop_button_font() {
  static const FontSpec font{gbk("点我进店铺"), 13, 2, 255, 3};
  return font;
}
const FontSpec& coupon_button_font() {
  static const FontSpec font{gbk("点我领优惠券哦"), 13, 2, 255, 3};
  return font;
}

// The validity's box, in both sets. It ends on the card's right edge, so that a date runs
// on to the card's last pixel rather than being cut short, and it lies on the picture's lower
// band, where no other text is.
constexpr int validity_width = 135;
constexpr int validity_height = 20;

}  // namespace

// The name keeps the two lines that fit above the price, and the price ends on the card's
// bottom edge: a name that wraps never runs under the price, and no text lies past the card.
const CellLayout& cell_layout_normal() {
  static const CellLayout layout{{
      {element_picture, 5, 5, 240, 240, false, std::nullopt, std::nullopt},
      {element_text, 5, 257, 247, 30, true, 0xFF0000u, std::nullopt},
      {element_text, 5, 287, 105, 36, false, 0x0000FFu, price_font()},
      {element_button, 0, 0, 1, 1, false, std::nullopt, shop_button_font()},
      {element_button, 0, 0, 1, 1, false, std::nullopt, coupon_button_font()},
      {element_text, 1, 1, 1, 1, true, 0xFF0000u, std::nullopt},
      {element_text, normal_cell_width - validity_width, 207, validity_width, validity_height,
       false, 0x0000FFu, std::nullopt},
  }};
  return layout;
}

// The normal card at three quarters: the validity keeps its place on the smaller picture's
// band, above the name, which keeps three lines here.
const CellLayout& cell_layout_compact() {
  static const CellLayout layout{{
      {element_picture, 5, 5, 180, 180, false, std::nullopt, std::nullopt},
      {element_text, 5, 185, 180, 45, true, 0xFF0000u, std::nullopt},
      {element_text, 5, 230, 105, 35, false, 0x0000FFu, price_font()},
      {element_button, 0, 0, 1, 1, false, std::nullopt, shop_button_font()},
      {element_button, 0, 0, 1, 1, false, std::nullopt, coupon_button_font()},
      {element_text, 1, 1, 1, 1, true, 0xFF0000u, std::nullopt},
      {element_text, compact_cell_width - validity_width, 156, validity_width, validity_height,
       false, 0x0000FFu, std::nullopt},
  }};
  return layout;
}

void insert_cell_layout(const CellLayout& layout) {
  int number = 1;
  for (const CellElement& e : layout) {
    Bytes font_value;
    if (e.font) {
      font_value = exui_shengchengziti_qitamingling(e.font->face, e.font->size, e.font->style,
                                                    e.font->alpha, e.font->mode);
    }
    exui_charuyuansu_IconboxEx(WindowId::main_window, ctl::图片列表框, number, e.kind, e.x, e.y,
                               e.width, e.height, e.word_wrap, 0, font_value, e.colour);
    font_value.clear();  // the kit keeps its own copy
    ++number;
  }
}

void append_product(std::string_view record, int item) {
  const ProductRecord r = read_product_record(record);
  constexpr WindowId w = WindowId::main_window;
  const char* list = ctl::图片列表框;
  append_item_posted(w, list);
  exui_zhiwenben_IconboxEx(w, list, item, 1, r.picture_url);
  exui_zhiwenben_IconboxEx(w, list, item, 2, r.name);
  exui_zhiwenben_IconboxEx(w, list, item, 3, r.price);
  exui_zhiwenben_IconboxEx(w, list, item, 4, texts::shop_link_prefix + r.shop_link, true);
  exui_zhiwenben_IconboxEx(
      w, list, item, 5,
      r.coupon_link.empty() ? texts::no_coupon_text : texts::coupon_link_prefix + r.coupon_link,
      false);
  exui_zhiwenben_IconboxEx(w, list, item, 6, r.description);
  exui_zhiwenben_IconboxEx(w, list, item, 7, r.validity);
}

void clear_product_list() {
  exui_shanchuquanbu_IconboxEx(WindowId::main_window, ctl::图片列表框);
  // Ordered after the clear on the user-interface thread, so a picture loader that read the
  // list before it can tell.
  post_to_ui([] {
    g_generation.fetch_add(1);
    begin_page_view();
  });
}

std::uint64_t list_generation() { return g_generation.load(); }

std::uint64_t page_view() { return g_page_view.load(); }

void begin_page_view() { g_page_view.fetch_add(1); }

void read_page_state() {
  page_count = exui_quzongyeshu_IconboxEx(WindowId::main_window, ctl::图片列表框);
  current_page = exui_qudangqianye_IconboxEx(WindowId::main_window, ctl::图片列表框);
}

void write_page_label_in_place() {
  constexpr WindowId w = WindowId::main_window;
  const Text page = to_text(current_page.load());
  set_property(w, ctl::页数标签, Prop::caption, Text());
  set_property(w, ctl::页数标签, Prop::caption, page);
  set_property(w, ctl::页数标签, Prop::caption, page + texts::page_separator);
  set_property(w, ctl::页数标签, Prop::caption,
               page + texts::page_separator + to_text(page_count.load()));
}

void write_page_label() {
  set_property(WindowId::main_window, ctl::页数标签, Prop::caption,
               to_text(current_page.load()) + texts::page_separator + to_text(page_count.load()));
}
