// http_request on libcurl.
//
// Redirects are followed here rather than by libcurl: the request target we send is our own
// (CURLOPT_REQUEST_TARGET), which libcurl would repeat on every hop, and the proxy applies per
// scheme. One easy handle serves all hops of a call, so connections and cookies carry over.
#include "net/http_request.h"

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/cookies.h"
#include "net/text_between.h"
#include "net/url.h"

namespace {

constexpr long default_connect_ms = 10'000;
constexpr long default_low_speed_seconds = 15;
constexpr int max_redirects = 20;
constexpr std::size_t raw_header_size = 5000;
// Larger reads than libcurl's 16 KiB default: an eighth of the system calls for big bodies.
constexpr long receive_buffer_size = 128 * 1024;
// Room for the body is made ahead of the bytes only as far as losing it is cheap. Before any
// of them has come, a declared Content-Length is believed up to first_reserve; after that the
// room grows with what has really arrived, to growth_factor times it, and to all of the
// declared length once that is within twice as much. A server that declares far more than it
// sends so holds at most first_reserve. The steps are few and large because every block that
// a body passes through is fresh memory written twice, and first touches of fresh pages are
// what a large transfer spends its time on: a 64 MB body moves once, after its first 128 KiB.
constexpr std::size_t first_reserve = std::size_t{128} << 10;
constexpr std::size_t growth_factor = 256;
// A body up to this size gives back room made for bytes that never came.
constexpr std::size_t max_shrink_copy = std::size_t{1} << 20;

std::atomic<long> g_connect_ms{default_connect_ms};
std::atomic<long> g_low_speed_seconds{default_low_speed_seconds};
std::atomic<bool> g_fail_open{false};

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A peer that closes mid-write must not kill the process (OpenSSL writes without
    // MSG_NOSIGNAL).
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_ALL);
  });
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii_lower(text.substr(0, prefix.size())) == prefix;
}

// ---- the process-wide cookie store -------------------------------------------------------
//
// Kept by us rather than in a libcurl share handle: each call copies it into its own handle
// and afterwards applies only what that call changed, so concurrent calls never lose each
// other's cookies and libcurl's cookie engine is never shared between threads.

using CookieLines = std::map<std::string, std::string>;  // by domain, path and name

// Netscape cookie line: domain, tail match, path, secure, expiry, name, value (tab-separated).
std::string cookie_key(const std::string& line) {
  std::vector<std::string_view> fields;
  std::string_view rest(line);
  while (fields.size() < 6) {
    const std::size_t tab = rest.find('\t');
    fields.push_back(rest.substr(0, tab));
    if (tab == std::string_view::npos) break;
    rest.remove_prefix(tab + 1);
  }
  if (fields.size() < 6) return line;
  std::string_view domain = fields[0];
  constexpr std::string_view http_only = "#HttpOnly_";
  if (domain.starts_with(http_only)) domain.remove_prefix(http_only.size());
  std::string key(domain);
  key.append("\t").append(fields[2]).append("\t").append(fields[5]);
  return key;
}

class CookieStore {
 public:
  CookieLines snapshot() {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Applies the difference between what a call started with and what it ended with.
  void apply(const CookieLines& before, const CookieLines& after) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, line] : before) {
      if (!after.contains(key)) lines_.erase(key);
    }
    for (const auto& [key, line] : after) {
      auto was = before.find(key);
      if (was == before.end() || was->second != line) lines_[key] = line;
    }
  }
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  std::mutex mutex_;
  CookieLines lines_;
};

CookieStore& cookie_store() {
  static CookieStore store;
  return store;
}

CookieLines cookies_of(CURL* easy) {
  CookieLines lines;
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) != CURLE_OK) return lines;
  for (curl_slist* item = list; item != nullptr; item = item->next) {
    std::string line(item->data);
    lines[cookie_key(line)] = line;
  }
  curl_slist_free_all(list);
  return lines;
}

// ---- request text ----------------------------------------------------------------------

Text user_agent(const Text& headers) {
  if (find_text(headers, "User-Agent:", 1, true) == -1) return default_user_agent;
  Text agent = trim_both_ends(text_between(headers + "\r\n", "User-Agent:", "\r\n"));
  if (agent.empty()) agent = header_value(headers);
  return agent;
}

// Bytes that would break the request's framing as %XX: controls always, spaces and bytes
// of 0x80 and above where asked.
Text escape_bytes(std::string_view text, bool space_too, bool high_too) {
  static constexpr char hex[] = "0123456789ABCDEF";
  Text out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || (space_too && c == 0x20) || (high_too && c >= 0x80)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    } else {
      out += ch;
    }
  }
  return out;
}

// Header lines as sent: split at CR LF; empty pieces are not sent (one would end the block).
void append_lines(std::vector<Text>& lines, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end != 0) lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
}

struct CompletedHeaders {
  Text text;                // handed back to the caller
  std::vector<Text> lines;  // what goes on the wire, in order
};

CompletedHeaders complete_headers(const Text& headers, std::string_view url,
                                  const std::optional<Text>& cookies) {
  CompletedHeaders done{headers, {}};
  append_lines(done.lines, headers);
  auto add = [&done](const Text& line, std::string_view wire) {
    if (!done.text.empty()) done.text += "\r\n";
    done.text += line;
    append_lines(done.lines, wire);
  };
  auto missing = [&done](std::string_view name) { return find_text(done.text, name) == -1; };
  if (missing("Accept:")) add("Accept: */*", "Accept: */*");
  if (missing("Referer:")) {
    // The URL may come from a downloaded catalogue: a line break in it must not start a
    // header line of its own on the wire.
    add("Referer: " + Text(url), "Referer: " + escape_bytes(url, false, false));
  }
  if (missing("Accept-Language:")) add("Accept-Language: zh-cn", "Accept-Language: zh-cn");
  if (missing("Content-Type:")) {
    const Text line = "Content-Type: application/x-www-form-urlencoded";
    add(line, line);
  }
  if (cookies && !cookies->empty()) {
    const Text line = find_text(*cookies, "Cookie:") != -1 ? *cookies : "Cookie: " + *cookies;
    add(line, line);
  }
  return done;
}

// Whether one of the lines is a header called `name`, in any letter case.
bool has_header(const std::vector<Text>& lines, std::string_view name) {
  const Text wanted = ascii_lower(name);
  for (const Text& line : lines) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (ascii_lower(trim_both_ends(std::string_view(line).substr(0, colon))) == wanted) return true;
  }
  return false;
}

bool is_credential_line(std::string_view line) {
  const Text name = ascii_lower(trim_both_ends(line.substr(0, line.find(':'))));
  return name == "cookie" || name == "authorization";
}

// The list libcurl sends. It drops "X:" lines with nothing after the colon (that form removes
// a header), so those go as "X;", which it sends as "X:". Lines without a name and colon are
// not headers and are not sent. Empty "Accept:", "Content-Type:" and "Expect:" entries keep
// libcurl from adding lines of its own that the text does not hold.
//
// Through a proxy the request also asks every cache on the way for the origin's reply
// ("Pragma: no-cache" for HTTP/1.0 caches, "Cache-Control: no-cache" for HTTP/1.1 ones), each
// unless the caller's text holds that header already. Like Host, these lines go on the wire
// only: they are not added to the completed header text handed back.
Slist header_list(const std::vector<Text>& lines, bool other_origin, bool through_proxy) {
  curl_slist* list = nullptr;
  auto append = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr) return false;
    list = grown;
    return true;
  };
  bool ok = true;
  for (const Text& line : lines) {
    // Cookies and credentials the caller gave stay with the server they were meant for.
    if (other_origin && is_credential_line(line)) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    const bool empty_value = line.find_first_not_of(" \t", colon + 1) == std::string::npos;
    ok = ok && append(empty_value ? line.substr(0, colon) + ";" : line);
  }
  if (through_proxy) {
    for (const char* no_cache : {"Pragma: no-cache", "Cache-Control: no-cache"}) {
      const std::string_view line(no_cache);
      if (!has_header(lines, line.substr(0, line.find(':')))) ok = ok && append(no_cache);
    }
  }
  for (const char* suppressed : {"Accept:", "Content-Type:", "Expect:"}) {
    ok = ok && append(suppressed);
  }
  if (!ok) {
    curl_slist_free_all(list);
    return nullptr;
  }
  return Slist(list);
}

// ---- one exchange on the wire ---------------------------------------------------------

struct Origin {
  bool secure = false;
  Text host;
  int port = 80;
  // Host names are the same in any letter case; a Location header writes them as it likes.
  bool operator==(const Origin& other) const {
    return secure == other.secure && port == other.port &&
           ascii_lower(host) == ascii_lower(other.host);
  }
};

struct Hop {
  Origin origin;
  Text target;  // the object of the request line, in origin form
  int method = http_get;
  bool with_body = false;
};

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Text port_text(int port) { return std::to_string(port); }

// Cookie matching in libcurl goes by the URL's path: the object up to its query.
Text cookie_path(std::string_view target) {
  Text path = escape_bytes(target.substr(0, target.find_first_of("?#")), true, true);
  return path.starts_with('/') ? path : "/";
}

Text part_of(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return {};
  Text text(value);
  curl_free(value);
  return text;
}

// Where a redirect leads, resolved against the hop that received it; nothing when it leaves
// HTTP, cannot be parsed, or would step down from TLS to plain HTTP.
std::optional<Hop> redirect_target(const Hop& from, std::string_view location, int status) {
  Url url(curl_url());
  if (!url) return std::nullopt;
  const Text base = Text(from.origin.secure ? "https://" : "http://") + from.origin.host + ":" +
                    port_text(from.origin.port) + cookie_path(from.target);
  if (curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return std::nullopt;
  const Text wanted(location);
  if (curl_url_set(url.get(), CURLUPART_URL, wanted.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) !=
      CURLUE_OK) {
    return std::nullopt;
  }
  const Text scheme = ascii_lower(part_of(url.get(), CURLUPART_SCHEME));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  Hop next;
  next.origin.secure = scheme == "https";
  if (from.origin.secure && !next.origin.secure) return std::nullopt;
  next.origin.host = part_of(url.get(), CURLUPART_HOST);
  const Text port = part_of(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  next.origin.port = std::atoi(port.c_str());
  next.target = part_of(url.get(), CURLUPART_PATH);
  if (next.target.empty()) next.target = "/";
  const Text query = part_of(url.get(), CURLUPART_QUERY);
  if (!query.empty()) next.target += "?" + query;
  // The usual browser rule: after 301, 302 or 303 a POST becomes a GET and no body goes on;
  // 307 and 308 repeat the request as it was.
  const bool same_request = status == 307 || status == 308;
  next.method = (!same_request && from.method == http_post) ? http_get : from.method;
  next.with_body = same_request && from.with_body;
  return next;
}

// The state one transfer's callbacks share.
struct Exchange {
  const Hop* hop = nullptr;
  bool may_follow = false;
  bool end_at_headers = false;  // a HEAD that sent a body: libcurl would wait for one back
  Bytes body;
  std::size_t declared = 0;  // the final response's Content-Length; 0 when none was given

  Text block;  // the response whose header lines are coming in
  bool block_open = false;
  bool complete = false;  // the header block of a final (non-1xx) response has ended
  Text final_block;
  int status = 0;
  std::optional<Hop> next;
};

bool stopping() { return runtime_stop_flag().load(std::memory_order_relaxed); }

int status_of(std::string_view block) {
  if (!block.starts_with("HTTP/")) return 0;
  const std::size_t space = block.find(' ');
  if (space == std::string_view::npos) return 0;
  return std::atoi(Text(block.substr(space + 1, 3)).c_str());
}

// The value of the first header line called `name` (lower case, with its colon).
std::optional<Text> header_in(std::string_view block, std::string_view name) {
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    const std::string_view line = block.substr(0, end);
    if (starts_with_nocase(line, name)) return trim_both_ends(line.substr(name.size()));
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + 2);
  }
  return std::nullopt;
}

// A large body is written into fresh memory, and first touches of 4 KiB pages cost more than
// the transfer itself; 2 MiB pages make that a few dozen faults.
constexpr std::size_t huge_page = std::size_t{2} << 20;
// What the allocator keeps in front of and behind a large block of its own mapping: glibc
// maps a request of a whole number of 2 MiB pages less this much as exactly those pages,
// which Linux places on a 2 MiB boundary, so that huge pages can back all of the block.
constexpr std::size_t allocator_slack = 32;

// Room for at least `bytes`: from 2 MiB up, whole huge pages less the allocator's slack.
std::size_t room_for(std::size_t bytes) {
  if (bytes < huge_page) return bytes;
  return (bytes + allocator_slack + huge_page - 1) / huge_page * huge_page - allocator_slack;
}

void prefer_huge_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (size < huge_page) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t mask = huge_page - 1;
  // The huge pages within the block, and those that it fills but for the allocator's slack
  // (its own mapping, so advice there touches nothing else).
  std::uintptr_t begin = (start + mask) & ~mask;
  if (begin - start > huge_page - allocator_slack) begin -= huge_page;
  const std::uintptr_t stop = start + size;
  std::uintptr_t end = stop & ~mask;
  if (stop != end && end + huge_page - stop <= allocator_slack) end += huge_page;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// Makes room for `wanted` bytes of body, trying `ahead` (at least `wanted`) first. Room ahead
// that cannot be had is given up step by step; only the bytes that really came must fit.
// Throws std::bad_alloc or std::length_error when even they do not.
void make_room(Bytes& body, std::size_t wanted, std::size_t ahead) {
  for (;;) {
    try {
      // The new room is marked for huge pages before the bytes so far are copied into it.
      Bytes grown;
      grown.reserve(ahead == wanted ? wanted : room_for(ahead));
      prefer_huge_pages(grown.data(), grown.capacity());
      grown.insert(grown.end(), body.begin(), body.end());
      body.swap(grown);
      return;
    } catch (const std::bad_alloc&) {
      if (ahead == wanted) throw;
    } catch (const std::length_error&) {
      if (ahead == wanted) throw;
    }
    ahead = wanted + (ahead - wanted) / 4;
  }
}

// The room to make for a body whose bytes so far, with the chunk in hand, are `wanted`.
std::size_t room_ahead(const Exchange& x, std::size_t wanted) {
  if (x.declared >= wanted) {
    // All of the declared length once it is within twice the grown room, so that no large
    // copy is left for the last few bytes.
    const std::size_t grown = std::max(first_reserve, growth_factor * wanted);
    return x.declared / 2 <= grown ? x.declared : grown;
  }
  // No length, or more than declared: the usual doubling.
  return std::max(wanted, 2 * x.body.capacity());
}

void on_final_headers(Exchange& x) {
  x.final_block = x.block;
  x.complete = true;
  if (x.may_follow && is_redirect(x.status)) {
    if (auto location = header_in(x.block, "location:"); location && !location->empty()) {
      x.next = redirect_target(*x.hop, *location, x.status);
    }
  }
  if (x.next || x.hop->method == http_head) return;
  // The body is held once: when the server says how much is coming, make room for it ahead,
  // as far as that is cheap (see first_reserve).
  if (auto length = header_in(x.block, "content-length:")) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(length->c_str(), &end, 10);
    if (end != length->c_str() && errno == 0 && length->front() != '-' && value > 0) {
      x.declared = static_cast<std::size_t>(
          std::min<unsigned long long>(value, std::numeric_limits<std::size_t>::max() / 2));
      const std::size_t first = std::min(x.declared, first_reserve);
      try {
        make_room(x.body, 0, first);
      } catch (const std::exception&) {
        // Nothing is lost: the room is made again as the bytes come.
      }
    }
  }
}

// The callbacks below run inside libcurl, which is C: no exception may leave them. Memory
// that cannot be had ends the transfer (a non-zero return tells libcurl so), and the reply
// stays as far as it came, as for any read that fails part-way.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto& x = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  if (stopping()) return 0;
  if (x.complete) return length;  // trailers of a chunked body
  try {
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (!x.block_open) {
      x.block.clear();
      x.block_open = true;
    }
    x.block.append(line).append("\r\n");
    if (!line.empty()) return length;
    // The blank line that ends a response's header block.
    x.block_open = false;
    x.status = status_of(x.block);
    if (x.status >= 100 && x.status < 200) return length;  // an interim reply; the real one follows
    on_final_headers(x);
  } catch (...) {
    return 0;
  }
  // Ending the transfer here makes libcurl report a write error, which nobody examines.
  return x.end_at_headers ? 0 : length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto& x = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  if (stopping()) return 0;
  if (x.next) return length;  // a redirect's own body is not kept
  try {
    const std::size_t wanted = x.body.size() + length;
    if (wanted > x.body.capacity()) make_room(x.body, wanted, room_ahead(x, wanted));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);  // one memcpy
    x.body.insert(x.body.end(), bytes, bytes + length);
  } catch (...) {
    return 0;
  }
  return length;
}

int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  return stopping();
}

struct Plan {
  Text agent;  // for CURLOPT_USERAGENT, which a proxy's CONNECT also uses
  Text proxy;
  bool proxy_for_https = false;  // the proxy serves every protocol, not only http
  bool cookie_store = false;
  const Bytes* body = nullptr;
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// The proxy serves every protocol for an https URL, and only http otherwise.
bool through_proxy(const Plan& plan, const Hop& hop) {
  return !plan.proxy.empty() && (plan.proxy_for_https || !hop.origin.secure);
}

bool configure(CURL* easy, CURLU* url, const Hop& hop, const Plan& plan, curl_slist* headers,
               Exchange& x) {
  // Every option a hop needs is set again, with no curl_easy_reset in between: the reset
  // would also switch the cookie engine off.
  const Origin& o = hop.origin;
  if (o.port < 1 || o.port > 65535 ||
      curl_url_set(url, CURLUPART_SCHEME, o.secure ? "https" : "http", 0) != CURLUE_OK ||
      curl_url_set(url, CURLUPART_HOST, o.host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url, CURLUPART_PORT, port_text(o.port).c_str(), 0) != CURLUE_OK) {
    return false;  // a host that is no host name: the same as one that does not resolve
  }
  if (curl_url_set(url, CURLUPART_PATH, cookie_path(hop.target).c_str(), 0) != CURLUE_OK) {
    curl_url_set(url, CURLUPART_PATH, "/", 0);
  }
  const bool use_proxy = through_proxy(plan, hop);
  Text target = escape_bytes(hop.target, true, false);
  if (use_proxy && !o.secure) {
    // A plain proxy is asked for the absolute URL.
    target = "http://" + o.host + (o.port == 80 ? Text() : ":" + port_text(o.port)) + target;
  }

  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Out of time (or stopped) while the name lookup hangs: leave libcurl's resolver thread to
  // finish and clean up by itself instead of waiting for it, which would outlast the limit.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_CURLU, url);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, target.c_str());
  // Both set, so that the environment's proxy variables never decide: "" for the proxy is a
  // direct connection, and "" for the bypass list sends every host through a given proxy.
  curl_easy_setopt(easy, CURLOPT_PROXY, use_proxy ? plan.proxy.c_str() : "");
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
  curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  curl_easy_setopt(easy, CURLOPT_PROXYPORT, 80L);
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, plan.agent.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, g_connect_ms.load());
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, g_low_speed_seconds.load());
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, receive_buffer_size);

  static const char nothing[] = "";
  const Bytes& body = *plan.body;
  const char* body_data = body.empty() ? nothing : reinterpret_cast<const char*>(body.data());
  const auto body_size = static_cast<curl_off_t>(hop.with_body ? body.size() : 0);
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
  curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
  switch (hop.method) {
    case http_post:
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, body_size);
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_data);
      break;
    case http_head:
      if (body_size > 0) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, body_size);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_data);
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "HEAD");
        x.end_at_headers = true;
      } else {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
      }
      break;
    default:
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      break;
  }

  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &x);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &x);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
  return true;
}

struct Reply {
  bool arrived = false;  // a final response's header block came in
  Text headers;
  Bytes body;
};

// Sends the first hop and every redirect that is followed; the last response is the reply.
Reply exchange(CURL* easy, CURLU* url, Hop hop, const Plan& plan,
               const std::vector<Text>& header_lines, bool no_redirect) {
  const Origin first = hop.origin;
  for (int redirects = 0;; ++redirects) {
    if (stopping()) return {};
    Slist headers = header_list(header_lines, !(hop.origin == first), through_proxy(plan, hop));
    Exchange x;
    x.hop = &hop;
    x.may_follow = !no_redirect && redirects < max_redirects;
    if (!headers || !configure(easy, url, hop, plan, headers.get(), x)) return {};
    long time_left_ms = 0;  // no limit
    if (plan.deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          *plan.deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      time_left_ms = static_cast<long>(left.count());
    }
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, time_left_ms);
    const CURLcode result = curl_easy_perform(easy);
    // Out of time counts as failed as a whole, whatever part of the reply came.
    if (result == CURLE_OPERATION_TIMEDOUT && plan.deadline) return {};
    // Only a reply without a complete header block counts as a failed send; a body cut short
    // (reset, time-out, stop, no memory for more) is returned as far as it came.
    if (!x.complete) return {};
    if (!x.next) {
      // Room made ahead for bytes that never came goes back when that takes a small copy. A
      // large body keeps it (untouched room is address space, not memory): the copy would hold
      // the body twice for a moment.
      if (x.body.capacity() > 2 * x.body.size() && x.body.size() <= max_shrink_copy) {
        x.body.shrink_to_fit();  // gives up quietly when the memory cannot be had
      }
      return {true, std::move(x.final_block), std::move(x.body)};
    }
    hop = std::move(*x.next);
  }
}

Text gather_cookies(const Text& returned_headers) {
  Text gathered;
  bool first = true;
  for (const Text& piece : split_text(returned_headers, "\r\n")) {
    if (find_text(piece, "Set-Cookie") == -1) continue;
    const Text value = find_text(piece, ";") != -1
                           ? trim_both_ends(text_between(piece, "Set-Cookie:", ";"))
                           : trim_both_ends(replace_text(piece, "Set-Cookie:", "", true));
    if (!first) gathered += "; ";
    gathered += value;
    first = false;
  }
  return gathered;
}

}  // namespace

Bytes http_request(std::string_view url, HttpRequestOptions* options) {
  HttpRequestOptions omitted;
  HttpRequestOptions& opt = options != nullptr ? *options : omitted;

  const int method = (opt.method == http_post || opt.method == http_head) ? opt.method : http_get;
  const bool secure = ascii_lower(url.substr(0, 8)) == "https://";
  const Text agent = user_agent(opt.headers);

  init_curl_once();
  Easy easy(g_fail_open.load() ? nullptr : curl_easy_init());
  Url curl_url_handle(easy ? curl_url() : nullptr);
  if (!easy || !curl_url_handle) return {};  // nothing is written back

  Hop hop;
  hop.origin.secure = secure;
  hop.origin.host = url_host(url);
  // 0 stands for the scheme's own port. One beyond 16 bits is refused when the request is
  // sent rather than cut to 16 bits, which would reach another port.
  hop.origin.port = url_port(url);
  if (hop.origin.port == 0) hop.origin.port = secure ? 443 : 80;
  hop.target = url_path(url);
  hop.method = method;

  CompletedHeaders headers = complete_headers(opt.headers, url, opt.cookies);
  opt.headers = headers.text;
  if (method != http_get && opt.post_bytes.empty()) opt.post_bytes = to_bytes(opt.post_text);
  hop.with_body = method != http_get;

  Plan plan;
  plan.agent = agent.substr(0, agent.find_first_of("\r\n"));
  plan.proxy = opt.proxy;
  plan.proxy_for_https = secure;
  plan.cookie_store = !opt.cookies.has_value();
  plan.body = &opt.post_bytes;
  if (opt.time_limit_ms > 0) {
    plan.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(opt.time_limit_ms);
  }

  CookieLines cookies_before;
  if (plan.cookie_store) {
    cookies_before = cookie_store().snapshot();
    // The cookie engine, on for all hops of this call.
    curl_easy_setopt(easy.get(), CURLOPT_COOKIEFILE, "");
    for (const auto& [key, line] : cookies_before) {
      curl_easy_setopt(easy.get(), CURLOPT_COOKIELIST, line.c_str());
    }
  }

  Reply reply =
      exchange(easy.get(), curl_url_handle.get(), hop, plan, headers.lines, opt.no_redirect);

  if (plan.cookie_store) cookie_store().apply(cookies_before, cookies_of(easy.get()));
  easy.reset();

  Text raw = reply.arrived && reply.headers.size() < raw_header_size ? std::move(reply.headers)
                                                                     : Text(raw_header_size, ' ');
  opt.returned_headers = replace_text(raw, "set-cookie", "Set-Cookie", true);

  Text returned_cookies = gather_cookies(opt.returned_headers);
  if (opt.cookies) returned_cookies = merge_cookies(*opt.cookies, returned_cookies);
  opt.returned_cookies = std::move(returned_cookies);
  return std::move(reply.body);
}

void set_http_timeouts_for_testing(long connect_ms, long low_speed_seconds) {
  g_connect_ms = connect_ms > 0 ? connect_ms : default_connect_ms;
  g_low_speed_seconds = low_speed_seconds > 0 ? low_speed_seconds : default_low_speed_seconds;
}

void clear_http_cookies_for_testing() { cookie_store().clear(); }

void set_http_open_failure_for_testing(bool fail) { g_fail_open = fail; }
