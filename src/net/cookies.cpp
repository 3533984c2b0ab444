/*
 * Merges a reply's cookies into a cookie list text: spaces are stripped, both lists are split at
 * ';', returned entries win over old ones of the same name (cookie_name, cookie_list_has),
 * "=deleted" entries are dropped and exact repeats are removed (dedupe_list).
 */
#include "net/cookies.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr std::string_view deleted_suffix = "=deleted";

// Every ASCII space and GBK full-width space removed, wherever it stands.
Text without_spaces(std::string_view text) {
  Text out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    // Clamped to the bytes left, so a lead byte at the very end is taken alone and text[pos + 1]
    // is never read past the end.
    const std::size_t w = std::min<std::size_t>(char_width(c), text.size() - pos);
    const bool space =
        c == 0x20 || (w == 2 && c == 0xA1 && static_cast<unsigned char>(text[pos + 1]) == 0xA1);
    if (!space) out.append(text.substr(pos, w));
    pos += w;
  }
  return out;
}

}  // namespace

Text merge_cookies(Text& cookies, std::string_view returned_cookies) {
  TextArray merged = split_text(without_spaces(returned_cookies), ";");
  for (const Text& entry : split_text(without_spaces(cookies), ";")) {
    if (!cookie_list_has(merged, cookie_name(entry))) merged.push_back(entry);
  }
  Text joined;
  for (const Text& entry : merged) {
    // Example: old "a=1; b=2" and returned "b=deleted". merged holds b=deleted then a=1, b=2 is
    // skipped for its name, and this line drops b=deleted, giving "a=1".
    if (entry.ends_with(deleted_suffix)) continue;
    joined += entry;
    joined += "; ";
  }
  if (!joined.empty()) joined.resize(joined.size() - 2);
  cookies = dedupe_list(joined, "; ");
  return cookies;
}

Text cookie_name(std::string_view cookie) {
  const int eq = find_text(cookie, "=");
  return trim_both_ends(eq == -1 ? cookie : cookie.substr(0, static_cast<std::size_t>(eq - 1)));
}

bool cookie_list_has(const TextArray& cookie_list, std::string_view wanted_name) {
  for (const Text& entry : cookie_list) {
    if (cookie_name(entry) == wanted_name) return true;
  }
  return false;
}

Text dedupe_list(std::string_view text, std::string_view separator) {
  const TextArray pieces = split_text(text, separator);
  // A set in place of a linear scan of the pieces seen: a hostile reply can carry many
  // cookies, and the result is the same.
  std::unordered_set<std::string_view> seen;
  Text out;
  for (const Text& piece : pieces) {
    // Keeps the first occurrence of each piece, in order; the views point into pieces, which must
    // outlive seen.
    if (!seen.insert(piece).second) continue;
    out += piece;
    out += separator;
  }
  if (!out.empty()) out.resize(out.size() - separator.size());
  return out;
}

int list_index_of(const TextArray& list, std::string_view wanted) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == wanted) return static_cast<int>(i + 1);
  }
  return -1;
}
