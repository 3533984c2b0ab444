/*
 * Implements the GBK text commands over plain byte strings. Searches, splits and replaces walk the
 * text one character at a time with char_width, so a match can only start on a character boundary;
 * find_from does the searching for both find_text and replace_text. Conversions between UTF-8 and
 * GBK go through iconv, and each byte that does not convert is replaced by a marker. A
 * process-events hook is stored together with the thread that set it, so long loops on that thread
 * can pump window messages while every other thread skips it. The stop flag is a function-local
 * static that is never destroyed.
 */
#include "runtime/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

inline unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

inline unsigned char lower_ascii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The caller must keep pos + wanted.size() within the text, because byte_at does no bounds check.
// Only ASCII letters are folded, so a two-byte GBK character must match exactly.
bool matches_at(std::string_view text, std::size_t pos, std::string_view wanted,
                bool case_insensitive) {
  if (!case_insensitive) return text.compare(pos, wanted.size(), wanted) == 0;
  for (std::size_t k = 0; k < wanted.size(); ++k) {
    if (lower_ascii(byte_at(text, pos + k)) != lower_ascii(byte_at(wanted, k))) return false;
  }
  return true;
}

// 0-based index of the first match at or after `from` (a character boundary), or npos.
std::size_t find_from(std::string_view text, std::string_view wanted, std::size_t from,
                      bool case_insensitive) {
  const std::size_t n = text.size();
  const std::size_t m = wanted.size();
  // An empty pattern returns 0, not `from`. find_text has already rejected a start past the end,
  // so through find_text an empty pattern is always found at position 1.
  if (m == 0) return from < n ? 0 : std::string_view::npos;
  if (m > n) return std::string_view::npos;
  const std::size_t last = n - m;
  // Only an exact search whose first byte is below 0x80 takes the memchr path; every other search
  // steps character by character in the loop below.
  if (!case_insensitive && byte_at(wanted, 0) < 0x80) {
    // Fast path: jump to candidate first bytes with memchr, then make sure the candidate lies
    // on a character boundary by walking from the last known boundary.
    std::size_t boundary = from;
    std::size_t pos = from;
    const char first = wanted[0];
    while (pos <= last) {
      const void* hit = std::memchr(text.data() + pos, first, last - pos + 1);
      if (hit == nullptr) return std::string_view::npos;
      const std::size_t cand =
          static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
      // boundary only moves forward, so the text is walked once in all. Example: text A1 41 41 and
      // wanted 41. memchr first hits index 1, boundary steps from 0 to 2, the hit is skipped, and
      // index 2 then matches.
      while (boundary < cand)
        boundary += static_cast<std::size_t>(char_width(byte_at(text, boundary)));
      if (boundary == cand && text.compare(cand, m, wanted) == 0) return cand;
      pos = cand + 1;
    }
    return std::string_view::npos;
  }
  std::size_t pos = from;
  while (pos <= last) {
    if (matches_at(text, pos, wanted, case_insensitive)) return pos;
    // A wide character near the end can carry pos past last, which ends the loop.
    pos += static_cast<std::size_t>(char_width(byte_at(text, pos)));
  }
  return std::string_view::npos;
}

std::atomic<ProcessEventsHook> g_hook{nullptr};
std::atomic<std::thread::id> g_hook_thread{};

Text convert(std::string_view in, const char* to, const char* from, std::string_view bad) {
  iconv_t cd = iconv_open(to, from);
  // When iconv cannot open this pair of encodings, the input comes back unchanged.
  if (cd == reinterpret_cast<iconv_t>(-1)) return Text(in);
  Text out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char buf[4096];
  while (src_left > 0) {
    char* dst = buf;
    std::size_t dst_left = sizeof buf;
    // iconv moves src and dst forward itself, so whatever it wrote before it stopped is appended
    // before the error is looked at.
    const std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buf, static_cast<std::size_t>(dst - buf));
    if (r == static_cast<std::size_t>(-1)) {
      // E2BIG only means the 4096-byte buffer filled up; the loop goes round again with an empty
      // buffer.
      if (errno == E2BIG) continue;
      // An invalid or cut-off sequence: mark it and step over one byte.
      out.append(bad);
      ++src;
      --src_left;
      // Resets the converter's shift state, so the byte after the bad one is converted from a
      // clean start.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

const Text& element(const TextArray& array, int i) {
  // A static gives a lasting reference to return for i = 0, a negative i or i = size() + 1.
  static const Text empty;
  if (i < 1 || static_cast<std::size_t>(i) > array.size()) return empty;
  return array[static_cast<std::size_t>(i - 1)];
}

int find_text(std::string_view text, std::string_view wanted, int start, bool case_insensitive) {
  if (start < 1) start = 1;
  // A start past the last byte finds nothing, even when wanted is empty.
  if (static_cast<std::size_t>(start) > text.size()) return -1;
  const std::size_t pos =
      find_from(text, wanted, static_cast<std::size_t>(start - 1), case_insensitive);
  return pos == std::string_view::npos ? -1 : static_cast<int>(pos + 1);
}

TextArray split_text(std::string_view text, std::string_view separator) {
  TextArray pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t piece_start = 0;
  std::size_t pos = 0;
  const std::size_t n = text.size();
  while (pos < n) {
    if (text.compare(pos, separator.size(), separator) == 0) {
      pieces.emplace_back(text.substr(piece_start, pos - piece_start));
      pos += separator.size();
      piece_start = pos;
      continue;
    }
    pos += static_cast<std::size_t>(char_width(byte_at(text, pos)));
  }
  // When the text ends with a separator, piece_start equals n and no trailing empty piece is
  // added. Example: "a,,b," split on "," gives "a", "", "b".
  if (piece_start < n) pieces.emplace_back(text.substr(piece_start));
  return pieces;
}

Text replace_text(std::string_view text, std::string_view from, std::string_view to,
                  bool case_insensitive) {
  // An empty pattern could never move pos forward, so the text is returned as it is.
  if (from.empty()) return Text(text);
  Text out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t hit = find_from(text, from, pos, case_insensitive);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // Searching resumes after the whole match, so matches never overlap. Replacing "aa" in "aaa"
    // replaces once and keeps the last "a".
    pos = hit + from.size();
  }
  if (pos < text.size()) out.append(text.substr(pos));
  return out;
}

Text text_mid(std::string_view text, int start, int length) {
  // 64-bit so that a start far below 1 cannot overflow.
  std::int64_t first = start;
  std::int64_t count = length;
  if (count < 1) return {};
  if (first < 1) {
    // A start before 1 uses up part of the length. Example: start -1 and length 5 give count 5 +
    // (-2) = 3, which is bytes 1 to 3.
    count += first - 1;
    first = 1;
    if (count < 1) return {};
  }
  if (static_cast<std::uint64_t>(first) > text.size()) return {};
  // substr cuts off a count that runs past the end of the text.
  return Text(text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count)));
}

Text to_text(const Bytes& bytes) {
  std::size_t n = 0;
  while (n < bytes.size() && bytes[n] != 0) ++n;
  return Text(reinterpret_cast<const char*>(bytes.data()), n);
}

Text to_text(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.13g", value);
  return Text(buf);
}

Text to_text(int value) { return std::to_string(value); }

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Text trim_both_ends(std::string_view text) {
  std::size_t first = text.size();  // start of the first character that is not a space
  std::size_t end = 0;              // end of the last character that is not a space
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char c = byte_at(text, pos);
    const std::size_t w = std::min<std::size_t>(char_width(c), text.size() - pos);
    // A full-width space needs both bytes to be A1. w is clipped, so a lead byte cut off at the
    // end counts as one byte and the byte after it is never read.
    const bool space = c == 0x20 || (w == 2 && c == 0xA1 && byte_at(text, pos + 1) == 0xA1);
    if (!space) {
      if (first == text.size()) first = pos;
      end = pos + w;
    }
    pos += w;
  }
  // When every character is a space, first stays at size() and end stays at 0, which gives the
  // empty text.
  if (first >= end) return {};
  return Text(text.substr(first, end - first));
}

double round_number(double value) {
  // Example: 2.5 gives floor(3.000000000001) = 3 and -2.5 gives -3. A value up to 1e-12 below a
  // half also rounds up.
  const double magnitude = std::floor(std::fabs(value) + 1e-12 + 0.5);
  return value < 0 ? -magnitude : magnitude;
}

Text ascii_lower(std::string_view text) {
  Text out(text);
  for (char& c : out) c = static_cast<char>(lower_ascii(static_cast<unsigned char>(c)));
  return out;
}

Text ascii_upper(std::string_view text) {
  Text out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return out;
}

Text gbk(std::string_view utf8) { return convert(utf8, "GBK", "UTF-8", "?"); }

std::string utf8_from_gbk(std::string_view gbk_text) {
  return convert(gbk_text, "UTF-8", "GBK", "\xEF\xBF\xBD");
}

void set_process_events_hook(ProcessEventsHook hook) {
  // A later call moves the hook to the new calling thread; a null hook turns pumping off on every
  // thread.
  g_hook_thread.store(std::this_thread::get_id());
  g_hook.store(hook);
}

bool process_events_wanted() {
  // Relaxed loads keep the check down to two loads on threads that never pump.
  return g_hook.load(std::memory_order_relaxed) != nullptr &&
         g_hook_thread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void process_events() {
  if (!process_events_wanted()) return;
  // The hook is loaded again, so a hook cleared since the check is not called.
  if (ProcessEventsHook hook = g_hook.load()) hook();
}

std::atomic<bool>& runtime_stop_flag() {
  static std::atomic<bool> flag{false};
  return flag;
}
