/*
 * Reads the four settings from the environment, each defaulting when unset, and checks them in
 * order: store address, counter host, counter site, unwrap key. The first bad one fills `error`
 * and ends the read with nothing. The settings in force live in one mutex-guarded global that
 * settings() copies out whole and apply_settings replaces whole.
 */
#include "browser/settings.h"

#include <cstdlib>
#include <mutex>

#include "net/payload.h"

namespace {

constexpr const char* default_store_url = "http://127.0.0.1:8642";
constexpr const char* default_counter_site = "1";

std::mutex g_mutex;
Settings g_settings{default_store_url, "127.0.0.1:8642", default_counter_site, default_unwrap_key};

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// "host" or "host:port": a name or IPv4 address, an optional port from 1 to 65535.
bool valid_host_port(const std::string& text) {
  // Only the first colon splits: "a:1:2" leaves the port "1:2", which fails the digit test.
  const std::size_t colon = text.find(':');
  const std::string host = text.substr(0, colon);
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    if (!host_char(c)) return false;
  }
  if (colon == std::string::npos) return true;
  const std::string port = text.substr(colon + 1);
  // At most five digits keeps atoi within int; "99999" passes here but fails the range test.
  if (port.empty() || port.size() > 5) return false;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
  }
  const int value = std::atoi(port.c_str());
  return value >= 1 && value <= 65535;
}

}  // namespace

std::optional<Settings> read_settings(std::string& error) {
  Settings s;
  s.store_url = env("VORNIK_STORE_URL").value_or(default_store_url);
  if (!s.store_url.empty() && s.store_url.back() == '/') s.store_url.pop_back();
  const std::string scheme = "http://";
  if (s.store_url.compare(0, scheme.size(), scheme) != 0 ||
      !valid_host_port(s.store_url.substr(scheme.size()))) {
    error =
        "VORNIK_STORE_URL must be a plain HTTP base address such as http://127.0.0.1:8642 "
        "(\"http://\", a host, an optional port, no path)";
    return std::nullopt;
  }
  // The counter host defaults to the store's host and port.
  const std::string store_host = s.store_url.substr(scheme.size());

  s.counter_host = env("VORNIK_COUNTER_HOST").value_or(store_host);
  if (!valid_host_port(s.counter_host)) {
    error = "VORNIK_COUNTER_HOST must be a host with an optional port, such as example.com:80";
    return std::nullopt;
  }

  s.counter_site = env("VORNIK_COUNTER_SITE").value_or(default_counter_site);
  // site_ok stays false once any character is neither a letter nor a digit.
  bool site_ok = !s.counter_site.empty() && s.counter_site.size() <= 32;
  for (char c : s.counter_site) {
    site_ok =
        site_ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  }
  if (!site_ok) {
    error = "VORNIK_COUNTER_SITE must be 1 to 32 ASCII letters or digits";
    return std::nullopt;
  }

  s.unwrap_key = env("VORNIK_UNWRAP_KEY").value_or(default_unwrap_key);
  if (!valid_unwrap_key(s.unwrap_key)) {
    error = "VORNIK_UNWRAP_KEY must be exactly seven lower-case ASCII letters";
    return std::nullopt;
  }
  return s;
}

Settings settings() {
  std::lock_guard lock(g_mutex);
  return g_settings;
}

void apply_settings(const Settings& s) {
  std::lock_guard lock(g_mutex);
  g_settings = s;
}

std::string hit_counter_url() {
  // One copy, so every field comes from the same settings even if apply_settings runs meanwhile.
  const Settings s = settings();
  return "http://" + s.counter_host + "/count/count.asp?id=" + s.counter_site + "&sx=1&ys=43";
}
