// How the run time sees a control, so that the kit can bring its own kinds. User-interface
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "runtime/runtime.h"

class QWidget;

using PropertyValue = std::variant<int, Text, Bytes>;

class Control {
 public:
  virtual ~Control() = default;
  // The widget that draws the control; null for controls that are never drawn (timers).
  virtual QWidget* widget() = 0;
  // Reads or writes a property the kind has; false when the kind has no such property.
  // left, top, width and height are handled by the run time through widget() unless the kind
  // handles them itself here.
  virtual bool get_property(Prop prop, PropertyValue& value) {
    (void)prop;
    (void)value;
    return false;
  }
  virtual bool set_property(Prop prop, const PropertyValue& value) {
    (void)prop;
    (void)value;
    return false;
  }
  // Takes the keyboard focus in a way of the kind's own; false leaves it to the run time,
  // which focuses widget().
  virtual bool take_focus() { return false; }
};

// Where a control raises its events: the run time calls the template's binding, if any, on
// the user-interface thread. Events that no binding names are ignored.
using EventSink = std::function<void(EventKind kind, int arg1, int arg2)>;

using ControlFactory = std::function<std::unique_ptr<Control>(const ControlTemplate& tmpl,
                                                              QWidget* parent, EventSink raise)>;
void register_control_factory(ControlKind kind, ControlFactory factory);

// The control of a live window by name (UI thread), or null.
Control* find_control(WindowId window, const std::string& name);
// The window's top-level widget (UI thread), or null.
QWidget* find_window_widget(WindowId window);
// The template of the window a widget belongs to (UI thread), or null; valid while the
// window lives. Lets a skin draw the window's own title and fonts.
const WindowTemplate* template_of_window(const QWidget* widget);
// The control a native handle names (UI thread), or null.
Control* control_from_handle(WindowHandle handle);
