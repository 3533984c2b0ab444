#include "browser/product_list.h"

#include <algorithm>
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

// A one-line text cannot wrap to stay on its card: one that would run past the card's right
// edge is moved in until it ends there, keeping its row and size.
CellLayout fitted_to_card(CellLayout layout, int card_width) {
  for (CellElement& e : layout) {
    if (e.kind == element_text && !e.word_wrap && e.x + e.width > card_width) {
      e.x = std::max(0, card_width - e.width);
    }
  }
  return layout;
}

}  // namespace

const CellLayout& cell_layout_normal() {
  static const CellLayout layout{{
      {element_picture, 5, 5, 240, 240, false, std::nullopt, std::nullopt},
      {element_text, 5, 257, 247, 39, true, 0xFF0000u, std::nullopt},
      {element_text, 5, 285, 105, 100, false, 0x0000FFu, price_font()},
      {element_button, 0, 0, 1, 1, false, std::nullopt, shop_button_font()},
      {element_button, 0, 0, 1, 1, false, std::nullopt, coupon_button_font()},
      {element_text, 1, 1, 1, 1, true, 0xFF0000u, std::nullopt},
      {element_text, 155, 207, 135, 20, false, 0x0000FFu, std::nullopt},
  }};
  return layout;
}

const CellLayout& cell_layout_compact() {
  static const CellLayout layout = [] {
    const CellLayout drawn{{
        {element_picture, 5, 5, 180, 180, false, std::nullopt, std::nullopt},
        {element_text, 5, 185, 180, 50, true, 0xFF0000u, std::nullopt},
        {element_text, 5, 220, 105, 100, false, 0x0000FFu, price_font()},
        {element_button, 0, 0, 1, 1, false, std::nullopt, shop_button_font()},
        {element_button, 0, 0, 1, 1, false, std::nullopt, coupon_button_font()},
        {element_text, 1, 1, 1, 1, true, 0xFF0000u, std::nullopt},
        {element_text, 155, 207, 135, 20, false, 0x0000FFu, std::nullopt},
    }};
    // The validity text keeps the normal set's place, which lies past the narrower card.
    return fitted_to_card(drawn, compact_cell_width);
  }();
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
