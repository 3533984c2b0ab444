// Kit font values: a FontSpec packed into bytes, and the QFont it draws with.
#pragma once

#include <QFont>

#include "kit/kit.h"

// Faces that are not installed fall back to a CJK face that is; size is in pixels; style is
// the GDI+ style (1 bold, 2 italic); mode is the kit's own and changes nothing here.
QFont qfont_from_spec(const FontSpec& spec);
QFont kit_default_font();
