// The application run time: window templates, windows and their controls addressed by name,
// events, timers, the message loop, worker threads and the hand-over of work from workers to
// the user-interface thread, message boxes, clipboard and tray.
//
// Every call below may be made from any thread unless it says otherwise. A call made on a
// worker is carried out on the user-interface thread: calls without a result are posted,
// calls with a result wait for it. Calls addressed to a window that does not exist (never
// loaded, or destroyed) do nothing and return empty values (0, "", false).
//
// Windows and controls are named as their templates name them (UTF-8 identifiers); a null
// or empty control name addresses the window itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/text.h"

enum class WindowId { main_window, splash_window, coupon_window };

enum class ControlKind {
  WindowEx,        // the window skin
  PictureEx,       // a picture (or a skinned bar)
  LabelEx,         // a text label
  EditboxEx,       // a one-line edit box
  ButtonEx,        // a skinned button
  SuperbuttonEx,   // a skinned button with a caption and a font
  IconboxEx,       // the paged list of product cards
  Timer,           // never drawn
  StandardButton,  // the platform's plain push button
};

// Control.left ... IconboxEx.paged. Integers unless marked.
enum class Prop {
  left,
  top,
  width,
  height,
  timer_period,  // Timer.period, ms; 0 stops
  caption,       // LabelEx.caption (Text); also a button's caption
  content,       // EditboxEx.content (Text)
  font,          // SuperbuttonEx.font (Bytes: a kit font value)
  opacity,       // PictureEx.opacity 0..255
  cell_width,    // IconboxEx.*
  cell_height,
  column_spacing,
  row_spacing,
  paged,
};

enum class EventKind {
  window_created,
  tray_notify,  // arg1: 1 left button up, 2 left double click, 3 right button up / menu
  timer_tick,
  button_clicked,    // StandardButton
  clicked,           // ButtonEx.clicked and SuperbuttonEx.clicked
  left_button_down,  // LabelEx / EditboxEx; arg1, arg2: x, y
  item_clicked,      // IconboxEx; arg1: 1-based item, arg2: element under the pointer (or 0)
  mouse_entered,     // PictureEx
  mouse_left,        // PictureEx
  mouse_moved,       // PictureEx; never bound by our templates
};

struct Event {
  WindowId window;
  std::string control;  // empty for window events
  EventKind kind;
  int arg1 = 0;
  int arg2 = 0;
};
using Handler = std::function<void(const Event&)>;

// A kit font: face (GBK), size in pixels, GDI+ style (0 regular, 1 bold, 2 italic,
// 3 bold italic), alpha and the kit's mode value.
struct FontSpec {
  Text face;
  int size = 12;
  int style = 0;
  int alpha = 255;
  int mode = 0;
};

struct Binding {
  EventKind kind;
  Handler handler;
};

struct ControlTemplate {
  ControlKind kind;
  std::string name;
  int left = 0, top = 0, width = 0, height = 0;
  Text caption;                  // caption, content or label text (GBK)
  std::optional<FontSpec> font;  // empty: the kit's default font
  int timer_period = 0;          // Timer
  int opacity = 255;             // PictureEx
  int cell_width = 0, cell_height = 0, column_spacing = 0, row_spacing = 0;  // IconboxEx
  bool paged = false;                                                        // IconboxEx
  std::string skin;           // a look the kit draws itself ("" = the kind's default)
  Bytes picture;              // PictureEx: an encoded picture (PNG, JPEG, ICO ...)
  std::vector<Bytes> frames;  // PictureEx: frames of an animation shown in turn, repeating
  int frame_ms = 0;           // time each frame stays
  bool tab_stop = false;      // StandardButton
  std::vector<Binding> bindings;
};

// A control of the given kind, name, place and size, every other setting at its default.
inline ControlTemplate control_template(ControlKind kind, std::string name, int left = 0,
                                        int top = 0, int width = 0, int height = 0) {
  ControlTemplate c;
  c.kind = kind;
  c.name = std::move(name);
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  return c;
}

struct WindowTemplate {
  WindowId id;
  std::string name;           // "main_window" ...
  int width = 0, height = 0;  // outer size
  bool visible_at_creation = true;
  bool frameless = true;  // no native frame or title bar
  Text native_title;      // the title bar's text (framed windows)
  Text skin_title;        // the title text the skin paints (frameless windows)
  std::optional<FontSpec> skin_title_font;
  bool taskbar_button = true;
  bool minimise_box = false;
  std::vector<ControlTemplate> controls;  // template order = stacking order, first on top
  std::vector<Binding> bindings;          // window_created, tray_notify
};

// Our three templates (defined with the forms).
std::vector<WindowTemplate> window_templates();

// Makes the Qt application if there is none, forgets every window and exit routine of an
// earlier run and loads the given templates. init_runtime() loads window_templates().
void init_runtime_with(std::vector<WindowTemplate> templates);
void init_runtime();

// User-interface thread only.
void register_exit_routine(void (*routine)());
bool load_start_window(WindowId window);  // created hidden whatever the template says
bool load_window(WindowId window, std::optional<WindowId> parent = std::nullopt,
                 bool modal = false);  // an open window is restored and activated instead
int run_message_loop();  // until no window is left; then stop flag, workers, exit routines

void destroy_window(WindowId window);  // queued; carried out by the message loop
bool window_exists(WindowId window);

// Native handles: any non-zero value that names one window or control while it exists.
using WindowHandle = std::intptr_t;
WindowHandle window_handle(WindowId window, const char* control = nullptr);
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
// Minimised the desktop's ordinary way: to the task bar or the window manager's list, from
// where the user brings it back; SW_SHOWNORMAL brings it back too.
inline constexpr int SW_MINIMIZE = 6;
void show_window_async(WindowHandle handle, int show_command);
bool window_visible(WindowId window);
// Repaints the invalid area of a window (null control) or a control at once.
void refresh_window(WindowId window, const char* control = nullptr);

// Control properties. Writing width or height keeps the place; writing left or top moves.
int get_property_int(WindowId window, const char* control, Prop prop);
Text get_property_text(WindowId window, const char* control, Prop prop);
void set_property(WindowId window, const char* control, Prop prop, int value);
void set_property(WindowId window, const char* control, Prop prop, const Text& value);
void set_property(WindowId window, const char* control, Prop prop, const Bytes& value);

// Gives a control the keyboard focus, activating its window when it is shown, so that what is
// typed next lands in the control. An edit box that had no focus gets its text cursor at the end.
void focus_control(WindowId window, const char* control);

// The control whose event is being handled (UI thread, inside a handler), or "".
std::string current_event_control();

// Workers: detached threads that the run time counts. The routine runs with no argument.
bool start_thread(void (*routine)());
// A worker whose message boxes speak for `window`, when one is given, while it is shown,
// whichever window is shown first: the boxes of a press in the coupon window stay in front of
// that window. Without one, the same as start_thread.
bool start_thread_for(std::optional<WindowId> window, void (*routine)());
// Returns a non-zero stand-in for a thread handle, or 0 when no thread was created.
std::intptr_t start_native_thread(void (*routine)(), void* parameter, unsigned long* thread_id);
int live_worker_count();

// Hand-over to the user-interface thread. On the UI thread both run the work at once.
bool on_ui_thread();
void post_to_ui(std::function<void()> work);
// Runs the work on the UI thread and waits for it. Returns false (work not run) once the
// message loop has ended.
bool run_on_ui(const std::function<void()>& work);

// While a UiBatch lives on a worker, the calls without a result that this thread makes are
// gathered and handed over together: when a call with a result is made, when flush() is
// called, and when the batch ends. Order is kept. Keeps long fills from flooding the queue.
class UiBatch {
 public:
  UiBatch();
  ~UiBatch();
  UiBatch(const UiBatch&) = delete;
  UiBatch& operator=(const UiBatch&) = delete;
  void flush();
};

// The platform's message box: text, buttons (4 = Yes and No), caption "信息：" unless given.
// Returns 5 for Yes, 6 for No, 1 for OK. UI thread only; modal.
inline constexpr int MB_YESNO = 4;
inline constexpr int IDYES = 5;
inline constexpr int IDNO = 6;
int message_box(const Text& text, int buttons, const Text& caption = {});

// A message box with a title, a text and a delay after which it closes itself (0: never).
// Modal in the calling thread: returns when the box has closed. A worker's box is shown by
// the UI thread while the worker waits; the UI thread is never held up by it.
void kit_box(const Text& title, const Text& text, int delay_ms);

void set_clipboard_text(const Text& text);
// Gives the window its one tray icon (changed in place when it has one); clicks come back as
// the window's tray_notify event; the icon goes with the window.
void set_tray_icon(WindowId window, const Bytes& icon, const Text& tip);
// Whether the desktop shows tray icons; where it does not, an icon is seen by nobody, and a
// window hidden to it is lost to the user.
bool tray_available();
// The address as the desktop's browser is to receive it, or nothing when it is none to open:
// only an absolute http:// or https:// address with a host. Blanks around it are dropped;
// blanks inside it, like every byte a browser would encode, are percent-encoded, and escapes
// already there kept. Control bytes are refused. UTF-8 in and out; any thread.
std::optional<std::string> web_address(const std::string& utf8);
// Hands an address to the desktop's browser, as one argument, in the form web_address gives it.
// Returns at once whether it does: false, and nothing is opened, when web_address refuses it.
// When the desktop then cannot open it (no browser to hand it to), on_failure, if given, runs
// on a worker of its own, whose boxes speak for `speaks_for` when that is given.
bool shell_open(const std::string& url, void (*on_failure)() = nullptr,
                std::optional<WindowId> speaks_for = std::nullopt);
// What became of an address handed to the desktop by shell_open_now.
enum class OpenResult {
  opened,
  refused,     // web_address refused it: nothing was handed on
  not_opened,  // the desktop could not hand it to a browser
};
// Hands the address to the desktop's browser as shell_open does, but now, and returns what became
// of it, so that the caller can say a failure before it goes on.
OpenResult shell_open_now(const std::string& url);

struct DisplayMode {
  int bits_per_pixel = 0;
  int width = 0;
  int height = 0;
  int frequency = 0;
};
// The primary display's current mode; all zero when it cannot be read. Width and height are in
// the pixels windows are laid out in, not the device's.
DisplayMode current_display_mode();

// A rectangle of the desktop, in the pixels windows are laid out in.
struct ScreenRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};
// The primary screen whole, and the part of it that panels and task bars leave to windows.
// Empty rectangles when they cannot be read.
struct DisplayArea {
  ScreenRect screen;
  ScreenRect available;
};
DisplayArea current_display_area();
