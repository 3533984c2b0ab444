/*
 * Splits URLs into host, port and path, and takes the value out of a header line. url_port and
 * url_path both start from url_host. url_host either strips the scheme and keeps the last labels
 * of the host (when levels is given), or cuts the host out between the scheme and the first '/'.
 * find_text positions are 1-based here, with -1 when the text is absent, and the callers adjust
 * for that.
 */
#include "net/url.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "net/text_between.h"

namespace {

constexpr std::string_view http_scheme = "http://";
constexpr std::string_view https_scheme = "https://";

// 0-based positions of `wanted` (one ASCII byte) that start a character, left to right.
std::vector<std::size_t> byte_positions(std::string_view text, char wanted) {
  std::vector<std::size_t> found;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (text[pos] == wanted) found.push_back(pos);
    pos += static_cast<std::size_t>(char_width(c));
  }
  return found;
}

bool starts_with_lower(std::string_view text, std::string_view prefix) {
  return ascii_lower(text.substr(0, prefix.size())) == prefix;
}

// Text before the first ':' of a host, unless the port is wanted.
Text cut_port(Text host, bool keep_port) {
  if (keep_port) return host;
  const int colon = find_text(host, ":");
  // find_text counts from 1, so keeping colon - 1 bytes leaves the text before the colon: for
  // "a.com:8080" colon is 6 and "a.com" stays.
  if (colon != -1) host.resize(static_cast<std::size_t>(colon - 1));
  return host;
}

// The host keeping its last `labels` labels; a trailing '.' is not a separator.
Text keep_last_labels(const Text& host, std::int64_t labels) {
  if (host.empty()) return host;
  std::vector<std::size_t> dots = byte_positions(host, '.');
  while (!dots.empty() && dots.back() >= host.size() - 1) dots.pop_back();
  if (labels < 1 || static_cast<std::uint64_t>(labels) > dots.size()) return host;
  // For "a.b.c.com" (dots at 1, 3, 5) and labels 2, dots[1] = 3 gives "c.com"; asking for more
  // labels than there are dots returns the whole host.
  return host.substr(dots[dots.size() - static_cast<std::size_t>(labels)] + 1);
}

// Like atoi, but a number out of range saturates instead of overflowing.
int read_decimal(std::string_view text) {
  std::size_t pos = 0;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (pos < text.size() && space(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  // The negative limit is the magnitude of INT_MIN, so "-99999999999" saturates to INT_MIN and
  // "99999999999" to INT_MAX.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
  std::int64_t value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + (text[pos] - '0');
    if (value >= limit) {
      value = limit;
      break;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

Text header_value(std::string_view header) {
  const int colon = find_text(header, ":");
  if (colon == -1) return {};
  return trim_both_ends(header.substr(static_cast<std::size_t>(colon)));
}

Text url_host(std::string_view url, bool last_two_labels, bool keep_port,
              std::optional<int> levels) {
  Text lower = ascii_lower(url);
  if (levels) {
    lower = replace_text(replace_text(lower, http_scheme, ""), https_scheme, "");
    const int slash = find_text(lower, "/");
    if (slash != -1) lower.resize(static_cast<std::size_t>(slash - 1));
    const std::int64_t n = *levels < 0 ? 0 : *levels;
    // With levels 0 this keeps two labels, or one when last_two_labels is set; the port is cut
    // only after the labels are taken.
    return cut_port(keep_last_labels(lower, last_two_labels ? n + 1 : n + 2), keep_port);
  }

  // The trailing '/' gives text_between an end to stop at when the URL has no path.
  if (lower.empty() || lower.back() != '/') lower += '/';
  Text host;
  if (lower.starts_with(https_scheme)) {
    host = text_between(lower, https_scheme, "/");
  } else {
    if (find_text(lower, http_scheme) == -1) lower.insert(0, http_scheme);
    host = text_between(lower, http_scheme, "/");
  }
  if (last_two_labels) {
    const TextArray labels = split_text(host, ".");
    if (labels.size() >= 2) host = labels[labels.size() - 2] + "." + labels.back();
  }
  return cut_port(std::move(host), keep_port);
}

int url_port(std::string_view url) {
  const Text host = url_host(url, false, true);
  const std::vector<std::size_t> colons = byte_positions(host, ':');
  // The digits after the last colon are the port, and read_decimal stops at the first non-digit.
  if (!colons.empty()) return read_decimal(std::string_view(host).substr(colons.back() + 1));
  return starts_with_lower(url, "https") ? 443 : 80;
}

Text url_path(std::string_view url) {
  const Text host = url_host(url);
  const int at = find_text(url, host, 1, true);
  // Searching from the host's position skips the scheme's "//", and the path returned keeps its
  // leading slash.
  const int slash = find_text(url, "/", at == -1 ? 1 : at);
  if (slash == -1) return "/";
  return Text(url.substr(static_cast<std::size_t>(slash - 1)));
}
