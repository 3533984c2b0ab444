// vornik-store --root DIR [--port N] [--delay-ms N]: serves a store folder over HTTP on
// 127.0.0.1 only: the wrapped catalogue files, the product pictures and pages, and the hit
// counter's page. Every request is logged on one line to standard error. Stops on SIGINT or
// SIGTERM. --delay-ms answers each catalogue file (*.ini, *.dat) late, as a distant store would,
// so that the splash window can be seen.
#include <httplib.h>
#include <pthread.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* host = "127.0.0.1";
constexpr const char* counter_path = "/count/count.asp";

// The file a request path names inside the root, or nothing when the path would leave it: a
// "." or ".." step (also percent-encoded, since the path arrives decoded), a backslash or zero
// byte, or a symbolic link anywhere along the way.
std::optional<fs::path> resolve(const fs::path& root, const std::string& request_path) {
  if (request_path.empty() || request_path.front() != '/') return std::nullopt;
  if (request_path.find('\0') != std::string::npos) return std::nullopt;
  if (request_path.find('\\') != std::string::npos) return std::nullopt;
  std::vector<std::string> steps;
  std::size_t start = 1;
  while (start <= request_path.size()) {
    std::size_t end = request_path.find('/', start);
    if (end == std::string::npos) end = request_path.size();
    std::string step = request_path.substr(start, end - start);
    start = end + 1;
    if (step == "." || step == "..") return std::nullopt;
    if (!step.empty()) steps.push_back(std::move(step));
  }
  fs::path file = root;
  bool exists = true;
  for (const std::string& step : steps) {
    file /= step;
    if (!exists) continue;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (status.type() == fs::file_type::not_found) {
      exists = false;  // nothing further can exist: a plain "not found"
      continue;
    }
    if (error || fs::is_symlink(status)) return std::nullopt;
  }
  if (!exists) return file;
  // A last check on the resolved path, should anything above have been missed.
  std::error_code error;
  const fs::path real = fs::canonical(file, error);
  if (error) return std::nullopt;
  const std::string inside = real.string();
  const std::string base = root.string();
  if (inside != base && inside.compare(0, base.size() + 1, base + "/") != 0) return std::nullopt;
  return real;
}

std::string content_type(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".gif") return "image/gif";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".ini" || ext == ".dat" || ext == ".txt") return "text/plain";
  return "application/octet-stream";
}

// Control bytes in a logged target are escaped so that one request stays one log line.
std::string printable(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_file(const fs::path& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return std::nullopt;
  std::string body;
  char chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) body.append(chunk, got);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) return std::nullopt;
  return body;
}

void reply_text(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  res.set_content(text + "\n", "text/plain");
}

int usage() {
  std::fprintf(stderr,
               "usage: vornik-store --root DIR [--port N] [--delay-ms N]\n"
               "  serves DIR on http://127.0.0.1:N (default 8642; 0 picks a free port);\n"
               "  --delay-ms answers each *.ini and *.dat file N ms late\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root_arg;
  long port = 8642;
  long delay_ms = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--root" && i + 1 < argc) {
      root_arg = argv[++i];
    } else if (arg == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const char* value = argv[++i];
      port = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || port < 0 || port > 65535) return usage();
    } else if (arg == "--delay-ms" && i + 1 < argc) {
      char* end = nullptr;
      const char* value = argv[++i];
      delay_ms = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || delay_ms < 0 || delay_ms > 60000) return usage();
    } else {
      return usage();
    }
  }
  if (root_arg.empty()) return usage();
  std::error_code error;
  const fs::path root = fs::canonical(root_arg, error);
  if (error || !fs::is_directory(root)) {
    std::fprintf(stderr, "vornik-store: %s is not a folder\n", root_arg.c_str());
    return 1;
  }

  // Signals are taken by one thread of ours, so no handler runs inside the server's threads.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  httplib::Server server;
  // The library's default also sets SO_REUSEPORT, which would let a second store share a port
  // that is taken; we want that case to fail.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  std::atomic<long> hits{0};
  server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    if (req.path == counter_path) {
      reply_text(res, 200, std::to_string(++hits));
      return;
    }
    const std::optional<fs::path> file = resolve(root, req.path);
    if (!file) return reply_text(res, 403, "forbidden");
    fs::path target = *file;
    if (fs::is_directory(target)) target /= "index.html";
    std::error_code status_error;
    if (!fs::is_regular_file(fs::symlink_status(target, status_error))) {
      return reply_text(res, 404, "not found");
    }
    std::optional<std::string> body = read_file(target);
    if (!body) return reply_text(res, 500, "cannot read");
    const std::string ext = target.extension().string();
    if (delay_ms > 0 && (ext == ".ini" || ext == ".dat")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    }
    res.status = 200;
    res.set_content(std::move(*body), content_type(target));
  });
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::fprintf(stderr, "%s %s %d %zu\n", printable(req.method).c_str(),
                 printable(req.target).c_str(), res.status, res.body.size());
  });

  int bound = 0;
  if (port == 0) {
    bound = server.bind_to_any_port(host);
    if (bound <= 0) bound = 0;
  } else if (server.bind_to_port(host, static_cast<int>(port))) {
    bound = static_cast<int>(port);
  }
  if (bound == 0) {
    std::fprintf(stderr, "vornik-store: cannot listen on %s:%ld (is the port in use?)\n", host,
                 port);
    return 1;
  }
  std::fprintf(stderr, "vornik-store: serving %s on http://%s:%d\n", root.c_str(), host, bound);

  std::atomic<bool> ended{false};
  std::thread stopper([&] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    // A signal that comes while the server is still starting must not be lost.
    for (int i = 0; i < 5000 && !server.is_running() && !ended; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.stop();
  });
  const bool listened = server.listen_after_bind();
  ended = true;
  if (!listened) {
    // The server ended without a signal: wake the stopper so that it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
  }
  stopper.join();
  std::fprintf(stderr, "vornik-store: stopped\n");
  return listened ? 0 : 1;
}
