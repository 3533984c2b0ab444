#include "runtime/http_file.h"

#include <curl/curl.h>

#include <csignal>
#include <memory>
#include <mutex>

namespace {

// The same limits as http_request: a dead server cannot hold start-up for long.
constexpr long connect_timeout_ms = 10'000;
constexpr long low_speed_seconds = 15;
constexpr long max_redirects = 20;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_ALL);
  });
}

bool stopping() { return runtime_stop_flag().load(std::memory_order_relaxed); }

// The callbacks run inside libcurl, which is C: no exception may leave them. A body that
// cannot be stored ends the transfer, which makes the read a failed one (nothing is returned).
// No room is made ahead for a declared length: the body grows only as its bytes come.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  if (stopping()) return 0;
  auto& body = *static_cast<Bytes*>(user);
  try {
    body.insert(body.end(), data, data + size * count);
  } catch (...) {
    return 0;
  }
  return size * count;
}

std::size_t on_header(char*, std::size_t size, std::size_t count, void*) noexcept {
  return stopping() ? 0 : size * count;
}

int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  return stopping();
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

Bytes http_read_file(std::string_view url, long time_limit_ms) {
  init_curl_once();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy || stopping()) return {};
  // Pragma asks every cache on the way for a fresh copy; the empty Accept keeps libcurl's own
  // "Accept: */*" off the request.
  curl_slist* list = curl_slist_append(nullptr, "Pragma: no-cache");
  curl_slist* more = list != nullptr ? curl_slist_append(list, "Accept:") : nullptr;
  std::unique_ptr<curl_slist, SlistDeleter> headers(more != nullptr ? more : list);
  if (more == nullptr) return {};

  const std::string address(url);
  Bytes body;
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // A connect time-out, a time limit or a stop at exit while the name lookup hangs would
  // otherwise wait for libcurl's resolver thread; it finishes and cleans up by itself.
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(e, CURLOPT_URL, address.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, max_redirects);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, http_file_user_agent);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connect_timeout_ms);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, low_speed_seconds);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, time_limit_ms > 0 ? time_limit_ms : 0L);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
  // The reader waits for the whole reply: a transfer that breaks off yields nothing.
  if (curl_easy_perform(e) != CURLE_OK) return {};
  return body;
}
