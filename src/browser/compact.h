// The main window's compact layout for small screens.
#pragma once

void apply_compact_layout();
