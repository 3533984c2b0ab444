/*
 * Reads the current display mode once and copies its fields into the outputs that are not null.
 */
#include "browser/display_mode.h"

#include "runtime/runtime.h"

void query_display_mode(int* bits_per_pixel, int* width, int* height, int* frequency) {
  const DisplayMode mode = current_display_mode();
  // Masks as unsigned, so 0x12345 becomes 0x2345 and a negative value lands in 0 to 65535.
  const auto low16 = [](int v) { return static_cast<int>(static_cast<unsigned>(v) & 0xFFFFu); };
  if (bits_per_pixel != nullptr) *bits_per_pixel = low16(mode.bits_per_pixel);
  if (width != nullptr) *width = low16(mode.width);
  if (height != nullptr) *height = low16(mode.height);
  if (frequency != nullptr) *frequency = low16(mode.frequency);
}
