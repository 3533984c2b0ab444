/*
 * Table tests for url_host, url_port, url_path and header_value. Each row pairs an input with the
 * expected result and runs under SCOPED_TRACE, so a failure names its input. The rows cover scheme
 * prefixes in either case, ports kept or dropped, how many trailing host labels are kept, GBK
 * bytes that hide a dot, port numbers that saturate, default paths and the trimming of header
 * values.
 */
#include "net/url.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

// One row of url_host's arguments and the host it must return.
struct HostCase {
  const char* url;
  bool last_two_labels;
  bool keep_port;
  // An empty value leaves url_host's levels argument unset. In the rows, 0 keeps the last two
  // labels ("w.x.a.b" gives "a.b", or "b" when last_two_labels is also set), 1 keeps three,
  // negatives behave as 0 and INT_MAX keeps the whole host.
  std::optional<int> levels;
  const char* host;
};

TEST(UrlHost, Table) {
  const HostCase cases[] = {
      {"HTTP://Img.A.B:8080/x/y", false, false, {}, "img.a.b"},
      {"HTTP://Img.A.B:8080/x/y", false, true, {}, "img.a.b:8080"},
      {"HTTP://Img.A.B:8080/x/y", true, false, {}, "a.b"},
      {"HTTP://Img.A.B:8080/x/y", true, true, {}, "a.b:8080"},
      {"a.b/c", false, false, {}, "a.b"},
      {"http://a.b", false, false, {}, "a.b"},
      {"https://a.b/c", false, false, {}, "a.b"},
      {"HTTPS://a.b:444/", false, true, {}, "a.b:444"},
      // Nothing ends the host but a slash.
      {"http://a.b?x=1", false, false, {}, "a.b?x=1"},
      // "http://" is found anywhere, so a leading space does no harm...
      {" http://a.b/c/d.dat", false, false, {}, "a.b"},
      // ...but "https://" counts only at the very start.
      {" https://a.b/", false, false, {}, " https"},
      {"", false, false, {}, ""},
      {"http://", false, false, {}, ""},
      {"localhost", true, false, {}, "localhost"},
      {"http://w.x.a.b/", false, false, 0, "a.b"},
      {"http://w.x.a.b/", true, false, 0, "b"},
      {"http://w.x.a.b/", false, false, 1, "x.a.b"},
      {"http://w.x.a.b/", true, false, 1, "a.b"},
      {"a.b", false, false, 1, "a.b"},
      {"http://w.x.a.b/", false, false, -5, "a.b"},
      {"https://W.X.A.B:81/p", false, false, 0, "a.b"},
      {"https://W.X.A.B:81/p", false, true, 0, "a.b:81"},
      // A dot in the very last byte is not a separator.
      {"w.x.a.b.", false, false, 0, "a.b."},
      {"w.x.a.b", false, false, INT_MAX, "w.x.a.b"},
      {"w.x.a.b", true, false, INT_MAX, "w.x.a.b"},
      {"", false, false, 0, ""},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(std::string("url=") + c.url);
    EXPECT_EQ(url_host(c.url, c.last_two_labels, c.keep_port, c.levels), c.host);
  }
}

// The lead byte 0x81 takes the following 0x2E as its second byte, so "a\x81.b.c" has only one
// separator. Keeping two labels then keeps the whole host.
TEST(UrlHost, DotInsideAGbkCharacterIsNoSeparator) {
  // 0x81 0x2E is malformed GBK, but the scan still steps over it whole.
  EXPECT_EQ(url_host("http://a\x81.b.c/", false, false, 0), "a\x81.b.c");
  EXPECT_EQ(url_host("http://a\x81.b.c/", true), "a\x81.b.c");
}

// With no port given, https gives 443 and anything else 80. The digits after the last colon are
// read with an optional leading space and sign, trailing junk is ignored, and no digits give 0.
TEST(UrlPort, Table) {
  const std::pair<const char*, int> cases[] = {
      {"http://a.b:8080/", 8080},
      {"https://a.b/", 443},
      {"HTTPS://a.b/", 443},
      {"a.b/", 80},
      {"http://a.b:/", 0},
      {" http://a.b/c/d.dat", 80},
      {" https://a.b/", 0},
      {"", 80},
      {"http://a.b:1:2/", 2},
      {"http://a.b: 81/", 81},
      {"http://a.b:+81x/", 81},
      {"http://a.b:-1/", -1},
      {"http://a.b:x81/", 0},
      {"https://a.b:8443", 8443},
      // Out of range saturates instead of overflowing.
      {"http://a.b:99999999999999999999/", INT_MAX},
      {"http://a.b:-99999999999999999999/", INT_MIN},
      {"http://a.b:2147483647/", INT_MAX},
      {"http://a.b:-2147483648/", INT_MIN},
      {"http://a.b:2147483648/", INT_MAX},
  };
  for (const auto& [url, port] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(url_port(url), port);
  }
}

// The path starts at the first slash after the host and defaults to "/", even when a query follows
// the host directly.
TEST(UrlPath, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://a.b/P/q?x=1#f", "/P/q?x=1#f"},
      {"http://a.b", "/"},
      {"http://a.b:81/p", "/p"},
      {" http://a.b/c/d.dat", "/c/d.dat"},
      {"HTTP://A.B/Shuju.ini", "/Shuju.ini"},
      {"a.b/c", "/c"},
      {"http://a.b?x=1", "/"},
      {"", "/"},
      {"https://a.b/x/", "/x/"},
  };
  for (const auto& [url, path] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(url_path(url), path);
  }
}

// The value is everything after the first colon, with ASCII spaces and the GBK full-width space A1
// A1 trimmed from both ends.
TEST(HeaderValue, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"User-Agent: X ", "X"},
      {"no colon", ""},
      {"a:b:c", "b:c"},
      {"X:", ""},
      // Line breaks are not trimmed.
      {"X: a\r\nY: b", "a\r\nY: b"},
      {"X:\xA1\xA1v\xA1\xA1 ", "v"},
      {"", ""},
  };
  for (const auto& [header, value] : cases) {
    SCOPED_TRACE(header);
    EXPECT_EQ(header_value(header), value);
  }
}

}  // namespace
