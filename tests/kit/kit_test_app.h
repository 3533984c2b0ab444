// Shared set-up of the kit's GUI tests.
#pragma once

#include <QImage>
#include <string>

#include "runtime/text.h"

// The one QApplication of the test process (made on first use, on the calling thread).
void ensure_test_app();
// A picture of w x h pixels in one colour, encoded in the given format ("PNG", "JPEG", ...).
Bytes encoded_picture(int width, int height, QColor colour, const char* format);
// Where tests leave pictures a person may look at.
std::string test_output_path(const std::string& name);
