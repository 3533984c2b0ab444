// The real host on a screen scaled to 150 %, 1920 x 1080 device pixels: the display is
// measured, and windows placed, in the pixels windows are laid out in.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include "fixture.h"

namespace {

TEST(ScaledScreen, MeasuredAndPlacedInLayoutPixels) {
  // The screen is chosen before the application exists, so this test runs alone in its process.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  const QString config = QDir::temp().filePath(
      QStringLiteral("vornik_scaled_screen_%1.json").arg(QCoreApplication::applicationPid()));
  {
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"screens": [{"name": "scaled", "x": 0, "y": 0, "width": 1920,
                   "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  }
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
  qputenv("QT_SCALE_FACTOR", "1.5");
  start_runtime({make_window(WindowId::main_window, "main_window", 1065, 842)});
  QFile::remove(config);
  set_host(make_qt_host());

  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), 1.5);
  const DisplayMode mode = current_display_mode();
  EXPECT_EQ(mode.width, 1280);
  EXPECT_EQ(mode.height, 720);
  const DisplayArea area = current_display_area();
  EXPECT_EQ(area.screen.width, 1280);
  EXPECT_EQ(area.available.height, 720);
  // Too high for this screen: its top stays on it.
  ASSERT_TRUE(load_window(WindowId::main_window));
  const WindowPlace place = window_place(WindowId::main_window);
  EXPECT_EQ(place.left, 107);
  EXPECT_EQ(place.top, 0);
}

}  // namespace
