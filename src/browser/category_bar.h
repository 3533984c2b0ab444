// The category bar: the underline and the category loaders.
#pragma once

#include <string_view>

#include "browser/globals.h"

// Puts 小绿条1 under the button: its left edge and width as they are now.
void move_underline(const char* button);
void load_category(std::string_view file, RecordArray& records);
