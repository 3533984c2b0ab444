#include "runtime/http_file.h"

Bytes http_read_file(std::string_view) { return {}; }
