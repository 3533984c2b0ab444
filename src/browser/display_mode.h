// The display's current mode, as the splash window measures it once at start.
#pragma once

// Each output given receives the low 16 bits of the current display mode's field.
void query_display_mode(int* bits_per_pixel, int* width, int* height, int* frequency);
