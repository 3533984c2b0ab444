/*
 * Swaps the quote placeholder in both markers, finds the start marker from from_position, then the
 * first end marker after it, and returns the text in between.
 */
#include "net/text_between.h"

namespace {

// "#引号" in GBK.
constexpr std::string_view quote_placeholder = "#\xD2\xFD\xBA\xC5";

}  // namespace

Text text_between(std::string_view text, std::string_view start_marker, std::string_view end_marker,
                  int from_position, bool case_insensitive) {
  const Text start = replace_text(start_marker, quote_placeholder, "\"");
  const Text end = replace_text(end_marker, quote_placeholder, "\"");
  const int p = find_text(text, start, from_position, case_insensitive);
  if (p == -1) return {};
  const int c = p + static_cast<int>(start.size());
  // The search begins past the start marker, so an end marker overlapping it is not found.
  const int e = find_text(text, end, c, case_insensitive);
  if (e == -1) return {};
  return text_mid(text, c, e - c);
}
