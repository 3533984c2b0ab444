#include "runtime/http_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>

#include "http_test_server.h"

using http_test::Reply;
using http_test::response;
using http_test::Server;

namespace {

std::string as_string(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(HttpReadFile, SendsAnHttp10GetThatAsksForNoCachedCopy) {
  Server server([](const std::string&) { return Reply{response("200 OK", "", "counted")}; });
  const std::string url = server.url("/count/count.asp?id=1&sx=1&ys=43");
  EXPECT_EQ(as_string(http_read_file(url)), "counted");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0],
            "GET /count/count.asp?id=1&sx=1&ys=43 HTTP/1.0\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(server.port()) +
                "\r\n"
                "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                "Pragma: no-cache\r\n\r\n");
}

TEST(HttpReadFile, ReturnsAnyStatusesBodyAndNothingOnFailure) {
  Server server([](const std::string& request) {
    if (request.starts_with("GET /moved ")) {
      return Reply{response("302 Found", "Location: /gone\r\n", "")};
    }
    return Reply{response("404 Not Found", "", "no such page")};
  });
  EXPECT_EQ(as_string(http_read_file(server.url("/moved"))), "no such page");
  EXPECT_TRUE(
      http_read_file("http://127.0.0.1:" + std::to_string(http_test::closed_port()) + "/").empty());
  // A reply cut short is a failed read, not a whole file.
  Server cut([](const std::string&) {
    return Reply{"HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nshort", http_test::Then::reset};
  });
  EXPECT_TRUE(http_read_file(cut.url("/")).empty());
}

// The counter goes straight to its server whatever proxy the environment names, also after a
// redirect to a host that no_proxy does not list.
TEST(HttpReadFile, GoesDirectWhateverTheEnvironmentsProxy) {
  Server environments([](const std::string&) { return Reply{response("200 OK", "", "proxied")}; });
  Server other([](const std::string&) { return Reply{response("200 OK", "", "counted")}; });
  Server server([&other](const std::string&) {
    return Reply{response("302 Found", "Location: " + other.url("/c") + "\r\n", "")};
  });
  http_test::ScopedEnv::Vars vars =
      http_test::proxy_variables("http://127.0.0.1:" + std::to_string(environments.port()));
  vars.emplace_back("no_proxy", std::nullopt);
  vars.emplace_back("NO_PROXY", std::nullopt);
  const http_test::ScopedEnv env(vars);
  EXPECT_EQ(as_string(http_read_file(server.url("/count"))), "counted");
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(other.requests().size(), 1u);
  EXPECT_TRUE(environments.requests().empty());
}

// A reply whose body comes a byte every 500 ms, fast enough for the low-speed limit: a read
// with a time limit ends at it and yields nothing, however much had come; a read that is done
// within its limit, or has none, yields the whole body.
TEST(HttpReadFile, ATimeLimitEndsATricklingReplyWithNothing) {
  using namespace std::chrono_literals;
  struct Case {
    const char* name;
    long limit_ms;
    std::string trickled;
    std::string expected;
  };
  const Case cases[] = {
      {"cut at the limit", 1500, std::string(60, 'x'), ""},
      {"done within the limit", 5000, "ab", "ab"},
      {"no limit", 0, "abcd", "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string head =
        "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(c.trickled.size()) + "\r\n\r\n";
    Server server([&c, &head](const std::string&) {
      Reply reply{head, http_test::Then::close};
      reply.trickled = c.trickled;
      return reply;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(as_string(http_read_file(server.url("/count"), c.limit_ms)), c.expected);
    const auto took = std::chrono::steady_clock::now() - start;
    const auto whole = http_test::trickle_interval * c.trickled.size();
    if (c.expected.empty()) {
      EXPECT_GE(took, std::chrono::milliseconds(c.limit_ms) - 100ms);
      EXPECT_LT(took, std::chrono::milliseconds(c.limit_ms) + 2s);
    } else {
      EXPECT_GE(took, whole - 100ms);
    }
  }
}

// A body larger than the memory left ends the read like any broken transfer, in a child
// process under an address-space limit set here; the child goes on.
TEST(HttpReadFile, ABodyBeyondTheMemoryLeftIsAFailedReadNotAnAbort) {
  if (!http_test::address_space_limits_work()) GTEST_SKIP() << "sanitizers reserve the space";
  const std::string big = response("200 OK", "", std::string(std::size_t{96} << 20, 'x'));
  Server server([&big](const std::string&) { return Reply{big, http_test::Then::close}; });
  const std::string url = server.url("/big");
  const int status = http_test::run_with_address_space_headroom(
      std::size_t{64} << 20, [&url] { return http_read_file(url).empty() ? 0 : 10; });
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: the whole body fitted after all; 121: an exception";
}

}  // namespace
