/*
 * Runs a scripted HTTP server on a kernel-chosen loopback port, plus helpers for forking under a
 * memory limit, scoping environment variables and finding a refused port. The constructor binds
 * the port and starts accept_loop, which starts one serve thread per connection. serve reads each
 * request with read_request, records it under mutex_ and wakes wait_for_requests, then sends the
 * handler's Reply and acts on its Then. Every loop waits at most poll_ms before rechecking
 * stopping_, so the destructor's joins return soon after it is set.
 */
#include "http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace http_test {
namespace {

// Longest single wait in any loop, which bounds how late a thread notices stopping_.
constexpr int poll_ms = 20;
constexpr auto request_deadline = std::chrono::seconds(30);
// accept_loop stops accepting at this many connections, which caps the thread count.
constexpr std::size_t max_connections = 200;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Content-Length of a request head, 0 when there is none.
std::size_t content_length(std::string_view head) {
  // Lowercased so the header name matches in any case; the leading CR LF means only the start of a
  // header line can match.
  const std::string low = lower(head);
  const std::size_t at = low.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  // 17 is the length of the searched text. strtoull skips spaces after the colon and gives 0 when
  // no digits follow.
  return std::strtoull(low.c_str() + at + 17, nullptr, 10);
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE that would end
    // the test process.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

int listen_on_loopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname then reads it back into `port`.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

std::string response(std::string_view status, std::string_view headers, std::string_view body) {
  std::string out = "HTTP/1.1 ";
  out.append(status).append("\r\n").append(headers);
  out.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n");
  out.append(body);
  return out;
}

std::string head_of(const std::string& request) {
  const std::size_t end = request.find("\r\n\r\n");
  // With no blank line yet, the whole text counts as head.
  return end == std::string::npos ? request : request.substr(0, end + 4);
}

std::string body_of(const std::string& request) {
  const std::size_t end = request.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

Server::Server(Handler handler) : handler_(std::move(handler)) {
  listener_ = listen_on_loopback(port_);
  // If binding failed, no thread starts and port_ stays 0.
  if (listener_ >= 0) acceptor_ = std::thread([this] { accept_loop(); });
}

Server::~Server() {
  // The acceptor is joined before connections_ is walked, so the vector no longer grows while it
  // is joined.
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& t : connections_) t.join();
  if (listener_ >= 0) ::close(listener_);
}

std::string Server::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> Server::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool Server::wait_for_requests(std::size_t count) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::seconds(30),
                           [&] { return requests_.size() >= count; });
}

void Server::accept_loop() {
  while (!stopping_ && connections_.size() < max_connections) {
    pollfd p{listener_, POLLIN, 0};
    // A timeout or poll error only loops back to recheck stopping_.
    if (::poll(&p, 1, poll_ms) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

// Reads one request: its head and as many body bytes as its Content-Length says. A TLS
// handshake is recorded as it comes: nobody here can answer it.
bool Server::read_request(int fd, std::string& request) {
  const auto deadline = std::chrono::steady_clock::now() + request_deadline;
  request.clear();
  char buffer[65536];
  while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
    if (!request.empty() && request[0] == '\x16') return true;
    const std::size_t end = request.find("\r\n\r\n");
    if (end != std::string::npos &&
        request.size() >= end + 4 + content_length(std::string_view(request).substr(0, end + 2))) {
      return true;
    }
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, poll_ms) <= 0) continue;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    // 0 means the client closed; below 0 is an error. Either way the connection ends.
    if (got <= 0) return false;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  return false;
}

bool Server::trickle(int fd, std::string_view bytes) {
  for (const char byte : bytes) {
    // Each byte, the first included, waits a full interval, slept in poll_ms steps so stopping_ is
    // seen.
    const auto next = std::chrono::steady_clock::now() + trickle_interval;
    while (std::chrono::steady_clock::now() < next) {
      if (stopping_) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
    if (!send_all(fd, std::string_view(&byte, 1))) return false;
  }
  return true;
}

void Server::serve(int fd) {
  std::string request;
  while (read_request(fd, request)) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    arrived_.notify_all();
    // A TLS handshake is recorded but never passed to the handler; the connection just closes.
    if (request[0] == '\x16') break;
    const Reply reply = handler_(request);
    if (!send_all(fd, reply.bytes) || !trickle(fd, reply.trickled)) break;
    // Runs only when every byte, trickled ones included, was sent.
    if (reply.after_sending) reply.after_sending();
    if (reply.then == Then::keep_open) continue;
    if (reply.then == Then::reset) {
      // Linger on with a zero timeout makes the close below send RST instead of FIN.
      linger hard{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    if (reply.then == Then::stall) {
      char sink[4096];
      // Reads and discards input until the client closes, an error occurs, or the server stops.
      while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, poll_ms) > 0 && ::recv(fd, sink, sizeof sink, 0) <= 0) break;
      }
    }
    // close, reset and stall all end here and reach the close below.
    break;
  }
  ::close(fd);
}

bool address_space_limits_work() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

int run_with_address_space_headroom(std::size_t headroom, const std::function<int()>& child) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // 120 means the limit was never applied, as opposed to a code from `child`.
    int code = 120;
    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const auto page = static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
    rlimit limit{};
    // The first field of statm is the process size in pages; e.g. 1000 pages of 4096 bytes plus 1
    // MiB of headroom gives a 5144576-byte limit.
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * page + headroom;
    if (pages > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0) {
      try {
        code = child();
      } catch (...) {
        code = 121;  // the test framework must not catch it and run on in the child
      }
    }
    ::_exit(code);  // no destructors: they belong to the parent's threads
  }
  int status = 0;
  // Retried only on EINTR; any other failure returns -1.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

ScopedEnv::ScopedEnv(const Vars& vars) {
  for (const auto& [name, value] : vars) {
    const char* was = std::getenv(name.c_str());
    // Saved before the change, with an absent variable recorded as nullopt, so the destructor can
    // remove it again.
    saved_.emplace_back(name, was != nullptr ? std::optional<std::string>(was) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

ScopedEnv::~ScopedEnv() {
  // Backwards, so that a name given twice ends as it was before the first.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
}

ScopedEnv::Vars proxy_variables(const std::string& proxy) {
  ScopedEnv::Vars vars;
  for (const char* name :
       {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    vars.emplace_back(name, proxy);
  }
  return vars;
}

int closed_port() {
  int port = 0;
  const int fd = listen_on_loopback(port);
  // Once the socket is closed nothing listens on the port, so connections to it are refused until
  // something else binds it.
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace http_test
