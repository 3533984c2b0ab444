// The splash window: the display measured once, the loading progress mirrored.
#pragma once

// Each output given receives the low 16 bits of the current display mode's field.
void query_display_mode(int* bits_per_pixel, int* width, int* height, int* frequency);
void apply_compact_layout();
// Time after which the splash window gives up waiting for the home catalogue.
inline constexpr int splash_give_up_ms = 90000;
