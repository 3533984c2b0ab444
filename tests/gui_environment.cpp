// Linked into every test that draws: the desktop's own display settings are not the tests'.
// They lay windows out in pixels at scale 1, headless, with Qt's own style and no theme
// plugin of the desktop's (one that opens a display of its own ends the process where there
// is none). Done before main, so before any application reads the environment.
#include <cstdlib>
#include <initializer_list>

namespace {

struct HeadlessDisplay {
  HeadlessDisplay() {
    for (const char* name :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
          "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_FONT_DPI",
          "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"}) {
      ::unsetenv(name);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
};

const HeadlessDisplay headless_display;

}  // namespace
