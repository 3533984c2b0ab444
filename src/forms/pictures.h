// The pictures of our windows, drawn in code and handed to the templates as encoded bytes.
// Each is drawn once, on first use, and kept for the life of the process; any thread may ask.
#pragma once

#include <vector>

#include "runtime/text.h"

// The tray icon: an ICO file holding one 101 x 103 image at 32 bits per pixel (43,322 bytes).
const Bytes& tray_icon_image();

inline constexpr int tray_icon_width = 101;
inline constexpr int tray_icon_height = 103;
inline constexpr int tray_icon_file_size = 43322;

// PNG pictures of the templates.
const Bytes& logo_picture();          // 37 x 37, the tray icon's design
const Bytes& category_bar_picture();  // 1087 x 48
const Bytes& strip_picture();         // 1123 x 24

enum class PromoPicture { tmall, free_shipping, nine_nine };
const Bytes& promo_picture(PromoPicture which);  // 168 x 128

// The splash animation: frames of 400 x 225, shown in turn and repeating.
const std::vector<Bytes>& splash_frames();
inline constexpr int splash_frame_count = 16;
inline constexpr int splash_frame_ms = 90;
inline constexpr int splash_width = 400;
inline constexpr int splash_height = 225;
