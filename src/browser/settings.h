// The program's settings: outside addresses and the key, read from the environment at start.
#pragma once

#include <optional>
#include <string>

struct Settings {
  std::string store_url;     // "http://host[:port]", no path, no trailing "/"
  std::string counter_host;  // "host[:port]"
  std::string counter_site;
  std::string unwrap_key;
};

// Reads and checks every setting. On a malformed one, `error` names the setting and what it
// must be, and nothing is returned.
std::optional<Settings> read_settings(std::string& error);

// The settings in force (defaults until apply_settings).
Settings settings();
void apply_settings(const Settings& s);

// "http://" + the counter's host + "/count/count.asp?id=" + the site id + "&sx=1&ys=43".
std::string hit_counter_url();
