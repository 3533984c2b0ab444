// The category bar: the underline and the category loaders.
#pragma once

#include <string_view>

#include "browser/catalogue.h"
#include "browser/globals.h"

// Puts 小绿条1 under the button: its left edge and width as they are now.
void move_underline(const char* button);
void load_category(std::string_view file, RecordArray& records);

// The worker entry of the download-on-click row `Row` of the table: start_thread passes no
// parameter, so each row has an entry of its own.
template <std::size_t Row>
void load_category_thread() {
  const CategoryInfo& row = category_table()[Row];
  load_category(row.file, *row.records);
}
