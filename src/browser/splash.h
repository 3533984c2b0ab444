// The splash window: the display measured once, the loading progress mirrored.
#pragma once

// Each output given receives the low 16 bits of the current display mode's field.
void query_display_mode(int* bits_per_pixel, int* width, int* height, int* frequency);
void apply_compact_layout();
// Time after which the splash window stops waiting for a home load that has not begun (its
// worker could not be started). A load that has begun is waited for: the HTTP routine's own
// time-outs decide when its transfer is dead.
inline constexpr int default_splash_give_up_ms = 90000;
int splash_give_up_ms();
void set_splash_give_up_ms(int ms);
