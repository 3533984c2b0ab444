#include "browser/new_run.h"

#include "browser/fill_order.h"
#include "browser/home.h"
#include "browser/pictures.h"

// Returns the fill order, the picture loader count and the home load flags to their starting
// state.
void forget_earlier_run() {
  reset_fill_order();
  reset_picture_loaders();
  reset_home_state();
}
