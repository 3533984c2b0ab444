// The product list: how a record becomes a card, the card's cell elements, the list's generation
// and its page state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/runtime.h"

// Cards a page holds: 4 columns x 2 rows in both layouts.
inline constexpr int page_size = 8;
// The cards of the normal layout, as the list's template makes them.
inline constexpr int normal_cell_width = 255;
inline constexpr int normal_cell_height = 323;

struct CellElement {
  int kind;
  int x, y, width, height;
  bool word_wrap;
  std::optional<std::uint32_t> colour;  // 0x00BBGGRR
  std::optional<FontSpec> font;
};
using CellLayout = std::array<CellElement, 7>;
const CellLayout& cell_layout_normal();
const CellLayout& cell_layout_compact();
// Inserts the seven elements into the list, each font value released after its element.
void insert_cell_layout(const CellLayout& layout);

// Appends one record as item `item` and writes its seven columns.
void append_product(std::string_view record, int item);

// Empties the list and starts a new list generation: pictures fetched for an older one are
// never set on this one.
void clear_product_list();
// The generation the list shows now (user-interface thread).
std::uint64_t list_generation();
// The page view: a new one begins with every emptying of the list, every fill's last append and
// every paging step (all on the user-interface thread). Pictures are fetched once a view.
std::uint64_t page_view();
void begin_page_view();

// page_count and current_page from the list.
void read_page_state();
// 页数标签 := current_page "/" page_count, built up in place (emptied, the page, "/", the count).
void write_page_label_in_place();
// 页数标签 := current_page "/" page_count in one write.
void write_page_label();
