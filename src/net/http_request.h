// One HTTP request; the body of the reply, or empty bytes when it failed to open or nothing
// arrived. The status is never examined.
#pragma once

#include <optional>

#include "runtime/text.h"

enum HttpMethod : int { http_get = 0, http_post = 1, http_head = 2 };

inline constexpr const char* default_user_agent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The nine optional settings, in order. Out and in/out values are written back here.
struct HttpRequestOptions {
  int method = http_get;  // any value but 1 and 2 is a GET
  Text post_text;
  std::optional<Text> cookies;  // given at all (even empty): our own cookie handling
  Text returned_cookies;
  Text headers;
  Text returned_headers;
  bool no_redirect = false;
  Bytes post_bytes;
  Text proxy;
  // Ours: the whole request, connecting, redirects and reply together, gives up after this
  // many milliseconds and counts as failed; 0 for no limit beyond the connect and low-speed
  // time-outs.
  long time_limit_ms = 0;
};

Bytes http_request(std::string_view url, HttpRequestOptions* options = nullptr);

// Test seams. Time-outs in force for later calls (0 restores the defaults of 10 s to connect
// and 15 s below one byte a second); an empty process-wide cookie store; and every later
// call failing to open, as when the client cannot be set up.
void set_http_timeouts_for_testing(long connect_ms, long low_speed_seconds);
void clear_http_cookies_for_testing();
void set_http_open_failure_for_testing(bool fail);
