// Cookie lists as "name=value; name=value" texts.
#pragma once

#include "runtime/text.h"

// Overwrites cookies with the merge and returns it too.
Text merge_cookies(Text& cookies, std::string_view returned_cookies);
Text cookie_name(std::string_view cookie);
bool cookie_list_has(const TextArray& cookie_list, std::string_view wanted_name);
Text dedupe_list(std::string_view text, std::string_view separator);
// 1-based position of the first exact match; -1 when absent.
int list_index_of(const TextArray& list, std::string_view wanted);
