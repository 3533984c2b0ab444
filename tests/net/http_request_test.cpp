/*
 * Tests http_request against loopback servers from http_test that record each raw request and play
 * scripted replies, checking both what reaches the wire and what is written back into
 * HttpRequestOptions. Header completion, methods and bodies, proxies, redirects, cookies (given,
 * returned and the shared store), the header-block size, partial bodies, memory limits, time
 * limits and the stop flag are covered. The HttpRequest fixture resets process-wide state before
 * and after each test and exempts loopback in no_proxy, so proxy tests show a given proxy is used
 * regardless. Memory-limit tests run their fetches in a child process and read its exit status.
 */
#include "net/http_request.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "http_test_server.h"

using http_test::head_of;
using http_test::Reply;
using http_test::response;
using http_test::ScopedEnv;
using http_test::Server;
using http_test::Then;

namespace {

// The default lines a request adds when the caller's text lacks them, in this order and without a
// trailing CR LF; {URL} is swapped for the request URL before comparing.
const std::string default_lines =
    "Accept: */*\r\nReferer: {URL}\r\nAccept-Language: zh-cn\r\n"
    "Content-Type: application/x-www-form-urlencoded";

// Replaces every occurrence; moving past the inserted text stops a replacement that contains from
// being matched again.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

std::string as_string(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes as_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The Host line the tests expect right after the request line, built from the loopback address and
// the server's port.
std::string host_line(const Server& server) {
  return "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
}

const std::string default_agent_line = std::string("User-Agent: ") + default_user_agent + "\r\n";

// A handler that gives the same bytes to every request, whatever it asks.
Server::Handler answer(std::string bytes) {
  return [bytes](const std::string&) { return Reply{bytes}; };
}

// Time-outs, cookies and the stop flag are process-wide: every test starts from the defaults.
// The environment is a desktop's that exempts the loopback address from its proxy: a request
// through a given proxy must reach it all the same.
class HttpRequest : public ::testing::Test {
 protected:
  // A member, so the variables are set for the whole test body, SetUp and TearDown included.
  ScopedEnv loopback_exempt_{
      {{"no_proxy", "127.0.0.1,localhost"}, {"NO_PROXY", "127.0.0.1,localhost"}}};

  // Clears stored cookies, sets the test time-outs to 0, 0, turns off the forced open failure and
  // lowers the stop flag.
  void SetUp() override {
    clear_http_cookies_for_testing();
    set_http_timeouts_for_testing(0, 0);
    set_http_open_failure_for_testing(false);
    runtime_stop_flag() = false;
  }
  // Resetting again keeps what a test changed, such as a raised stop flag or the forced open
  // failure, out of the tests that follow in the same process.
  void TearDown() override { SetUp(); }
};

TEST_F(HttpRequest, PlainCallSendsTheDefaultRequestAndReturnsTheBody) {
  Server server(answer(response("200 OK", "X-A: 1\r\n", "hello")));
  const std::string url = server.url("/c/d.dat?x=1#f");
  EXPECT_EQ(as_string(http_request(url)), "hello");
  ASSERT_EQ(server.requests().size(), 1u);
  // Without options the request is an HTTP/1.1 GET with Host, the default agent, then the default
  // lines; the fragment stays in the request target.
  EXPECT_EQ(server.requests()[0], "GET /c/d.dat?x=1#f HTTP/1.1\r\n" + host_line(server) +
                                      default_agent_line + replaced(default_lines, "{URL}", url) +
                                      "\r\n\r\n");

  // With options the completed header text is written back, returned_headers gets the whole reply
  // head with its blank line, and returned_cookies is overwritten even though the reply sets none.
  HttpRequestOptions options;
  options.returned_cookies = "old";
  EXPECT_EQ(as_string(http_request(url, &options)), "hello");
  EXPECT_EQ(options.headers, replaced(default_lines, "{URL}", url));
  EXPECT_EQ(options.returned_headers, "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 5\r\n\r\n");
  EXPECT_EQ(options.returned_cookies, "");
}

// The caller's lines go first and unchanged; default lines are added only for names that the
// text does not hold yet (exact case), and libcurl adds none of its own but Host.
TEST_F(HttpRequest, CompletesTheCallersHeadersAndSendsThemExactly) {
  struct Case {
    std::string headers;
    std::optional<std::string> cookies;
    std::string completed;  // {URL} stands for the URL
    std::string wire;       // the header lines sent after Host, when they differ from the text
  };
  const std::string ctype = "Content-Type: application/x-www-form-urlencoded";
  // Names are matched by exact case, so accept: a does not stop the default Accept; a cookies
  // value gets a Cookie: prefix only when it lacks one, and an empty one adds no line.
  const std::vector<Case> cases = {
      {"", std::nullopt, default_lines, ""},
      {"Referer: r", std::nullopt,
       "Referer: r\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n" + ctype, ""},
      // "X-Accept:" holds "Accept:": no Accept line from us, and none from libcurl either.
      {"X-Accept: 1", std::nullopt,
       "X-Accept: 1\r\nReferer: {URL}\r\nAccept-Language: zh-cn\r\n" + ctype, ""},
      {"accept: a", std::nullopt, "accept: a\r\n" + default_lines, ""},
      {"Content-Type: text/plain\r\nAccept-Language: en", std::nullopt,
       "Content-Type: text/plain\r\nAccept-Language: en\r\nAccept: */*\r\nReferer: {URL}", ""},
      // An empty value is sent as it is, not taken as "leave this header out".
      {"X-Empty:", std::nullopt, "X-Empty:\r\n" + default_lines, ""},
      {"User-Agent: X", std::nullopt, "User-Agent: X\r\n" + default_lines, ""},
      {"", "a=1", default_lines + "\r\nCookie: a=1", ""},
      {"", "Cookie: a=1; b=2", default_lines + "\r\nCookie: a=1; b=2", ""},
      {"", "", default_lines, ""},
  };
  Server server(answer(response("200 OK", "", "ok")));
  const std::string url = server.url("/p");
  for (const Case& c : cases) {
    SCOPED_TRACE("headers: " + c.headers);
    HttpRequestOptions options;
    options.headers = c.headers;
    options.cookies = c.cookies;
    const std::size_t before = server.requests().size();
    EXPECT_EQ(as_string(http_request(url, &options)), "ok");
    const std::string completed = replaced(c.completed, "{URL}", url);
    EXPECT_EQ(options.headers, completed);
    ASSERT_EQ(server.requests().size(), before + 1);
    // A caller's User-Agent line takes the place of the default agent line, which is then left out
    // of the expected wire.
    const bool own_agent = c.headers.find("User-Agent:") != std::string::npos;
    EXPECT_EQ(server.requests().back(), "GET /p HTTP/1.1\r\n" + host_line(server) +
                                            (own_agent ? "" : default_agent_line) + completed +
                                            "\r\n\r\n");
  }
}

TEST_F(HttpRequest, AUrlWithALeadingSpaceReachesItsPathAndKeepsTheSpaceInTheReferer) {
  Server server(answer(response("200 OK", "", "ok")));
  const std::string url = " " + server.url("/c/d.dat");
  HttpRequestOptions options;
  EXPECT_EQ(as_string(http_request(url, &options)), "ok");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  // The leading space is dropped from the request target but kept in the Referer value, giving two
  // spaces after the colon.
  EXPECT_TRUE(request.starts_with("GET /c/d.dat HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nReferer:  http://127.0.0.1:"), std::string::npos) << request;
  // The handed-back text holds the same spaced value.
  EXPECT_NE(options.headers.find("Referer:  http://"), std::string::npos);
}

// A URL from a downloaded file cannot add header lines or break the request line.
TEST_F(HttpRequest, LineBreaksAndSpacesInTheUrlDoNotReachTheWireRaw) {
  Server server(answer(response("200 OK", "", "ok")));
  const std::string url = server.url("/a b\r\nX-Injected: 1");
  HttpRequestOptions options;
  EXPECT_EQ(as_string(http_request(url, &options)), "ok");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  // In the request line the space, CR and LF are percent-encoded, so no injected header line
  // appears.
  EXPECT_TRUE(request.starts_with("GET /a%20b%0D%0AX-Injected:%201 HTTP/1.1\r\n")) << request;
  EXPECT_EQ(request.find("\r\nX-Injected"), std::string::npos) << request;
  // On the wire the Referer keeps the raw space but has CR LF encoded, so it stays one line.
  EXPECT_NE(request.find("/a b%0D%0AX-Injected: 1\r\n"), std::string::npos) << request;
  // The text handed back is the completed text itself.
  EXPECT_NE(options.headers.find("Referer: " + url + "\r\n"), std::string::npos);
}

TEST_F(HttpRequest, MethodsBodiesAndWhatIsWrittenBack) {
  struct Case {
    int method;
    std::string post_text;
    std::string post_bytes;
    std::string verb;
    std::string body_sent;  // nullopt-like: "-" for no Content-Length at all
    std::string post_bytes_after;
    std::string result;
  };
  // Unknown method numbers (7, -1) give a bodyless GET; post_bytes, when given, is sent instead of
  // post_text, and an empty post_bytes is filled from post_text and written back only for POST and
  // HEAD. A HEAD with text sends it; one without sends no Content-Length, while an empty POST
  // sends Content-Length: 0.
  const std::vector<Case> cases = {
      {7, "a=1", "", "GET", "-", "", "reply"},
      {-1, "a=1", "zz", "GET", "-", "zz", "reply"},
      {http_post, "a=1", "", "POST", "a=1", "a=1", "reply"},
      {http_post, "a=1", "xyz", "POST", "xyz", "xyz", "reply"},
      {http_post, "", "", "POST", "", "", "reply"},
      {http_head, "a=1", "", "HEAD", "a=1", "a=1", ""},
      {http_head, "", "", "HEAD", "-", "", ""},
  };
  Server server([](const std::string& request) {
    // A HEAD is answered with the head of the reply alone.
    std::string reply = response("200 OK", "", "reply");
    // Drops the five-byte body reply, while the head still declares its length of 5.
    if (request.starts_with("HEAD ")) reply.resize(reply.size() - 5);
    return Reply{reply};
  });
  for (const Case& c : cases) {
    SCOPED_TRACE("method " + std::to_string(c.method) + " text " + c.post_text);
    HttpRequestOptions options;
    options.method = c.method;
    options.post_text = c.post_text;
    options.post_bytes = as_bytes(c.post_bytes);
    const std::size_t before = server.requests().size();
    EXPECT_EQ(as_string(http_request(server.url("/m"), &options)), c.result);
    EXPECT_EQ(as_string(options.post_bytes), c.post_bytes_after);
    ASSERT_EQ(server.requests().size(), before + 1);
    const std::string request = server.requests().back();
    EXPECT_TRUE(request.starts_with(c.verb + " /m HTTP/1.1\r\n")) << request;
    if (c.body_sent == "-") {
      EXPECT_EQ(request.find("Content-Length"), std::string::npos) << request;
      EXPECT_TRUE(request.ends_with("\r\n\r\n"));
    } else {
      // The Content-Length line comes right after the last completed line, then the blank line and
      // the body.
      EXPECT_TRUE(request.ends_with("urlencoded\r\nContent-Length: " +
                                    std::to_string(c.body_sent.size()) + "\r\n\r\n" + c.body_sent))
          << request;
    }
    // The first 17 bytes are the status line with its CR LF.
    EXPECT_EQ(options.returned_headers.substr(0, 17), "HTTP/1.1 200 OK\r\n");
  }
}

TEST_F(HttpRequest, ALargeBodyGoesWithoutAskingToContinue) {
  Server server(answer(response("200 OK", "", "ok")));
  HttpRequestOptions options;
  options.method = http_post;
  // 3 MiB is well past the size at which libcurl would otherwise add Expect: 100-continue and wait
  // for the server.
  options.post_bytes = Bytes(3 << 20, 'b');
  EXPECT_EQ(as_string(http_request(server.url("/big"), &options)), "ok");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  EXPECT_EQ(request.find("Expect"), std::string::npos);
  EXPECT_EQ(http_test::body_of(request).size(), std::size_t{3} << 20);
}

TEST_F(HttpRequest, TheAgentComesFromTheHeadersInAnyLetterCase) {
  // The agent shows alone where the headers are not sent: in a proxy's CONNECT.
  struct Case {
    std::string headers;
    std::string agent;
  };
  const std::vector<Case> cases = {
      {"", default_user_agent},
      {"User-Agent: X", "X"},
      {"X-A: 1\r\nUser-Agent:  Y z \r\nX-B: 2", "Y z"},
      {"user-agent: X", "X"},
      // Found without case but not by the exact search: the value after the first colon of
      // the whole text, of which only the first line can go into a header.
      {"Accept: a\r\nuser-agent: X", "a"},
  };
  // The proxy refuses every CONNECT, so each call fails once the proxy has seen the tunnel
  // request, which is all that is inspected.
  Server proxy(answer("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    HttpRequestOptions options;
    options.headers = c.headers;
    options.proxy = "127.0.0.1:" + std::to_string(proxy.port());
    const std::size_t before = proxy.requests().size();
    // An https URL through a proxy opens a CONNECT tunnel; port 1 itself is never contacted.
    EXPECT_TRUE(http_request("https://127.0.0.1:1/x", &options).empty());
    ASSERT_EQ(proxy.requests().size(), before + 1);
    const std::string request = proxy.requests().back();
    EXPECT_TRUE(request.starts_with("CONNECT 127.0.0.1:1 HTTP/1.1\r\n")) << request;
    // The value is trimmed of surrounding spaces: "  Y z " gives "Y z".
    EXPECT_NE(request.find("\r\nUser-Agent: " + c.agent + "\r\n"), std::string::npos) << request;
    EXPECT_EQ(request.find("X-A"), std::string::npos) << "the caller's lines stay off the proxy";
  }
}

TEST_F(HttpRequest, AProxyServesHttpUrlsWithTheAbsoluteUrl) {
  Server origin(answer(response("200 OK", "", "origin")));
  Server proxy(answer(response("200 OK", "", "proxied")));
  HttpRequestOptions options;
  options.proxy = "127.0.0.1:" + std::to_string(proxy.port());
  const std::string url = origin.url("/a/b?c=1");
  EXPECT_EQ(as_string(http_request(url, &options)), "proxied");
  ASSERT_EQ(proxy.requests().size(), 1u);
  // Through the proxy an http URL goes out as the absolute URL in the request line, with Host
  // still naming the origin.
  EXPECT_TRUE(proxy.requests()[0].starts_with("GET " + url + " HTTP/1.1\r\n" + host_line(origin)))
      << proxy.requests()[0];
  EXPECT_TRUE(origin.requests().empty());
}

// Through a proxy the request asks caches on the way for the origin's reply, with each
// no-cache line that the caller's text does not hold in any letter case; never directly.
TEST_F(HttpRequest, ThroughAProxyCachesAreAskedForTheOriginsReply) {
  Server origin(answer(response("200 OK", "", "origin")));
  Server proxy(answer(response("200 OK", "", "proxied")));
  const std::string url = origin.url("/a?b=1");
  const std::string no_cache = "Pragma: no-cache\r\nCache-Control: no-cache\r\n";
  struct Case {
    std::string headers;
    std::string added;  // the lines after the completed text on the wire
  };
  const std::vector<Case> cases = {
      {"", no_cache},
      {"X-Pragma: 1", no_cache},
      {"pragma: x", "Cache-Control: no-cache\r\n"},
      {"X: 1\r\nCACHE-CONTROL: max-age=0", "Pragma: no-cache\r\n"},
      {"Cache-Control: no-store\r\nPragma: no-cache", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    HttpRequestOptions options;
    options.headers = c.headers;
    options.proxy = "127.0.0.1:" + std::to_string(proxy.port());
    EXPECT_EQ(as_string(http_request(url, &options)), "proxied");
    // The caller's text comes first and the default lines follow; the no-cache lines are not part
    // of the handed-back text.
    const std::string completed = replaced(
        c.headers.empty() ? default_lines : c.headers + "\r\n" + default_lines, "{URL}", url);
    EXPECT_EQ(options.headers, completed) << "the lines are not handed back";
    const std::vector<std::string> requests = proxy.requests();
    ASSERT_FALSE(requests.empty()) << "the request went past the proxy";
    const std::string request = requests.back();
    // Finds where the completed text starts on the wire; from there on must come that text, the
    // added no-cache lines and the closing blank line.
    const std::size_t lines = request.find(c.headers.empty() ? "Accept: " : c.headers);
    ASSERT_NE(lines, std::string::npos) << request;
    EXPECT_EQ(request.substr(lines), completed + "\r\n" + c.added + "\r\n") << request;
  }
  EXPECT_EQ(proxy.requests().size(), cases.size());

  // Directly, the request is as before.
  EXPECT_EQ(as_string(http_request(url)), "origin");
  ASSERT_EQ(origin.requests().size(), 1u);
  // Without a proxy no no-cache line is added.
  EXPECT_EQ(origin.requests()[0].find("no-cache"), std::string::npos) << origin.requests()[0];
}

// The environment's proxy variables never decide where a request goes: a given proxy serves
// every host, those that no_proxy lists included, and without one the request goes straight to
// the server whatever proxy the environment names.
TEST_F(HttpRequest, ProxyVariablesNeverRedirectARequest) {
  Server origin(answer(response("200 OK", "", "origin")));
  Server given(answer(response("200 OK", "", "given proxy")));
  Server environments(answer(response("200 OK", "", "environment's proxy")));
  const std::string env_proxy = "http://127.0.0.1:" + std::to_string(environments.port());
  // Every case sets the proxy variables to the environment's server, then appends its own no_proxy
  // settings.
  const auto with = [&env_proxy](ScopedEnv::Vars vars) {
    ScopedEnv::Vars all = http_test::proxy_variables(env_proxy);
    all.insert(all.end(), vars.begin(), vars.end());
    return all;
  };
  struct Case {
    const char* name;
    ScopedEnv::Vars env;
    bool proxy_given;
    std::string reached;
  };
  // The first case unsets no_proxy, so an environment proxy would cover the loopback host if it
  // were read; the others keep the fixture's exemption or list every host, yet the given proxy
  // still serves.
  const std::vector<Case> cases = {
      {"no proxy given, no bypass", with({{"no_proxy", std::nullopt}, {"NO_PROXY", std::nullopt}}),
       false, "origin"},
      {"proxy given, the host bypassed", with({}), true, "given proxy"},
      {"proxy given, every host bypassed", with({{"no_proxy", "*"}, {"NO_PROXY", "*"}}), true,
       "given proxy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedEnv env(c.env);
    HttpRequestOptions options;
    if (c.proxy_given) options.proxy = "127.0.0.1:" + std::to_string(given.port());
    EXPECT_EQ(as_string(http_request(origin.url("/x"), &options)), c.reached);
  }
  // One direct request and two through the given proxy, none to the environment's.
  EXPECT_EQ(origin.requests().size(), 1u);
  EXPECT_EQ(given.requests().size(), 2u);
  EXPECT_TRUE(environments.requests().empty());
}

TEST_F(HttpRequest, AnHttpOnlyProxyIsLeftForAnHttpsRedirect) {
  Server tls_origin(answer(""));
  Server proxy(answer(
      response("302 Found",
               "Location: https://127.0.0.1:" + std::to_string(tls_origin.port()) + "/s\r\n", "")));
  HttpRequestOptions options;
  options.proxy = "127.0.0.1:" + std::to_string(proxy.port());
  // Port 1 is never reached: the proxy answers the http request itself with a redirect to https.
  EXPECT_TRUE(http_request("http://127.0.0.1:1/start", &options).empty());
  // Only the first hop goes to the proxy; the https hop does not.
  ASSERT_EQ(proxy.requests().size(), 1u);
  ASSERT_TRUE(tls_origin.wait_for_requests(1));
  EXPECT_EQ(tls_origin.requests()[0][0], '\x16') << "a TLS handshake, made directly";
}

TEST_F(HttpRequest, RedirectsAreFollowedUnlessSwitchedOff) {
  Server other(answer(response("200 OK", "", "elsewhere")));
  Server server([&other](const std::string& request) {
    if (request.starts_with("GET /here ")) {
      return Reply{response("302 Found", "Location: /there?q=1\r\n", "moved")};
    }
    if (request.starts_with("GET /away ")) {
      return Reply{response("301 Moved", "Location: " + other.url("/x") + "\r\n", "moved")};
    }
    return Reply{response("200 OK", "X-Final: 1\r\n", "final")};
  });

  HttpRequestOptions followed;
  // A relative Location is resolved against the current URL, and its query is kept.
  EXPECT_EQ(as_string(http_request(server.url("/here"), &followed)), "final");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_TRUE(server.requests()[1].starts_with("GET /there?q=1 HTTP/1.1\r\n"));
  // Every hop carries the completed text, with the Referer of the caller's URL.
  EXPECT_NE(server.requests()[1].find("Referer: " + server.url("/here") + "\r\n"),
            std::string::npos);
  EXPECT_NE(followed.returned_headers.find("X-Final: 1"), std::string::npos);

  // A 301 to another server is followed too.
  EXPECT_EQ(as_string(http_request(server.url("/away"))), "elsewhere");
  ASSERT_EQ(other.requests().size(), 1u);

  HttpRequestOptions kept;
  kept.no_redirect = true;
  // With no_redirect set, the 302's own body and head are the result.
  EXPECT_EQ(as_string(http_request(server.url("/here"), &kept)), "moved");
  EXPECT_TRUE(kept.returned_headers.starts_with("HTTP/1.1 302 Found\r\nLocation: /there?q=1"));
}

TEST_F(HttpRequest, APostTurnsIntoAGetAfter302AndStaysAPostAfter307) {
  Server server([](const std::string& request) {
    if (request.find(" /302 ") != std::string::npos) {
      return Reply{response("302 Found", "Location: /done\r\n", "")};
    }
    if (request.find(" /307 ") != std::string::npos) {
      return Reply{response("307 Temporary Redirect", "Location: /done\r\n", "")};
    }
    return Reply{response("200 OK", "", "done")};
  });
  // Each path makes two requests, so indexes 1 and 3 are the follow-ups.
  for (const std::string path : {"/302", "/307"}) {
    HttpRequestOptions options;
    options.method = http_post;
    options.post_text = "a=1";
    EXPECT_EQ(as_string(http_request(server.url(path), &options)), "done");
  }
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  // After 302 the POST turns into a bodyless GET; after 307 the method and body are sent again.
  EXPECT_TRUE(requests[1].starts_with("GET /done ")) << requests[1];
  EXPECT_EQ(http_test::body_of(requests[1]), "");
  EXPECT_TRUE(requests[3].starts_with("POST /done ")) << requests[3];
  EXPECT_EQ(http_test::body_of(requests[3]), "a=1");
}

TEST_F(HttpRequest, AnHttpToHttpsRedirectIsFollowed) {
  Server tls(answer(""));
  Server server(answer(response(
      "302 Found", "Location: https://127.0.0.1:" + std::to_string(tls.port()) + "/s\r\n", "")));
  HttpRequestOptions options;
  // The tls server sends no TLS reply, so the https hop fails and the result is empty.
  EXPECT_TRUE(http_request(server.url("/"), &options).empty());
  ASSERT_TRUE(tls.wait_for_requests(1));
  EXPECT_EQ(tls.requests()[0][0], '\x16');
  // The last hop failed: nothing came back from it.
  EXPECT_EQ(options.returned_headers, std::string(5000, ' '));
}

TEST_F(HttpRequest, RedirectLoopsEndAfterABoundedNumberOfHops) {
  Server server(answer(response("302 Found", "Location: /again\r\n", "loop")));
  HttpRequestOptions options;
  EXPECT_EQ(as_string(http_request(server.url("/again"), &options)), "loop");
  // The first request plus twenty followed hops makes 21; the last 302's body and head are then
  // returned rather than nothing.
  EXPECT_EQ(server.requests().size(), 21u);
  EXPECT_TRUE(options.returned_headers.starts_with("HTTP/1.1 302 Found\r\n"));
}

// A host name is the same in any letter case: a redirect to the same host written in capitals
// keeps them, one to another origin drops them.
TEST_F(HttpRequest, GivenCookiesStayWithTheServerTheyWereGivenFor) {
  Server other(answer(response("200 OK", "", "other")));
  // The handler reads its own port through an atomic, since the port is known only once the server
  // exists.
  std::atomic<int> own_port{0};
  Server server([&other, &own_port](const std::string& request) {
    if (request.starts_with("GET /same ")) {
      return Reply{response("302 Found", "Location: /next\r\n", "")};
    }
    if (request.starts_with("GET /upper ")) {
      // The same host as localhost, written in capitals, on the same port.
      const std::string location = "http://LOCALHOST:" + std::to_string(own_port) + "/next";
      return Reply{response("302 Found", "Location: " + location + "\r\n", "")};
    }
    if (request.starts_with("GET /cross ")) {
      return Reply{response("302 Found", "Location: " + other.url("/o") + "\r\n", "")};
    }
    return Reply{response("200 OK", "", "here")};
  });
  own_port = server.port();
  struct Case {
    const char* path;
    bool kept;
  };
  for (const Case& c : {Case{"/same", true}, Case{"/upper", true}, Case{"/cross", false}}) {
    SCOPED_TRACE(c.path);
    const std::size_t here = server.requests().size();
    const std::size_t there = other.requests().size();
    HttpRequestOptions options;
    options.cookies = "sid=secret";
    options.headers = "Authorization: Basic eDp5";
    // The URL uses localhost so that the capitalised redirect names the same host.
    const std::string url = "http://localhost:" + std::to_string(server.port()) + c.path;
    EXPECT_EQ(as_string(http_request(url, &options)), c.kept ? "here" : "other");
    const std::vector<std::string> requests = server.requests();
    // A kept hop makes two requests here; a cross-origin one makes one here and one at other.
    ASSERT_EQ(requests.size(), here + (c.kept ? 2 : 1));
    ASSERT_EQ(other.requests().size(), there + (c.kept ? 0 : 1));
    const std::string hop = c.kept ? requests.back() : other.requests().back();
    // The given cookies and the caller's Authorization line are on the follow-up only when the
    // origin stays the same.
    EXPECT_EQ(hop.find("\r\nCookie: sid=secret\r\n") != std::string::npos, c.kept) << hop;
    EXPECT_EQ(hop.find("\r\nAuthorization: Basic eDp5\r\n") != std::string::npos, c.kept) << hop;
  }
}

TEST_F(HttpRequest, GathersTheReplysCookiesInAnyLetterCase) {
  Server server(answer(response("200 OK", "SET-COOKIE: a=1; Path=/\r\nset-cookie: b=2\r\n", "")));
  HttpRequestOptions options;
  http_request(server.url("/"), &options);
  // Set-Cookie lines are found in any case, attributes after the first ';' are dropped, and the
  // entries are joined with '; '.
  EXPECT_EQ(options.returned_cookies, "a=1; b=2");
  // The handed-back head shows both header names written as Set-Cookie.
  EXPECT_EQ(options.returned_headers,
            "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nSet-Cookie: b=2\r\n"
            "Content-Length: 0\r\n\r\n");
}

TEST_F(HttpRequest, TheSharedCookieStoreCarriesCookiesAcrossCalls) {
  Server server([](const std::string& request) {
    if (request.starts_with("GET /set ")) {
      return Reply{response("200 OK", "Set-Cookie: s=1; Path=/\r\nSet-Cookie: t=2\r\n", "")};
    }
    if (request.starts_with("GET /drop ")) {
      return Reply{response("200 OK", "Set-Cookie: s=; Max-Age=0; Path=/\r\n", "")};
    }
    return Reply{response("200 OK", "", "")};
  });
  http_request(server.url("/set"));
  http_request(server.url("/echo"));
  HttpRequestOptions own;
  // An empty given string still counts as given: it keeps the store's cookies from being sent.
  own.cookies = "";
  http_request(server.url("/echo"), &own);
  // Max-Age=0 removes s from the store, leaving only t for the last call.
  http_request(server.url("/drop"));
  http_request(server.url("/echo"));

  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 5u);
  // The order of cookies within the line is the cookie engine's.
  EXPECT_TRUE(requests[1].find("\r\nCookie: s=1; t=2\r\n") != std::string::npos ||
              requests[1].find("\r\nCookie: t=2; s=1\r\n") != std::string::npos)
      << requests[1];
  EXPECT_EQ(requests[2].find("Cookie"), std::string::npos) << "given cookies replace the store";
  EXPECT_NE(requests[4].find("\r\nCookie: t=2\r\n"), std::string::npos) << requests[4];
}

TEST_F(HttpRequest, CookiesSetOnTheWayAreSentOnTheNextHopAndKept) {
  Server server([](const std::string& request) {
    if (request.starts_with("GET /login ")) {
      return Reply{response("302 Found", "Set-Cookie: s=1; Path=/\r\nLocation: /home\r\n", "")};
    }
    return Reply{response("200 OK", "", "home")};
  });
  // The cookie set on the redirect enters the store and is sent on the redirected hop and on a
  // later, separate call.
  EXPECT_EQ(as_string(http_request(server.url("/login"))), "home");
  http_request(server.url("/later"));
  const std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[1].find("\r\nCookie: s=1\r\n"), std::string::npos) << requests[1];
  EXPECT_NE(requests[2].find("\r\nCookie: s=1\r\n"), std::string::npos) << requests[2];
}

TEST_F(HttpRequest, GivenCookiesAreMergedAndLeaveTheStoreAlone) {
  Server server([](const std::string& request) {
    if (request.starts_with("GET /set ")) {
      return Reply{response("200 OK", "Set-Cookie: b=3; Path=/\r\nSet-Cookie: a=deleted\r\n", "")};
    }
    return Reply{response("200 OK", "", "")};
  });
  HttpRequestOptions options;
  options.cookies = "a=1; c=2";
  http_request(server.url("/set"), &options);
  // The returned cookies are merged into the given string: b=3 leads, a is removed by its deleted
  // value, c is kept; the store gets nothing, so the later call sends no Cookie.
  EXPECT_EQ(*options.cookies, "b=3; c=2");
  EXPECT_EQ(options.returned_cookies, "b=3; c=2");
  http_request(server.url("/echo"));
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_NE(server.requests()[0].find("\r\nCookie: a=1; c=2\r\n"), std::string::npos);
  EXPECT_EQ(server.requests()[1].find("Cookie"), std::string::npos);
}

TEST_F(HttpRequest, ConcurrentCallsKeepEachOthersCookies) {
  Server server([](const std::string& request) {
    const std::size_t at = request.find("/set/");
    if (at == std::string::npos) return Reply{response("200 OK", "", "")};
    // The cookie name is the path segment after /set/ up to the following space, e.g. c3 for GET
    // /set/c3 HTTP/1.1.
    const std::string name = request.substr(at + 5, request.find(' ', at) - at - 5);
    return Reply{response("200 OK", "Set-Cookie: " + name + "=1; Path=/\r\n", "")};
  });
  constexpr int callers = 8;
  std::vector<std::thread> threads;
  for (int i = 0; i < callers; ++i) {
    // Each thread sets a distinct cookie; the final call must carry all eight, so no call's store
    // update lost another's.
    threads.emplace_back([&server, i] { http_request(server.url("/set/c" + std::to_string(i))); });
  }
  for (std::thread& t : threads) t.join();
  http_request(server.url("/echo"));
  ASSERT_EQ(server.requests().size(), callers + 1u);
  const std::string last = server.requests().back();
  for (int i = 0; i < callers; ++i) {
    EXPECT_NE(last.find("c" + std::to_string(i) + "=1"), std::string::npos) << last;
  }
}

TEST_F(HttpRequest, AnErrorPagesBodyIsReturned) {
  Server server(answer(response("404 Not Found", "", "<h1>no such file</h1>")));
  HttpRequestOptions options;
  EXPECT_EQ(as_string(http_request(server.url("/missing"), &options)), "<h1>no such file</h1>");
  EXPECT_TRUE(options.returned_headers.starts_with("HTTP/1.1 404 Not Found\r\n"));
}

TEST_F(HttpRequest, TheHeadersAreThoseOfTheReplyNotOfAnInterimOne) {
  Server server(answer("HTTP/1.1 100 Continue\r\nX-Early: 1\r\n\r\n" +
                       response("200 OK", "X-Late: 1\r\n", "body")));
  HttpRequestOptions options;
  EXPECT_EQ(as_string(http_request(server.url("/"), &options)), "body");
  // The interim 100 reply's head is dropped; only the final head is handed back.
  EXPECT_EQ(options.returned_headers, "HTTP/1.1 200 OK\r\nX-Late: 1\r\nContent-Length: 4\r\n\r\n");
}

TEST_F(HttpRequest, AHeaderBlockMustFitInFiveThousandBytesWithItsZero) {
  // The block: status line, the cookie line, the filler line, Content-Length, blank line.
  const std::string status = "HTTP/1.1 200 OK\r\n";
  const std::string cookie = "Set-Cookie: k=v\r\n";
  const std::string tail = "Content-Length: 2\r\n\r\n";
  for (const std::size_t block_size : {std::size_t{4999}, std::size_t{5000}}) {
    SCOPED_TRACE(block_size);
    const std::size_t filler = block_size - status.size() - cookie.size() - tail.size() - 5;
    const std::string pad = "X-P: " + std::string(filler - 2, 'p') + "\r\n";
    Server server(answer(status + cookie + pad + tail + "ok"));
    HttpRequestOptions options;
    EXPECT_EQ(as_string(http_request(server.url("/"), &options)), "ok");
    // 4999 bytes and a terminating zero fit in 5000, so the head and cookie come back; at 5000
    // they do not, and the headers are 5000 spaces with no cookies, while the body arrives either
    // way.
    if (block_size == 4999) {
      EXPECT_EQ(options.returned_headers, status + cookie + pad + tail);
      EXPECT_EQ(options.returned_cookies, "k=v");
    } else {
      EXPECT_EQ(options.returned_headers, std::string(5000, ' '));
      EXPECT_EQ(options.returned_cookies, "");
    }
  }
}

TEST_F(HttpRequest, AConnectionResetMidBodyKeepsTheBytesBeforeIt) {
  Server server([](const std::string&) {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789", Then::reset};
  });
  HttpRequestOptions options;
  // Ten of the declared hundred bytes arrive before the reset; they are returned, not discarded.
  EXPECT_EQ(as_string(http_request(server.url("/"), &options)), "0123456789");
  EXPECT_EQ(options.returned_headers, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
}

// A reply that declares far more than it sends: what came is the body, and only that much
// memory is held for long.
TEST_F(HttpRequest, AReplyThatDeclaresFarMoreThanItSendsGivesWhatCame) {
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 500000000\r\n\r\n";
  Server server([&head](const std::string&) { return Reply{head + "hello", Then::close}; });
  HttpRequestOptions options;
  const Bytes body = http_request(server.url("/"), &options);
  EXPECT_EQ(as_string(body), "hello");
  // A capacity of at most 64 KiB shows the declared 500000000 bytes were not reserved up front.
  EXPECT_LE(body.capacity(), std::size_t{64} << 10);
  EXPECT_EQ(options.returned_headers, head);
}

// Letters a to z repeating, so each byte's expected value follows from its index: byte i is 'a' +
// i % 26, e.g. byte 27 is 'b'.
std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// Under an address-space limit set here, in a child process: the declared length cannot be
// had at once, and a body larger than the memory left ends the transfer. Either way the child
// carries on with the bytes that came, as after a read that failed part-way.
TEST_F(HttpRequest, UnderAMemoryLimitAFetchKeepsWhatCameAndTheProcessGoesOn) {
  if (!http_test::address_space_limits_work()) GTEST_SKIP() << "sanitizers reserve the space";
  // The headroom given to the child is smaller than the 96 MiB body, so the whole body cannot be
  // held.
  constexpr std::size_t headroom = std::size_t{64} << 20;
  const std::string lying = "HTTP/1.1 200 OK\r\nContent-Length: 500000000\r\n\r\nhello";
  const std::string big = response("200 OK", "", pattern(std::size_t{96} << 20));
  Server server([&](const std::string& request) {
    return Reply{request.starts_with("GET /big ") ? big : lying, Then::close};
  });
  const std::string lying_url = server.url("/lying");
  const std::string big_url = server.url("/big");

  // The lambda runs in the child; its return value becomes the exit status checked below.
  const int status = http_test::run_with_address_space_headroom(headroom, [&] {
    // The limit holds: room for the declared length cannot be had.
    void* room =
        ::mmap(nullptr, 500'000'000, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room != MAP_FAILED) return 10;
    if (as_string(http_request(lying_url)) != "hello") return 11;
    const Bytes body = http_request(big_url);
    // Some bytes but fewer than the whole body: the transfer ended when memory ran out.
    if (body.empty() || body.size() >= (std::size_t{96} << 20)) return 12;
    // A step of 4093 samples bytes across the body; each must match pattern's letter at its
    // offset.
    for (std::size_t i = 0; i < body.size(); i += 4093) {
      if (body[i] != 'a' + i % 26) return 13;
    }
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "10: no limit in force; 11, 12, 13: not the bytes that came; 121: an exception";
}

// What a failed send leaves: completed headers and body handed back, 5000 spaces, no cookies.
void expect_send_failure(const std::string& url) {
  HttpRequestOptions options;
  options.method = http_post;
  options.post_text = "a=1";
  options.cookies = "x=1";
  options.returned_cookies = "old";
  options.returned_headers = "old";
  EXPECT_TRUE(http_request(url, &options).empty());
  // The completed text, with the given cookies appended as a Cookie line, is handed back even
  // though nothing was sent.
  EXPECT_EQ(options.headers, replaced(default_lines, "{URL}", url) + "\r\nCookie: x=1");
  // post_bytes is filled from post_text before the send.
  EXPECT_EQ(as_string(options.post_bytes), "a=1");
  EXPECT_EQ(options.returned_headers, std::string(5000, ' '));
  // returned_cookies holds the given cookies, with nothing returned to merge in.
  EXPECT_EQ(options.returned_cookies, "x=1");
  EXPECT_EQ(*options.cookies, "x=1");
}

TEST_F(HttpRequest, ARefusedConnectionIsAFailedSend) {
  expect_send_failure("http://127.0.0.1:" + std::to_string(http_test::closed_port()) + "/f");
}

TEST_F(HttpRequest, AHostThatIsNoHostNameIsAFailedSend) {
  // The host ends at the first "/": "127.0.0.1?x=1" would reach 127.0.0.1 if it were joined
  // into a URL string.
  expect_send_failure("http://127.0.0.1?x=1");
}

TEST_F(HttpRequest, APortBeyondSixteenBitsIsAFailedSendNotAnotherPort) {
  Server server(answer(response("200 OK", "", "wrong port")));
  // Adding 65536 would give the server's own port if the number were cut to 16 bits; the request
  // must fail instead, and the server sees nothing.
  expect_send_failure("http://127.0.0.1:" + std::to_string(server.port() + 65536) + "/f");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpRequest, AFailureToOpenWritesNothingBack) {
  // Forces the open step to fail before any request is made.
  set_http_open_failure_for_testing(true);
  HttpRequestOptions options;
  options.method = http_post;
  options.post_text = "a=1";
  options.cookies = "x=1";
  options.headers = "X: 1";
  options.returned_cookies = "rc";
  options.returned_headers = "rh";
  EXPECT_TRUE(http_request("http://127.0.0.1:1/", &options).empty());
  // Unlike a failed send, nothing is written back: the headers stay as given, post_bytes stays
  // empty and the returned fields keep their old values.
  EXPECT_EQ(options.headers, "X: 1");
  EXPECT_TRUE(options.post_bytes.empty());
  EXPECT_EQ(*options.cookies, "x=1");
  EXPECT_EQ(options.returned_cookies, "rc");
  EXPECT_EQ(options.returned_headers, "rh");
}

TEST_F(HttpRequest, AServerThatNeverAnswersIsGivenUp) {
  // Short test time-outs, so a server that accepts but never replies is given up well within 10
  // seconds.
  set_http_timeouts_for_testing(2000, 1);
  Server server([](const std::string&) { return Reply{"", Then::stall}; });
  HttpRequestOptions options;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(http_request(server.url("/"), &options).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(options.returned_headers, std::string(5000, ' '));
}

// A time limit ends the whole request, a server that trickles within the low-speed limit
// included, and the request counts as failed even where part of the reply came; a reply within
// the limit is unaffected, across a redirect too.
TEST_F(HttpRequest, ATimeLimitEndsTheWholeRequestAsFailed) {
  set_http_timeouts_for_testing(0, 120);  // only the time limit can end the stalled transfers
  Server silent([](const std::string&) { return Reply{"", Then::stall}; });
  Server partial([](const std::string&) {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart", Then::stall};
  });
  // Both a silent server and one that sends part of the body and stalls must give an empty result
  // once the 300 ms limit passes.
  for (const Server* server : {&silent, &partial}) {
    HttpRequestOptions options;
    options.time_limit_ms = 300;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(http_request(server->url("/"), &options).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
  Server quick([&](const std::string& request) {
    // rfind at position 0 tests whether the request head starts with GET /moved.
    if (head_of(request).rfind("GET /moved", 0) == 0) {
      return Reply{http_test::response("302 Found", "Location: /here\r\n", "")};
    }
    return Reply{http_test::response("200 OK", "", "small")};
  });
  HttpRequestOptions options;
  // 3000 ms is enough for both hops of the redirect, so the body arrives.
  options.time_limit_ms = 3000;
  EXPECT_EQ(as_string(http_request(quick.url("/moved"), &options)), "small");
}

TEST_F(HttpRequest, TheStopFlagAbortsATransfer) {
  set_http_timeouts_for_testing(0, 120);  // only the stop flag can end the stalled transfer soon
  std::promise<void> stalled;
  // The third Reply member is called by the server; the test waits on it so the flag is raised
  // only once the transfer is under way.
  Server server([&stalled](const std::string&) {
    return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart", Then::stall,
                 [&stalled] { stalled.set_value(); }};
  });
  auto call = std::async(std::launch::async,
                         [&server] { return as_string(http_request(server.url("/"))); });
  stalled.get_future().wait();
  // The flag is process-wide; TearDown lowers it again.
  runtime_stop_flag() = true;
  ASSERT_EQ(call.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const std::string body = call.get();
  // Either the partial bytes or nothing is accepted as the result of a stopped transfer.
  EXPECT_TRUE(body == "part" || body.empty()) << body;
}

}  // namespace
