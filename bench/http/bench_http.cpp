// The two halves of bench/http/compare.sh.
//
//   bench_http serve MEGABYTES SECONDS   serves a body of that size to every GET on 127.0.0.1
//                                        (none for /empty); prints its port, stops after SECONDS
//   bench_http fetch URL RUNS            fetches /empty of the same server once, then URL with
//                                        http_request RUNS times; prints each time in seconds,
//                                        then the body size and the peak RSS
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "net/http_request.h"

namespace {

bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Reads request heads and answers each with the whole body, until the client leaves.
void serve_connection(int fd, std::size_t body_size) {
  static const std::vector<char> block = [] {
    std::vector<char> b(1 << 20);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>('a' + i % 26);
    return b;
  }();
  std::string pending;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = pending.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    // "/empty" answers with no body: the baseline of a fetch's memory.
    const std::size_t size = pending.starts_with("GET /empty ") ? 0 : body_size;
    pending.erase(0, end + 4);
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        "Content-Length: " +
        std::to_string(size) + "\r\n\r\n";
    bool sent = send_all(fd, head.data(), head.size());
    for (std::size_t left = size; sent && left > 0;) {
      const std::size_t n = std::min(left, block.size());
      sent = send_all(fd, block.data(), n);
      left -= n;
    }
    if (!sent) break;
  }
  ::close(fd);
}

int serve(std::size_t megabytes, int seconds) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::perror("bench_http serve");
    return 1;
  }
  std::printf("%d\n", ntohs(address.sin_port));
  std::fflush(stdout);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::vector<std::thread> connections;
  while (std::chrono::steady_clock::now() < deadline && connections.size() < 1000) {
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) connections.emplace_back(serve_connection, fd, megabytes << 20);
  }
  ::close(listener);
  for (std::thread& t : connections) t.detach();
  return 0;
}

int fetch(const std::string& url, int runs) {
  // The once-per-process set-up (libcurl's and OpenSSL's global init) is not part of a
  // transfer, and curl's time_total leaves its own out too: one empty fetch first.
  const std::size_t path = url.find('/', url.find("//") + 2);
  http_request(url.substr(0, path) + "/empty");
  std::size_t size = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const Bytes body = http_request(url);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    size = body.size();
    std::printf("%.6f\n", took.count());
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("size %zu peak_rss_kb %ld\n", size, usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "serve" && argc == 4)
    return serve(std::strtoul(argv[2], nullptr, 10), std::atoi(argv[3]));
  if (mode == "fetch" && argc == 4) return fetch(argv[2], std::atoi(argv[3]));
  std::fprintf(stderr, "usage: bench_http serve MEGABYTES SECONDS | fetch URL RUNS\n");
  return 2;
}
