// The main window's compact layout for small screens.
#pragma once

// The product cards of the compact layout.
inline constexpr int compact_cell_width = 190;
inline constexpr int compact_cell_height = 265;

void apply_compact_layout();
