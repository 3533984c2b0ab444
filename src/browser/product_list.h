// The product list: how a record becomes a card, the card's cell elements, and the rule that
// one fill of the list never interleaves with another fill or a paging step.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "runtime/runtime.h"

// Cards a page holds: 4 columns x 2 rows in both layouts.
inline constexpr int page_size = 8;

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

// page_count and current_page from the list.
void read_page_state();
// 页数标签 := current_page "/" page_count, built up in place (emptied, the page, "/", the count).
void write_page_label_in_place();
// 页数标签 := current_page "/" page_count in one write.
void write_page_label();

// Serialises the fills and the paging steps. Workers wait their turn, in the order they asked;
// the user-interface thread never waits: a paging step that finds a fill running is run right
// after it instead.
class ListGate {
 public:
  // Worker side. False when the program is stopping; then the fill does not run.
  bool acquire();
  void release();
  // User-interface side.
  void run_or_defer(std::function<void()> step);
  // A new run starts with the gate free and nothing deferred.
  void reset();

 private:
  std::mutex mutex_;
  std::condition_variable free_;
  bool busy_ = false;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
  std::deque<std::function<void()>> deferred_;
};
ListGate& list_gate();

// Holds the gate for one fill on a worker.
class FillTurn {
 public:
  FillTurn() : held_(list_gate().acquire()) {}
  // The gate is let go on the user-interface thread, after the work this fill handed over: a
  // paging step must not slip in before the fill's page label is written.
  ~FillTurn() {
    if (held_) post_to_ui([] { list_gate().release(); });
  }
  FillTurn(const FillTurn&) = delete;
  FillTurn& operator=(const FillTurn&) = delete;
  explicit operator bool() const { return held_; }

 private:
  bool held_;
};
