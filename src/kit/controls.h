// The kit's simple controls: the window skin, pictures, labels, the edit box and the two
// skinned buttons, with the colours they share.
#pragma once

#include <QColor>
#include <QFont>
#include <memory>

#include "runtime/control.h"

namespace kit_look {

// Warm, light and crisp: a red-orange accent on white cards and a soft grey ground.
inline QColor accent() { return QColor(0xE8, 0x47, 0x2B); }
inline QColor accent_light() { return QColor(0xF2, 0x6B, 0x3A); }
inline QColor accent_dark() { return QColor(0xC4, 0x36, 0x1C); }
inline QColor ground() { return QColor(0xF4, 0xF4, 0xF6); }
inline QColor card() { return QColor(0xFF, 0xFF, 0xFF); }
inline QColor cream() { return QColor(0xFF, 0xF8, 0xF3); }
inline QColor ink() { return QColor(0x33, 0x33, 0x33); }
inline QColor muted_ink() { return QColor(0x8A, 0x8A, 0x90); }
inline QColor hairline() { return QColor(0xE2, 0xE2, 0xE6); }
inline QColor green() { return QColor(0x2E, 0xB8, 0x72); }

// Height of a frameless window's title area, where a press drags the window.
inline constexpr int title_height = 40;

// The template's font, or the kit's default one.
QFont font_of(const ControlTemplate& tmpl);

}  // namespace kit_look

std::unique_ptr<Control> make_window_skin(const ControlTemplate& tmpl, QWidget* parent,
                                          EventSink raise);
std::unique_ptr<Control> make_picture(const ControlTemplate& tmpl, QWidget* parent,
                                      EventSink raise);
std::unique_ptr<Control> make_label(const ControlTemplate& tmpl, QWidget* parent, EventSink raise);
std::unique_ptr<Control> make_edit_box(const ControlTemplate& tmpl, QWidget* parent,
                                       EventSink raise);
std::unique_ptr<Control> make_skin_button(const ControlTemplate& tmpl, QWidget* parent,
                                          EventSink raise);
std::unique_ptr<Control> make_super_button(const ControlTemplate& tmpl, QWidget* parent,
                                           EventSink raise);
