#pragma once

#include <string>
#include <utility>
#include <vector>

struct HandlerCall {
  std::string name;
  int arg1 = 0, arg2 = 0;
  bool operator==(const HandlerCall&) const = default;
};

// The handler calls recorded since the last take, in order.
std::vector<HandlerCall> take_handler_calls();
