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
};

Bytes http_request(std::string_view url, HttpRequestOptions* options = nullptr);
