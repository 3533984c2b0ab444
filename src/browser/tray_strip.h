// The tray icon, the close button, the notice strip and the repaint timer.
#pragma once

// Redraws the seven controls that the repaint timer keeps fresh.
void repaint_controls();
