// The version-and-notice check and the hit counter, at start-up.
#pragma once

#include "runtime/text.h"

// The system's own version, compared as text only.
inline const Text current_version = "20161113";

struct VersionInfo {
  Text latest_version;
  Text update_notes;
  Text notice;
  Text force_update;
  Text update_url;
};
VersionInfo read_version_info(std::string_view text);

void check_version();
// True when the last check_version forced an update and asked for the main window to go.
bool update_forced();
// One GET of the counter page, given up after a few seconds; the reply is dropped.
void send_hit_counter_request();
