// The one field reader: the text between a start marker and the next end marker after it.
#pragma once

#include "runtime/text.h"

// "#引号" in either marker stands for one double quote. Every miss gives the empty text.
Text text_between(std::string_view text, std::string_view start_marker, std::string_view end_marker,
                  int from_position = 0, bool case_insensitive = false);
