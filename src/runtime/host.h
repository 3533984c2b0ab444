// Everything that leaves the process goes through one host: the browser, message boxes, the
// display mode, the clipboard and the tray. The real host uses Qt; tests install a recording
// host so that no test opens a browser or waits on a modal box.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/runtime.h"

class Host {
 public:
  virtual ~Host() = default;
  // The address in UTF-8, as web_address gives it; the Qt host opens nothing it refuses.
  // False when the desktop could not hand it to a browser. UI thread only.
  virtual bool open_url(const std::string& url) = 0;
  // Shows a box and returns at once; on_closed runs on the UI thread when it has closed (by
  // the user, or by itself after delay_ms when that is above 0). The box belongs to the window
  // it speaks for (rt::box_owner), so that a window manager keeps it above that window. UI
  // thread only.
  virtual void show_box(const Text& title, const Text& text, int delay_ms,
                        std::function<void()> on_closed) = 0;
  // The run time has shown a window: every box still open is handed to the window it now
  // speaks for, and those that speak for the window shown are put in front of it, so that no
  // box is left behind it. UI thread only.
  virtual void raise_boxes(WindowId shown) = 0;
  // Modal yes/no box on the UI thread; 5 for Yes, 6 for No.
  virtual int yes_no_box(const Text& caption, const Text& text) = 0;
  virtual DisplayMode display_mode() = 0;
  virtual DisplayArea display_area() = 0;
  virtual void set_clipboard_text(const Text& text) = 0;
  // on_event gets the tray_notify codes (1, 2, 3). UI thread only.
  virtual void set_tray_icon(const Bytes& icon, const Text& tip,
                             std::function<void(int)> on_event) = 0;
  virtual void remove_tray_icon() = 0;
  // Whether the desktop has a tray that shows icons. UI thread only.
  virtual bool tray_available() = 0;
};

std::unique_ptr<Host> make_qt_host();
// The host in use; the Qt host unless set_host installed another.
Host& host();
void set_host(std::unique_ptr<Host> host);

// Records every call. Boxes close at once unless hold_boxes is set; then they stay until
// close_boxes(). yes_no answers with yes_no_answer.
class RecordingHost : public Host {
 public:
  struct Box {
    Text title;
    Text text;
    int delay_ms;
    bool yes_no;
    bool from_worker;               // asked for from a worker thread
    std::optional<WindowId> owner;  // the window it speaks for, when it was shown
  };

  bool open_url(const std::string& url) override;  // logged and kept; true
  void show_box(const Text& title, const Text& text, int delay_ms,
                std::function<void()> on_closed) override;
  void raise_boxes(WindowId shown) override;  // logged as "raise_boxes"
  int yes_no_box(const Text& caption, const Text& text) override;
  DisplayMode display_mode() override;
  // The screen is the display mode's size at 0, 0; the available area the whole screen unless
  // set_available_area says otherwise.
  DisplayArea display_area() override;
  void set_clipboard_text(const Text& text) override;
  void set_tray_icon(const Bytes& icon, const Text& tip,
                     std::function<void(int)> on_event) override;
  void remove_tray_icon() override;
  bool tray_available() override;  // true unless set_tray_available(false)

  // Thread-safe views and settings for tests.
  std::vector<std::string> opened_urls() const;
  std::vector<Box> boxes() const;
  std::vector<Text> clipboard_texts() const;
  int tray_icon_sets() const;
  bool tray_icon_present() const;
  Text tray_tip() const;
  // Also makes the whole screen available again.
  void set_display_mode(DisplayMode mode);
  void set_available_area(ScreenRect area);
  void set_yes_no_answer(int answer);
  void set_hold_boxes(bool hold);
  void set_tray_available(bool available);
  void close_boxes();         // closes every held box (UI thread or any thread)
  void click_tray(int code);  // delivers a tray_notify code
  // Every call in order, one line each, for tests that check the order of effects.
  std::vector<std::string> log() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> urls_;
  std::vector<Box> boxes_;
  std::vector<Text> clipboard_;
  std::vector<std::string> log_;
  std::vector<std::function<void()>> held_;
  DisplayMode mode_{32, 1920, 1080, 60};
  std::optional<ScreenRect> available_;
  int yes_no_answer_ = 6;
  bool hold_ = false;
  int tray_sets_ = 0;
  bool tray_present_ = false;
  bool tray_available_ = true;
  Text tray_tip_;
  std::function<void(int)> tray_event_;
};
