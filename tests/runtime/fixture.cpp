/*
 * Builds control and window templates for run-time tests, and installs a recording host with the
 * kit's controls and the given templates. Other helpers look up a control's widget, encode a
 * one-colour PNG and place output files under the build directory.
 */
#include "fixture.h"

#include <QBuffer>
#include <QImage>

ControlTemplate make_control(ControlKind kind, const std::string& name, int left, int top,
                             int width, int height) {
  return control_template(kind, name, left, top, width, height);
}

WindowTemplate make_window(WindowId id, const std::string& name, int width, int height) {
  WindowTemplate w;
  w.id = id;
  w.name = name;
  w.width = width;
  w.height = height;
  return w;
}

// Wraps a plain std::function as a Handler for template events.
Handler bind(std::function<void(const Event&)> handler) { return handler; }

RecordingHost& start_runtime(std::vector<WindowTemplate> templates) {
  auto host = std::make_unique<RecordingHost>();
  RecordingHost& ref = *host;
  // The runtime takes ownership of the host. The returned reference points at that installed host,
  // and is taken before the move empties the pointer.
  set_host(std::move(host));
  // Controls are registered before the templates load, which is the order start_runtime's callers
  // rely on.
  register_kit_controls();
  init_runtime_with(std::move(templates));
  return ref;
}

QWidget* widget_of(WindowId window, const std::string& control) {
  Control* c = find_control(window, control);
  // Gives nullptr when the window has no control of that name.
  return c != nullptr ? c->widget() : nullptr;
}

Bytes png_of(int width, int height, QColor colour) {
  // ARGB32 keeps the colour's alpha in the encoded picture.
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(data.begin(), data.end());
}

std::string output_path(const std::string& name) {
  return std::string(VORNIK_BINARY_DIR) + "/" + name;
}
