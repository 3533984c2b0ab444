/*
 * Gives GUI tests one process-wide QApplication, single-colour pictures encoded through an
 * in-memory QBuffer, and file paths under the build directory.
 */
#include "kit_test_app.h"

#include <QApplication>
#include <QBuffer>

void ensure_test_app() {
  if (QApplication::instance() != nullptr) return;
  // Static: QApplication keeps argc and argv by reference, so they must outlive it.
  static int argc = 1;
  static char name[] = "kit_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives as long as the process
}

Bytes encoded_picture(int width, int height, QColor colour, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return Bytes(data.begin(), data.end());
}

std::string test_output_path(const std::string& name) {
  return std::string(VORNIK_BINARY_DIR) + "/" + name;
}
