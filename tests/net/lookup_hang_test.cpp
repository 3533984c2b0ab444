// Time limits while a name lookup hangs. getaddrinfo is defined here, over libc's, so that
// libcurl's resolver thread calls this one: a name under .hang.test is held until the test lets
// it go (or a few seconds pass, so that a request that waits for it fails instead of hanging);
// every other name goes to libc.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "net/http_request.h"
#include "runtime/http_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto longest_hold = 10s;

struct HeldLookups {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  int entered = 0;
  int returned = 0;
  pid_t thread = 0;  // the one that called last
};

// Never destroyed: a lookup thread may still be on its way out when the process ends.
HeldLookups& held() {
  static auto* lookups = new HeldLookups;
  return *lookups;
}

int hold_lookup() {
  HeldLookups& h = held();
  std::unique_lock lock(h.mutex);
  ++h.entered;
  h.thread = ::gettid();
  h.changed.notify_all();
  h.changed.wait_for(lock, longest_hold, [&h] { return h.released; });
  ++h.returned;
  h.changed.notify_all();
  return EAI_NONAME;
}

}  // namespace

// Defined in the executable, it comes before libc's and before the sanitizers' interceptors
// (which are weak).
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  if (node != nullptr && std::string_view(node).ends_with(".hang.test")) return hold_lookup();
  using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
  if (real == nullptr) return EAI_SYSTEM;
  return real(node, service, hints, result);
}

namespace {

bool thread_alive(pid_t thread) {
  struct stat info {};
  return ::stat(("/proc/self/task/" + std::to_string(thread)).c_str(), &info) == 0;
}

struct LimitCase {
  const char* name;
  std::function<Bytes(const std::string& url)> read;
};

// The whole request gives up at its limit although the lookup is still held; the lookup,
// once let go, leaves no thread behind.
TEST(LookupThatHangs, ARequestWithATimeLimitEndsWithinIt) {
  const LimitCase cases[] = {
      {"http_request",
       [](const std::string& url) {
         HttpRequestOptions options;
         options.time_limit_ms = 1000;
         return http_request(url, &options);
       }},
      {"http_read_file", [](const std::string& url) { return http_read_file(url, 1000); }},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeldLookups& h = held();
    {
      std::lock_guard lock(h.mutex);
      h.released = false;
      h.entered = h.returned = 0;
    }
    const auto start = Clock::now();
    const Bytes body = c.read(std::string("http://") + c.name + ".hang.test:8080/vornik.dat");
    const auto took = Clock::now() - start;
    EXPECT_TRUE(body.empty());
    EXPECT_LT(took, 3s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    pid_t lookup_thread = 0;
    {
      std::unique_lock lock(h.mutex);
      // The lookup really went through the definition above, and is still held.
      EXPECT_EQ(h.entered, 1);
      EXPECT_EQ(h.returned, 0);
      lookup_thread = h.thread;
      h.released = true;
      h.changed.notify_all();
      EXPECT_TRUE(h.changed.wait_for(lock, longest_hold, [&h] { return h.returned == h.entered; }));
    }
    // libcurl let the lookup's thread go; it ends by itself once the lookup returns.
    const auto deadline = Clock::now() + longest_hold;
    while (lookup_thread != 0 && thread_alive(lookup_thread) && Clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(lookup_thread != 0 && thread_alive(lookup_thread));
  }
}

}  // namespace
