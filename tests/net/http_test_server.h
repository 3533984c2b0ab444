// A scripted HTTP server on 127.0.0.1 for the request tests: it records every request's exact
// bytes and answers as the test says, down to resets and silence. Each connection has its
// own thread; everything stops when the server goes out of scope.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace http_test {

enum class Then {
  keep_open,  // wait for the next request on the connection
  close,      // close the connection after the reply
  reset,      // abort the connection (RST) after the reply
  stall,      // send the reply, then say nothing until the client leaves or the server stops
};

struct Reply {
  Reply(std::string reply_bytes, Then reply_then = Then::keep_open,
        std::function<void()> after = {})
      : bytes(std::move(reply_bytes)), then(reply_then), after_sending(std::move(after)) {}
  std::string bytes;
  Then then;
  std::function<void()> after_sending;  // runs once the bytes are on their way
  // Sent after `bytes`, one byte every trickle_interval, until all have gone or the client
  // leaves or the server stops.
  std::string trickled;
};

inline constexpr std::chrono::milliseconds trickle_interval{500};

// "HTTP/1.1 <status>", the given header lines (each ending in CR LF), Content-Length, body.
std::string response(std::string_view status, std::string_view headers, std::string_view body);

// The request line and header block of a recorded request, the body cut off.
std::string head_of(const std::string& request);
std::string body_of(const std::string& request);

class Server {
 public:
  using Handler = std::function<Reply(const std::string& request)>;

  explicit Server(Handler handler);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path) const;
  std::vector<std::string> requests() const;
  // Waits (bounded) until at least `count` requests have come in.
  bool wait_for_requests(std::size_t count) const;

 private:
  void accept_loop();
  void serve(int fd);
  bool read_request(int fd, std::string& request);
  bool trickle(int fd, std::string_view bytes);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<std::string> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

// Environment variables set (a value) or removed (none) for the object's lifetime, and put back
// as they were after it, so that a test runs in the environment it names whatever the machine's.
// Not for use while another thread reads the environment.
class ScopedEnv {
 public:
  using Vars = std::vector<std::pair<std::string, std::optional<std::string>>>;
  explicit ScopedEnv(const Vars& vars);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Vars saved_;
};

// Every proxy variable that libcurl reads, each set to `proxy`.
ScopedEnv::Vars proxy_variables(const std::string& proxy);

// A port on 127.0.0.1 that refuses connections: bound for a moment, then released.
int closed_port();

// Whether a process can run under an address-space limit here: AddressSanitizer and
// ThreadSanitizer reserve terabytes of shadow memory up front.
bool address_space_limits_work();

// Runs `child` in a forked process whose address space may grow by at most `headroom` bytes
// beyond what it holds at the fork; its result is the child's exit code. Returns the status
// that waitpid reports. The child runs only the calling thread: it must not touch what the
// other threads of the test own (a Server, for one).
int run_with_address_space_headroom(std::size_t headroom, const std::function<int()>& child);

}  // namespace http_test
