// Windows made from templates, their controls addressed by name, events, the message loop,
// exit routines and worker threads.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "runtime/control.h"
#include "runtime/host.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"
#include "runtime/testing.h"

namespace {

// The top-level widget of a window. It owns the window's controls so that they go together with
// their widgets when Qt deletes the window: that deletion is deferred, since a handler of one of
// its controls may still be on the stack when the window is destroyed.
class TopWindow : public QWidget {
 public:
  // The template pointer points into State::templates. init_runtime_with replaces that vector only
  // after delete_all_windows has removed every window.
  TopWindow(WindowId id, const WindowTemplate& tmpl, Qt::WindowFlags flags)
      : QWidget(nullptr, flags), id_(id), tmpl_(&tmpl) {}
  // Controls are destroyed last-first, and all of them before QWidget's own destructor deletes the
  // child widgets.
  ~TopWindow() override {
    while (!controls_.empty()) controls_.pop_back();
  }

  WindowId id() const { return id_; }
  const WindowTemplate& tmpl() const { return *tmpl_; }
  void own(std::unique_ptr<Control> control) { controls_.push_back(std::move(control)); }
  // Set by carry_out_destroy, so a close event that arrives during the deferred deletion does not
  // queue a second destroy.
  void mark_dead() { dead_ = true; }

 protected:
  // The frame's close box (and the window manager's close) destroy the window like the
  // program's own destroy_window does.
  void closeEvent(QCloseEvent* event) override {
    // Ignored so that Qt does not close the window itself; destroy_window queues the real teardown
    // on the UI thread.
    event->ignore();
    if (!dead_) destroy_window(id_);
  }

 private:
  WindowId id_;
  const WindowTemplate* tmpl_;
  std::vector<std::unique_ptr<Control>> controls_;
  bool dead_ = false;
};

struct Part {
  Control* control = nullptr;  // owned by the window's TopWindow; null when the kind has none
  // Handle of this control slot; it is assigned even when the factory made no control.
  WindowHandle handle = 0;
};

struct LiveWindow {
  WindowId id{};
  // Taken from State::next_serial and different for each creation. Sinks and handles capture it
  // and do nothing once the live window with their id has another serial.
  std::uint64_t serial = 0;
  const WindowTemplate* tmpl = nullptr;
  QPointer<TopWindow> top;
  WindowHandle handle = 0;
  std::vector<Part> parts;  // one per template control, in template order
};

struct HandleTarget {
  WindowId window{};
  std::uint64_t serial = 0;
  int slot = -1;  // -1: the window itself
};

// Everything here belongs to the UI thread.
struct State {
  std::vector<WindowTemplate> templates;
  std::map<WindowId, LiveWindow> windows;
  std::map<WindowHandle, HandleTarget> handles;
  std::vector<void (*)()> exit_routines;
  std::vector<QPointer<TopWindow>> dying;  // destroyed, not yet deleted by Qt
  // The loop run_message_loop is running now, or null; carry_out_destroy quits it when the last
  // window goes.
  QEventLoop* loop = nullptr;
  // A stack, because a handler may raise another event directly; call_binding pushes and pops
  // around each handler.
  std::vector<std::string> event_controls;  // controls whose events are being handled
  std::optional<WindowId> tray_owner;
  std::uint64_t next_serial = 1;
  // New handles count up from here in steps of 4 and are never reused.
  WindowHandle next_handle = 0x10000;
};

State& state() {
  static State* s = new State();  // never destroyed: detached workers may outlive main()
  return *s;
}

std::map<ControlKind, ControlFactory>& factories() {
  static auto* f = new std::map<ControlKind, ControlFactory>();
  return *f;
}

// Workers may still be ending while the process exits, so what they touch is never destroyed.
struct WorkerCount {
  std::mutex mutex;
  std::condition_variable ended;
  int live = 0;
};
WorkerCount& workers() {
  static auto* count = new WorkerCount();
  return *count;
}

// How long run_message_loop waits for live workers before it runs the exit routines anyway.
constexpr auto worker_grace = std::chrono::seconds(3);

QString qs(const Text& gbk_text) { return QString::fromStdString(utf8_from_gbk(gbk_text)); }

// A null control name becomes the empty name, which every caller reads as the window itself.
std::string name_of(const char* control) { return control != nullptr ? control : ""; }

// Runs `f` on the UI thread and gives its result; the empty value once the loop has ended.
template <class R, class F>
R ask_ui(F&& f) {
  // On the UI thread f runs directly. Otherwise result is captured by reference and keeps its
  // value-initialised value (0, false or empty) when the lambda never runs.
  if (on_ui_thread()) return f();
  R result{};
  run_on_ui([&] { result = f(); });
  return result;
}

LiveWindow* live(WindowId id) {
  auto& windows = state().windows;
  const auto it = windows.find(id);
  return it == windows.end() ? nullptr : &it->second;
}

int slot_index(const LiveWindow& w, const std::string& name) {
  const auto& controls = w.tmpl->controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // Linear search in template order; with duplicate names the first control wins.
    if (controls[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

Control* control_of(LiveWindow& w, const std::string& name) {
  const int i = slot_index(w, name);
  return i < 0 ? nullptr : w.parts[static_cast<std::size_t>(i)].control;
}

QWidget* widget_of(Control* control) { return control != nullptr ? control->widget() : nullptr; }

// Runs only the first binding whose kind matches the event and that has a handler; later bindings
// of the same kind are never called.
void call_binding(const std::vector<Binding>& bindings, const Event& event) {
  for (const Binding& binding : bindings) {
    if (binding.kind != event.kind || !binding.handler) continue;
    const Handler handler = binding.handler;  // the template may go while it runs
    auto& stack = state().event_controls;
    stack.push_back(event.control);
    // The guard pops the control name on every way out of the handler, so the stack stays
    // balanced.
    struct Pop {
      std::vector<std::string>& stack;
      ~Pop() { stack.pop_back(); }
    } pop{stack};
    handler(event);
    return;
  }
}

void raise_control_event(WindowId id, std::uint64_t serial, std::size_t index, EventKind kind,
                         int arg1, int arg2) {
  // A sink may be called from any thread; a call off the UI thread is dropped.
  if (!on_ui_thread()) return;
  LiveWindow* w = live(id);
  // A sink of a destroyed or re-created window finds no window or another serial, and does
  // nothing.
  if (w == nullptr || w->serial != serial) return;
  const ControlTemplate& ct = w->tmpl->controls[index];
  call_binding(ct.bindings, Event{id, ct.name, kind, arg1, arg2});
}

// A registered factory takes precedence over the standard factory for the same kind. When neither
// exists the slot is left without a control.
std::unique_ptr<Control> make_control(const ControlTemplate& ct, QWidget* parent, EventSink sink) {
  ControlFactory factory;
  const auto it = factories().find(ct.kind);
  if (it != factories().end()) {
    factory = it->second;
  } else {
    factory = rt::standard_control_factory(ct.kind);
  }
  if (!factory) return nullptr;
  return factory(ct, parent, std::move(sink));
}

// Centred on the primary screen, each half rounded toward zero as C++ division does; then moved
// in where it would leave the available area, so that the top and left edges (title, drag strip,
// close button) are never out of reach. Where the window is too big, its top left wins.
QPoint place_for(QSize window) {
  // Uses the host's display area, and falls back to Qt's primary screen only when the host reports
  // an empty screen.
  DisplayArea area = host().display_area();
  if (area.screen.empty()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect whole = screen->geometry();
      const QRect available = screen->availableGeometry();
      area.screen = {whole.x(), whole.y(), whole.width(), whole.height()};
      area.available = {available.x(), available.y(), available.width(), available.height()};
    }
  }
  // Example: screen at 0 with width 1920 and a window 800 wide gives left 560. A window 2000 wide
  // gives -40, is clipped to 1920 - 2000 = -80, and is then raised to the free left edge 0.
  int left = area.screen.left + (area.screen.width - window.width()) / 2;
  int top = area.screen.top + (area.screen.height - window.height()) / 2;
  const ScreenRect& free = area.available;
  if (!free.empty()) {
    left = std::max(std::min(left, free.left + free.width - window.width()), free.left);
    top = std::max(std::min(top, free.top + free.height - window.height()), free.top);
  }
  return {left, top};
}

Qt::WindowFlags flags_for(const WindowTemplate& t) {
  Qt::WindowFlags flags = Qt::Window;
  if (t.frameless) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (t.minimise_box) flags |= Qt::WindowMinimizeButtonHint;
  }
  // A window without a task bar button becomes a tool window.
  if (!t.taskbar_button) flags |= Qt::Tool;
  return flags;
}

WindowHandle new_handle(WindowId id, std::uint64_t serial, int slot) {
  State& st = state();
  const WindowHandle handle = st.next_handle;
  st.next_handle += 4;
  st.handles[handle] = HandleTarget{id, serial, slot};
  return handle;
}

bool create_window(WindowId id, bool force_hidden) {
  State& st = state();
  const auto t = std::find_if(st.templates.begin(), st.templates.end(),
                              [id](const WindowTemplate& wt) { return wt.id == id; });
  if (t == st.templates.end()) return false;
  const WindowTemplate& tmpl = *t;

  // Created without a parent; it is freed by deleteLater in carry_out_destroy or by
  // delete_all_windows.
  auto* top = new TopWindow(id, tmpl, flags_for(tmpl));
  // Closing this window cannot end the application; only carry_out_destroy ends the loop.
  top->setAttribute(Qt::WA_QuitOnClose, false);
  top->setWindowTitle(qs(tmpl.native_title));
  if (tmpl.frameless) {
    top->resize(tmpl.width, tmpl.height);
  } else {
    top->setFixedSize(tmpl.width, tmpl.height);
  }
  top->move(place_for({tmpl.width, tmpl.height}));

  LiveWindow w;
  w.id = id;
  w.serial = st.next_serial++;
  w.tmpl = &tmpl;
  w.top = top;
  w.handle = new_handle(id, w.serial, -1);
  w.parts.resize(tmpl.controls.size());
  for (std::size_t i = 0; i < tmpl.controls.size(); ++i) {
    const ControlTemplate& ct = tmpl.controls[i];
    // The sink captures id, serial and slot index rather than pointers, so it stays harmless after
    // the window goes.
    EventSink sink = [id, serial = w.serial, i](EventKind kind, int arg1, int arg2) {
      raise_control_event(id, serial, i, kind, arg1, arg2);
    };
    std::unique_ptr<Control> control = make_control(ct, top, std::move(sink));
    if (control) {
      if (QWidget* widget = control->widget()) {
        widget->show();
        // Each later control goes below the earlier ones: the first in the template is on top.
        widget->lower();
      }
      w.parts[i].control = control.get();
      top->own(std::move(control));
    }
    w.parts[i].handle = new_handle(id, w.serial, static_cast<int>(i));
  }
  const std::uint64_t serial = w.serial;
  // live() finds the window only from here on, once every control exists.
  st.windows[id] = std::move(w);
  rt::resume_draining();

  // The created handler runs before the window is shown, and it may destroy or re-create the
  // window.
  rt::raise_window_event(id, serial, EventKind::window_created, 0, 0);
  // The serial check skips showing when the handler destroyed the window or replaced it. Windows
  // loaded as start windows stay hidden.
  if (!force_hidden && tmpl.visible_at_creation && rt::window_serial(id) == serial) {
    top->show();
    host().raise_boxes(id);
  }
  return true;
}

void forget_handles(const LiveWindow& w) {
  auto& handles = state().handles;
  handles.erase(w.handle);
  for (const Part& part : w.parts) handles.erase(part.handle);
}

void prune_dying() {
  auto& dying = state().dying;
  dying.erase(std::remove_if(dying.begin(), dying.end(),
                             [](const QPointer<TopWindow>& p) { return p.isNull(); }),
              dying.end());
}

void carry_out_destroy(WindowId id) {
  State& st = state();
  const auto it = st.windows.find(id);
  if (it == st.windows.end()) return;
  // The record is moved out and erased first, so live() finds nothing while the steps below run,
  // including any handler they set off.
  LiveWindow w = std::move(it->second);
  st.windows.erase(it);
  forget_handles(w);
  if (st.tray_owner == id) {
    st.tray_owner.reset();
    host().remove_tray_icon();
  }
  if (TopWindow* top = w.top.data()) {
    top->mark_dead();
    // Stops the window's timers, so their callbacks cannot fire before the deferred deletion.
    for (QTimer* timer : top->findChildren<QTimer*>()) timer->stop();
    top->hide();
    // Deferred, since a handler of one of its controls may still be on the stack.
    top->deleteLater();
    prune_dying();
    // Kept in dying so that delete_all_windows can still delete it if the deferred delete never
    // runs; prune_dying first drops entries Qt has already deleted.
    st.dying.push_back(top);
  }
  // The loop ends with the last window: what is still queued then is dropped, not run.
  if (st.windows.empty() && st.loop != nullptr) {
    rt::stop_draining();
    st.loop->quit();
  }
}

void delete_all_windows() {
  State& st = state();
  std::vector<QPointer<TopWindow>> tops;
  // QPointers are collected before the maps are cleared. A window that Qt has already deleted
  // yields null, and deleting null does nothing.
  for (auto& [id, w] : st.windows) tops.push_back(w.top);
  for (auto& top : st.dying) tops.push_back(top);
  st.windows.clear();
  st.handles.clear();
  st.dying.clear();
  for (auto& top : tops) delete top.data();
}

// process_events on the UI thread: cheap enough to call in every step of a long loop.
void pump_events() {
  // At most one processEvents every 5 ms. last is read again after pumping, so the gap is counted
  // from the end of the previous pump.
  static std::chrono::steady_clock::time_point last{};
  const auto now = std::chrono::steady_clock::now();
  if (now - last < std::chrono::milliseconds(5)) return;
  last = now;
  QCoreApplication::processEvents();
  last = std::chrono::steady_clock::now();
}

void ensure_application() {
  if (QCoreApplication::instance() == nullptr) {
    // On X11, Qt hands painted pixels over in shared memory and, before painting again where
    // the last hand-over lay, waits for a round trip to the server. The notice strip repaints
    // the same band a hundred times a second, so that wait was over a third of the idle cost;
    // sent inline with the request, the pixels need no wait. Other platforms ignore this. The
    // setting is read as the display is opened, and is not handed on to the web browser.
    const bool chosen = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!chosen) qputenv("QT_XCB_NO_MITSHM", "1");
    static int argc = 1;
    static char name[] = "vornik";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // Removed again only when it was set here, so a value the user chose stays.
    if (!chosen) qunsetenv("QT_XCB_NO_MITSHM");
  }
  // Runs on every call, even when the application already existed.
  QApplication::setQuitOnLastWindowClosed(false);
  rt::load_standard_button_texts();
}

bool is_geometry(Prop prop) {
  return prop == Prop::left || prop == Prop::top || prop == Prop::width || prop == Prop::height;
}

int window_geometry(const TopWindow& top, Prop prop) {
  const QRect frame = top.frameGeometry();
  switch (prop) {
    case Prop::left:
      return frame.x();
    case Prop::top:
      return frame.y();
    case Prop::width:
      return frame.width();
    case Prop::height:
      return frame.height();
    default:
      return 0;
  }
}

void set_window_geometry(TopWindow& top, Prop prop, int value) {
  // Sizes are outer sizes; a frame the platform adds comes off the client area.
  const int extra_w = top.frameGeometry().width() - top.width();
  const int extra_h = top.frameGeometry().height() - top.height();
  QSize size = top.size();
  switch (prop) {
    case Prop::left:
      top.move(value, top.y());
      return;
    case Prop::top:
      top.move(top.x(), value);
      return;
    case Prop::width:
      size.setWidth(std::max(0, value - extra_w));
      break;
    case Prop::height:
      size.setHeight(std::max(0, value - extra_h));
      break;
    default:
      return;
  }
  // A frameless window stays resizable; a framed one has its fixed size changed.
  if (top.tmpl().frameless) {
    top.resize(size);
  } else {
    top.setFixedSize(size);
  }
}

int widget_geometry(const QWidget& widget, Prop prop) {
  switch (prop) {
    case Prop::left:
      return widget.x();
    case Prop::top:
      return widget.y();
    case Prop::width:
      return widget.width();
    case Prop::height:
      return widget.height();
    default:
      return 0;
  }
}

void set_widget_geometry(QWidget& widget, Prop prop, int value) {
  switch (prop) {
    case Prop::left:
      widget.move(value, widget.y());
      break;
    case Prop::top:
      widget.move(widget.x(), value);
      break;
    case Prop::width:
      widget.resize(std::max(0, value), widget.height());
      break;
    case Prop::height:
      widget.resize(widget.width(), std::max(0, value));
      break;
    default:
      break;
  }
}

TopWindow* top_of(LiveWindow* w) { return w != nullptr ? w->top.data() : nullptr; }

int get_int_now(WindowId id, const std::string& control, Prop prop) {
  LiveWindow* w = live(id);
  TopWindow* top = top_of(w);
  if (top == nullptr) return 0;
  // For the window itself only the geometry properties read; anything else is 0.
  if (control.empty()) return is_geometry(prop) ? window_geometry(*top, prop) : 0;
  Control* c = control_of(*w, control);
  if (c == nullptr) return 0;
  PropertyValue value;
  // A property that the control handles but that holds no int reads as 0. Geometry falls back to
  // the widget only when the control does not handle the property.
  if (c->get_property(prop, value)) {
    const int* i = std::get_if<int>(&value);
    return i != nullptr ? *i : 0;
  }
  if (QWidget* widget = c->widget(); widget != nullptr && is_geometry(prop)) {
    return widget_geometry(*widget, prop);
  }
  return 0;
}

void set_int_now(WindowId id, const std::string& control, Prop prop, int value) {
  LiveWindow* w = live(id);
  TopWindow* top = top_of(w);
  if (top == nullptr) return;
  if (control.empty()) {
    if (is_geometry(prop)) set_window_geometry(*top, prop, value);
    return;
  }
  Control* c = control_of(*w, control);
  // set_property returning true means the control handled the value; only otherwise does geometry
  // go to the widget.
  if (c == nullptr || c->set_property(prop, PropertyValue{value})) return;
  if (QWidget* widget = c->widget(); widget != nullptr && is_geometry(prop)) {
    set_widget_geometry(*widget, prop, value);
  }
}

Text get_text_now(WindowId id, const std::string& control, Prop prop) {
  LiveWindow* w = live(id);
  TopWindow* top = top_of(w);
  if (top == nullptr) return {};
  if (control.empty()) {
    // Qt gives the title as a QString; it goes to UTF-8 and then to GBK.
    return prop == Prop::caption ? gbk(top->windowTitle().toStdString()) : Text{};
  }
  Control* c = control_of(*w, control);
  PropertyValue value;
  if (c == nullptr || !c->get_property(prop, value)) return {};
  const Text* text = std::get_if<Text>(&value);
  return text != nullptr ? *text : Text{};
}

void set_value_now(WindowId id, const std::string& control, Prop prop, const PropertyValue& value) {
  LiveWindow* w = live(id);
  TopWindow* top = top_of(w);
  if (top == nullptr) return;
  const Text* text = std::get_if<Text>(&value);
  if (control.empty()) {
    if (prop == Prop::caption && text != nullptr) top->setWindowTitle(qs(*text));
    return;
  }
  Control* c = control_of(*w, control);
  if (c == nullptr) return;
  // Only caption and content writes of text are recorded, and only for controls found in a live
  // window.
  if (text != nullptr && (prop == Prop::caption || prop == Prop::content) &&
      rt::recording_text_writes()) {
    rt::record_text_write(id, control, *text);
  }
  c->set_property(prop, value);
}

// Shows a window in front and active; the boxes still open go in front of it again, so that a
// box shown while the window was hidden is not left behind it.
void bring_to_front(TopWindow& top) {
  // showNormal also restores a minimised window before it is raised.
  top.showNormal();
  top.raise();
  top.activateWindow();
  host().raise_boxes(top.id());
}

void apply_show(WindowHandle handle, int command) {
  State& st = state();
  const auto it = st.handles.find(handle);
  if (it == st.handles.end()) return;
  const HandleTarget target = it->second;
  LiveWindow* w = live(target.window);
  TopWindow* top = top_of(w);
  // A handle of a destroyed window, or of an earlier window with the same id, does nothing.
  if (top == nullptr || w->serial != target.serial) return;
  if (target.slot >= 0) {
    if (QWidget* widget = widget_of(w->parts[static_cast<std::size_t>(target.slot)].control)) {
      // For a control, every command other than SW_HIDE shows it.
      widget->setVisible(command != SW_HIDE);
    }
    return;
  }
  if (command == SW_HIDE) {
    top->hide();
  } else if (command == SW_MINIMIZE) {
    top->showMinimized();
  } else {
    // Every command other than hide and minimise shows the window normally and brings it to the
    // front.
    bring_to_front(*top);
  }
}

void worker_started() {
  std::lock_guard lock(workers().mutex);
  ++workers().live;
}

void worker_ended() {
  WorkerCount& count = workers();
  std::lock_guard lock(count.mutex);
  --count.live;
  // notify_all wakes run_message_loop, which waits for the count to reach zero.
  count.ended.notify_all();
}

std::mutex g_start_failure_mutex;
std::function<bool(void (*)())> g_start_fails;

bool start_fails(void (*routine)()) {
  std::lock_guard lock(g_start_failure_mutex);
  // The test hook is called while the mutex is held, so it must not set the hook again.
  return g_start_fails && g_start_fails(routine);
}

bool spawn(void (*routine)(), std::optional<WindowId> boxes_speak_for = std::nullopt) {
  if (routine == nullptr || start_fails(routine)) return false;
  // The count goes up before the thread exists, so run_message_loop cannot miss a worker that has
  // not started yet; a failed thread construction lowers it again.
  worker_started();
  try {
    std::thread([routine, boxes_speak_for] {
      // Lowers the count when routine returns.
      struct End {
        ~End() { worker_ended(); }
      } end;
      rt::set_worker_boxes_speak_for(boxes_speak_for);
      routine();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    worker_ended();
    return false;
  }
}

}  // namespace

// ---- Internal --------------------------------------------------------------------------------

namespace rt {

void raise_window_event(WindowId window, std::uint64_t serial, EventKind kind, int arg1, int arg2) {
  LiveWindow* w = live(window);
  // The serial must match, so an event meant for an earlier window with this id is dropped.
  if (w == nullptr || w->serial != serial) return;
  call_binding(w->tmpl->bindings, Event{window, "", kind, arg1, arg2});
}

std::uint64_t window_serial(WindowId window) {
  const LiveWindow* w = live(window);
  // 0 means no window; serials start at 1, so 0 never belongs to a live window.
  return w != nullptr ? w->serial : 0;
}

// Uses the current serial of the window, so an event fired by name always reaches the window that
// is live now.
void raise_event_now(WindowId window, const std::string& control, EventKind kind, int arg1,
                     int arg2) {
  LiveWindow* w = live(window);
  if (w == nullptr) return;
  if (control.empty()) {
    call_binding(w->tmpl->bindings, Event{window, "", kind, arg1, arg2});
    return;
  }
  const int i = slot_index(*w, control);
  if (i < 0) return;
  raise_control_event(window, w->serial, static_cast<std::size_t>(i), kind, arg1, arg2);
}

void set_tray_owner(WindowId window) { state().tray_owner = window; }

}  // namespace rt

// ---- Control registry --------------------------------------------------------------------

void register_control_factory(ControlKind kind, ControlFactory factory) {
  factories()[kind] = std::move(factory);
}

Control* find_control(WindowId window, const std::string& name) {
  // Off the UI thread this is always null; controls are only touched there.
  if (!on_ui_thread()) return nullptr;
  LiveWindow* w = live(window);
  return w != nullptr ? control_of(*w, name) : nullptr;
}

namespace {

bool shown_now(WindowId id) {
  const TopWindow* top = top_of(live(id));
  return top != nullptr && top->isVisible();
}

}  // namespace

std::optional<WindowId> rt::box_owner() {
  // The first of these windows that is shown, in this fixed order.
  for (const WindowId id :
       {WindowId::main_window, WindowId::splash_window, WindowId::coupon_window}) {
    if (shown_now(id)) return id;
  }
  return std::nullopt;
}

std::optional<WindowId> rt::box_owner(std::optional<WindowId> pinned) {
  // The pinned window wins only while it is shown; otherwise the fixed order decides.
  return pinned && shown_now(*pinned) ? pinned : box_owner();
}

QWidget* find_window_widget(WindowId window) {
  if (!on_ui_thread()) return nullptr;
  LiveWindow* w = live(window);
  return w != nullptr ? w->top.data() : nullptr;
}

Control* control_from_handle(WindowHandle handle) {
  if (!on_ui_thread()) return nullptr;
  State& st = state();
  const auto it = st.handles.find(handle);
  // A window's own handle has slot -1 and therefore maps to no control.
  if (it == st.handles.end() || it->second.slot < 0) return nullptr;
  LiveWindow* w = live(it->second.window);
  if (w == nullptr || w->serial != it->second.serial) return nullptr;
  return w->parts[static_cast<std::size_t>(it->second.slot)].control;
}

const WindowTemplate* template_of_window(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  // widget->window() climbs to the top-level widget; the cast is null for top-level widgets that
  // are not ours.
  const auto* top = dynamic_cast<const TopWindow*>(widget->window());
  return top != nullptr ? &top->tmpl() : nullptr;
}

// ---- Start and loop ------------------------------------------------------------------------

void init_runtime_with(std::vector<WindowTemplate> templates) {
  ensure_application();
  State& st = state();
  // May run again: the old windows are deleted and the state reset before new templates replace
  // the ones those windows pointed into.
  rt::close_handover();
  delete_all_windows();
  st.templates = std::move(templates);
  st.exit_routines.clear();
  st.event_controls.clear();
  st.tray_owner.reset();
  st.loop = nullptr;
  runtime_stop_flag().store(false);
  rt::open_handover();
  set_process_events_hook(&pump_events);
}

void register_exit_routine(void (*routine)()) {
  if (routine == nullptr || !on_ui_thread()) return;
  auto& routines = state().exit_routines;
  // Registering the same routine twice keeps a single entry.
  if (std::find(routines.begin(), routines.end(), routine) == routines.end()) {
    routines.push_back(routine);
  }
}

bool load_start_window(WindowId window) {
  if (!on_ui_thread()) return false;
  // A window that already exists counts as loaded and is not shown; a new one is created hidden.
  if (live(window) != nullptr) return true;
  return create_window(window, true);
}

bool load_window(WindowId window, std::optional<WindowId> parent, bool modal) {
  // Every window of ours is top-level and modeless.
  (void)parent;
  (void)modal;
  if (!on_ui_thread()) return false;
  // Loading a window that already exists brings it to the front instead of creating another.
  if (LiveWindow* w = live(window)) {
    if (TopWindow* top = w->top.data()) bring_to_front(*top);
    return true;
  }
  return create_window(window, false);
}

int run_message_loop() {
  if (!on_ui_thread()) return 0;
  State& st = state();
  // A handler that loads a window while the loop is winding down keeps it running.
  while (!st.windows.empty()) {
    QEventLoop loop;
    st.loop = &loop;
    loop.exec();
    st.loop = nullptr;
  }
  // Runs the pending deferred deletes, so the destroyed windows are really deleted before exit.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  prune_dying();

  // The stop flag is set before the wait, so workers can see it and wind down.
  runtime_stop_flag().store(true);
  rt::close_handover();
  {
    WorkerCount& count = workers();
    std::unique_lock lock(count.mutex);
    // Waits at most worker_grace for the live count to reach zero, then goes on regardless.
    count.ended.wait_for(lock, worker_grace, [&count] { return count.live == 0; });
  }
  // The routines are copied, so one that registers another routine cannot disturb the iteration.
  const std::vector<void (*)()> routines = st.exit_routines;
  for (void (*routine)() : routines) routine();
  return 0;
}

void destroy_window(WindowId window) {
  // Always queued, even on the UI thread, so a handler can destroy its own window and return
  // safely.
  rt::enqueue([window] { carry_out_destroy(window); });
}

bool window_exists(WindowId window) {
  return ask_ui<bool>([window] { return live(window) != nullptr; });
}

// ---- Handles and showing -----------------------------------------------------------------

WindowHandle window_handle(WindowId window, const char* control) {
  // 0 stands for a missing window or an unknown control name.
  return ask_ui<WindowHandle>([window, name = name_of(control)]() -> WindowHandle {
    LiveWindow* w = live(window);
    if (w == nullptr) return 0;
    if (name.empty()) return w->handle;
    const int i = slot_index(*w, name);
    return i < 0 ? 0 : w->parts[static_cast<std::size_t>(i)].handle;
  });
}

void show_window_async(WindowHandle handle, int show_command) {
  rt::enqueue([handle, show_command] { apply_show(handle, show_command); });
}

bool window_visible(WindowId window) {
  return ask_ui<bool>([window] {
    const TopWindow* top = top_of(live(window));
    return top != nullptr && top->isVisible();
  });
}

void refresh_window(WindowId window, const char* control) {
  // Posted without waiting; the repaint happens later, if the window still exists then.
  post_to_ui([window, name = name_of(control)] {
    LiveWindow* w = live(window);
    TopWindow* top = top_of(w);
    if (top == nullptr) return;
    QWidget* widget = name.empty() ? top : widget_of(control_of(*w, name));
    if (widget != nullptr) widget->repaint();
  });
}

// ---- Properties --------------------------------------------------------------------------

int get_property_int(WindowId window, const char* control, Prop prop) {
  return ask_ui<int>(
      [window, name = name_of(control), prop] { return get_int_now(window, name, prop); });
}

Text get_property_text(WindowId window, const char* control, Prop prop) {
  return ask_ui<Text>(
      [window, name = name_of(control), prop] { return get_text_now(window, name, prop); });
}

void set_property(WindowId window, const char* control, Prop prop, int value) {
  // Setters post and return at once, while getters wait on the UI thread for their answer.
  post_to_ui(
      [window, name = name_of(control), prop, value] { set_int_now(window, name, prop, value); });
}

void set_property(WindowId window, const char* control, Prop prop, const Text& value) {
  post_to_ui([window, name = name_of(control), prop, value] {
    set_value_now(window, name, prop, PropertyValue{value});
  });
}

void set_property(WindowId window, const char* control, Prop prop, const Bytes& value) {
  post_to_ui([window, name = name_of(control), prop, value] {
    set_value_now(window, name, prop, PropertyValue{value});
  });
}

void focus_control(WindowId window, const char* control) {
  post_to_ui([window, name = name_of(control)] {
    LiveWindow* w = live(window);
    TopWindow* top = top_of(w);
    if (top == nullptr) return;
    Control* c = control_of(*w, name);
    QWidget* widget = widget_of(c);
    // A missing control, or one that takes no focus, is left alone.
    if (widget == nullptr || widget->focusPolicy() == Qt::NoFocus) return;
    // Without a window manager a press does not always make the window the one keys go to.
    if (top->isVisible() && !top->isActiveWindow()) top->activateWindow();
    // A control that does not take focus itself gets plain widget focus.
    if (!c->take_focus()) widget->setFocus(Qt::OtherFocusReason);
  });
}

std::string current_event_control() {
  if (!on_ui_thread()) return {};
  const auto& stack = state().event_controls;
  // The innermost handler's control; the empty name for a window event or outside any handler.
  return stack.empty() ? std::string() : stack.back();
}

// ---- Workers -------------------------------------------------------------------------------

bool start_thread(void (*routine)()) { return spawn(routine); }

bool start_thread_for(std::optional<WindowId> window, void (*routine)()) {
  return spawn(routine, window);
}

void set_thread_start_failure_for_testing(std::function<bool(void (*)())> fails) {
  std::lock_guard lock(g_start_failure_mutex);
  g_start_fails = std::move(fails);
}

std::intptr_t start_native_thread(void (*routine)(), void* parameter, unsigned long* thread_id) {
  // Our routines take no argument; the parameter is accepted and not used.
  (void)parameter;
  // The returned handle and id come from counters (handles from 0x1000 in steps of 4, ids from 1),
  // not from the system; 0 reports failure.
  static std::atomic<std::intptr_t> next_handle{0x1000};
  static std::atomic<unsigned long> next_id{1};
  if (!spawn(routine)) return 0;
  if (thread_id != nullptr) *thread_id = next_id.fetch_add(1);
  return next_handle.fetch_add(4);
}

int live_worker_count() {
  // A snapshot taken under the mutex; it may change as soon as the lock is released.
  std::lock_guard lock(workers().mutex);
  return workers().live;
}
