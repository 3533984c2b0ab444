#include "browser/version.h"

#include <atomic>

#include "browser/catalogue.h"
#include "browser/product_click.h"
#include "browser/settings.h"
#include "browser/texts.h"
#include "kit/kit.h"
#include "net/text_between.h"
#include "runtime/http_file.h"
#include "runtime/runtime.h"

namespace {

std::atomic<bool> g_update_forced{false};

// The check runs before anything is on screen: a store that has not delivered this small file
// by then counts as one that could not be read.
constexpr long version_time_limit_ms = 3000;

// After a forced update the counter is read in place, with the window already gone: a counter
// host that keeps its reply coming must not keep the program alive.
constexpr long hit_counter_time_limit_ms = 5000;

}  // namespace

VersionInfo read_version_info(std::string_view text) {
  VersionInfo v;
  v.latest_version = text_between(text, texts::tag_latest_version, texts::field_end);
  v.update_notes = text_between(text, texts::tag_update_notes, texts::field_end);
  v.notice = text_between(text, texts::tag_notice, texts::field_end);
  v.force_update = text_between(text, texts::tag_force_update, texts::field_end);
  v.update_url = text_between(text, texts::tag_update_url, texts::field_end);
  return v;
}

bool update_forced() { return g_update_forced.load(); }

void check_version() {
  g_update_forced = false;
  const VersionInfo v = read_version_info(fetch_store_text("/vornik.dat", version_time_limit_ms));
  if (!v.notice.empty()) {
    exui_xinxikuangEX_qitamingling(texts::title_notice, v.notice, 5000);
  }
  // No version file (offline start) or one that names no version: there is nothing to offer.
  if (v.latest_version.empty() || v.latest_version == current_version) return;
  if (v.force_update != texts::forced_yes) {
    if (message_box(texts::offer_update + v.update_notes, MB_YESNO) == IDYES) {
      open_url(v.update_url);
    }
    return;
  }
  exui_xinxikuangEX_qitamingling(texts::title_new_version,
                                 texts::forced_current + current_version + texts::forced_latest +
                                     v.latest_version + texts::line_break + v.update_notes,
                                 0);
  // The program ends after this: a page that cannot be opened is said first.
  open_url_and_wait(v.update_url);
  destroy_window(WindowId::main_window);
  g_update_forced = true;
}

void send_hit_counter_request() {
  const Text reply = to_text(http_read_file(hit_counter_url(), hit_counter_time_limit_ms));
  (void)reply;
}
