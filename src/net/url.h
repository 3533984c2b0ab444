// Taking apart the URLs and header texts that http_request is given.
#pragma once

#include <optional>

#include "runtime/text.h"

Text header_value(std::string_view header);
Text url_host(std::string_view url, bool last_two_labels = false, bool keep_port = false,
              std::optional<int> levels = std::nullopt);
int url_port(std::string_view url);
Text url_path(std::string_view url);
