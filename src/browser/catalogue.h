// The catalogue store's files, the fetch chain, product records and the category table.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "browser/globals.h"
#include "runtime/text.h"

enum class CategoryMode { home, preloaded, download_on_click, not_opened };

struct CategoryInfo {
  Text label;            // the category word (GBK)
  const char* button;    // the bar button's control name
  const char* file;      // store path, or null
  RecordArray* records;  // or null
  void (*handler)();     // bound to the button's click
  void (*worker)();      // the thread entry the handler starts, or null
  CategoryMode mode;
};

// The eleven rows in the order of the category bar.
const std::array<CategoryInfo, 11>& category_table();
// The row of a bar button, or null.
const CategoryInfo* category_by_button(std::string_view button);
// The row of the home button.
const CategoryInfo& home_row();

// The eight rows with a category file, in the orders in which routines walk them.
using CategoryOrder = std::array<const CategoryInfo*, 8>;
// The pre-load's order, which is also the order in which their record arrays are made at start
// and released at exit.
const CategoryOrder& preload_order();
// The search's order: the bar's.
const CategoryOrder& search_order();

// The store's base URL followed by the path.
std::string store_url(std::string_view path);
// Steps 1 to 3 of the fetch chain: download, text up to the first zero byte, unwrap. "" when
// nothing usable arrived. A time limit above 0 gives up on a store that has not delivered the
// file within that many milliseconds in all.
Text fetch_store_text(std::string_view path, long time_limit_ms = 0);
// The whole chain for a catalogue file: its pieces split at "|"; nothing when no usable file
// arrived (store unreachable, an error page, a file not wrapped with our tag), so that a failed
// download never stands in for records stored before. A time limit as for fetch_store_text.
std::optional<TextArray> fetch_catalogue(std::string_view path, long time_limit_ms = 0);

// Every piece but the last is a record: pieces - 1, so -1 for no piece at all.
inline int record_count(const TextArray& pieces) { return static_cast<int>(pieces.size()) - 1; }

struct ProductRecord {
  Text picture_url;
  Text name;
  Text price;
  Text description;
  Text shop_link;
  Text validity;
  Text coupon_link;
};
// The seven fields of one record piece; a missing field reads as "".
ProductRecord read_product_record(std::string_view piece);
