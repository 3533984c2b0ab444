// A press on a product card, the coupon window, and opening addresses in the browser.
#pragma once

#include <optional>

#include "runtime/runtime.h"
#include "runtime/text.h"

// Opens an address in the desktop's browser: only absolute http:// and https:// addresses,
// handed over as one argument, blanks encoded. Anything else (empty, file:, a path, a command)
// is not opened, and a box says so; that box, like the one for an address the desktop cannot
// open, speaks for `speaks_for` when it is given (see start_thread_for).
void open_url(const Text& address, std::optional<WindowId> speaks_for = std::nullopt);
// Opens the address now and, when it cannot be opened, says so in a box that the caller waits
// in: for a page that the program ends after, so that the failure is read before it goes.
void open_url_and_wait(const Text& address);
