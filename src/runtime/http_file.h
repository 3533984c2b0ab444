// The run time's HTTP file reader: a plain HTTP/1.0 GET of a whole address, asking that
// nothing be cached. The body, or empty bytes on failure; the status is not examined.
#pragma once

#include "runtime/text.h"

inline constexpr const char* http_file_user_agent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// time_limit_ms: the whole read, redirects included, gives up after this many milliseconds
// and yields nothing; 0 for no limit beyond the connect and low-speed time-outs.
Bytes http_read_file(std::string_view url, long time_limit_ms = 0);
