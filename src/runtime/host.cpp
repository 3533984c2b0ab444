// The host: the real one on Qt, and the recording one for tests.
#include "runtime/host.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWindow>
#include <cmath>
#include <string_view>

#include "runtime/internal.h"

namespace {

QString qs(const Text& gbk_text) { return QString::fromStdString(utf8_from_gbk(gbk_text)); }

ScreenRect screen_rect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

class QtHost : public Host {
 public:
  ~QtHost() override { delete tray_.data(); }

  bool open_url(const std::string& url) override {
    // Only web addresses leave for the browser, whole, never through a shell.
    const std::optional<std::string> address = web_address(url);
    return address &&
           QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(*address)));
  }

  void show_box(const Text& title, const Text& text, int delay_ms,
                std::function<void()> on_closed) override {
    auto* box = new QMessageBox(QMessageBox::Information, qs(title), qs(text), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A worker's box must not hold up the windows of the UI thread; the UI thread's own is
    // modal for it, as its caller waits.
    box->setWindowModality(rt::box_from_worker() ? Qt::NonModal : Qt::ApplicationModal);
    QObject::connect(box, &QDialog::finished, box, [on_closed = std::move(on_closed)] {
      if (on_closed) on_closed();
    });
    if (delay_ms > 0) {
      QTimer::singleShot(delay_ms, box, [box] { box->done(QMessageBox::Ok); });
    }
    std::erase_if(boxes_, [](const OpenBox& b) { return b.box.isNull(); });
    boxes_.push_back(OpenBox{box, rt::box_pinned_to()});
    box->winId();  // the native window that is made transient below
    belong_to(*box, rt::box_owner(boxes_.back().pinned));
    box->show();
  }

  void raise_boxes(WindowId shown) override {
    for (const OpenBox& open : boxes_) {
      QMessageBox* box = open.box.data();
      if (box == nullptr || !box->isVisible() || !belong_to(*box, rt::box_owner(open.pinned))) {
        continue;
      }
      // A window manager reads whom a window is transient for when the window is mapped.
      box->hide();
      box->show();
    }
    // In the order they were shown, so the newest stays in front. Only in front of the window
    // they speak for: raising a box above another window would bring its owner along.
    for (const OpenBox& open : boxes_) {
      QMessageBox* box = open.box.data();
      if (box != nullptr && box->isVisible() && rt::box_owner(open.pinned) == shown) box->raise();
    }
  }

  int yes_no_box(const Text& caption, const Text& text) override {
    const auto answer =
        QMessageBox::question(nullptr, qs(caption), qs(text), QMessageBox::Yes | QMessageBox::No);
    return answer == QMessageBox::Yes ? IDYES : IDNO;
  }

  DisplayMode display_mode() override {
    DisplayMode mode;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return mode;
    // Qt's geometry is already in the pixels the windows are laid out in; a scaled screen
    // (150 % and the like) is smaller in these than in device pixels.
    mode.bits_per_pixel = screen->depth();
    mode.width = screen->geometry().width();
    mode.height = screen->geometry().height();
    mode.frequency = static_cast<int>(std::lround(screen->refreshRate()));
    return mode;
  }

  DisplayArea display_area() override {
    DisplayArea area;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return area;
    area.screen = screen_rect(screen->geometry());
    area.available = screen_rect(screen->availableGeometry());
    return area;
  }

  void set_clipboard_text(const Text& text) override {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(qs(text));
  }

  void set_tray_icon(const Bytes& icon, const Text& tip,
                     std::function<void(int)> on_event) override {
    if (tray_.isNull()) {
      tray_ = new QSystemTrayIcon();
      QObject::connect(tray_.data(), &QSystemTrayIcon::activated, tray_.data(),
                       [this](QSystemTrayIcon::ActivationReason reason) {
                         int code = 0;
                         switch (reason) {
                           case QSystemTrayIcon::Trigger:
                             code = 1;
                             break;
                           case QSystemTrayIcon::DoubleClick:
                             code = 2;
                             break;
                           case QSystemTrayIcon::Context:
                             code = 3;
                             break;
                           default:
                             return;
                         }
                         // A copy: the handler may set the icon again.
                         const auto deliver = on_event_;
                         if (deliver) deliver(code);
                       });
    }
    QPixmap pixmap;
    pixmap.loadFromData(icon.data(), static_cast<uint>(icon.size()));
    tray_->setIcon(QIcon(pixmap));
    tray_->setToolTip(qs(tip));
    on_event_ = std::move(on_event);
    tray_->show();
  }

  void remove_tray_icon() override {
    on_event_ = nullptr;
    if (!tray_.isNull()) tray_->hide();
  }

  bool tray_available() override { return QSystemTrayIcon::isSystemTrayAvailable(); }

 private:
  // Makes the box transient for the owner's window, so that a stacking window manager keeps it
  // above that window; with no owner, Qt's default (the program's hidden leader window). True
  // when that changed.
  static bool belong_to(QMessageBox& box, std::optional<WindowId> owner) {
    QWindow* own = box.windowHandle();
    const QWidget* owner_widget = owner ? find_window_widget(*owner) : nullptr;
    QWindow* target = owner_widget != nullptr ? owner_widget->windowHandle() : nullptr;
    if (own == nullptr || own->transientParent() == target) return false;
    own->setTransientParent(target);
    return true;
  }

  QPointer<QSystemTrayIcon> tray_;
  std::function<void(int)> on_event_;
  struct OpenBox {
    QPointer<QMessageBox> box;       // null once deleted
    std::optional<WindowId> pinned;  // the window it was asked for on behalf of
  };
  std::vector<OpenBox> boxes_;  // shown by show_box
};

std::mutex g_host_mutex;
std::unique_ptr<Host>& host_slot() {
  static auto* slot = new std::unique_ptr<Host>();
  return *slot;
}

std::string line(const std::string& what, const Text& a, const Text& b = {}) {
  std::string out = what;
  out += ' ';
  out += a;
  if (!b.empty()) {
    out += " | ";
    out += b;
  }
  return out;
}

}  // namespace

// Blanks are trimmed and encoded as a browser's address bar does with a pasted link; control
// bytes are refused outright, since they could split the address on its way. Bytes that are
// common in shop links but not allowed raw in a URL (a bare "%", braces, "^", a backslash, a
// backtick, a double quote and the like) are percent-encoded, and escapes already there are
// kept, so the browser asks for exactly the address given. Non-ASCII text is left to QUrl: a
// host becomes its IDNA form, the rest UTF-8 escapes.
std::optional<std::string> web_address(const std::string& utf8) {
  const std::size_t first = utf8.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const std::string_view given =
      std::string_view(utf8).substr(first, utf8.find_last_not_of(' ') - first + 1);
  for (const char c : given) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return std::nullopt;
  }
  const std::string lower =
      QByteArray::fromStdString(std::string(given.substr(0, 8))).toLower().toStdString();
  if (!lower.starts_with("http://") && !lower.starts_with("https://")) return std::nullopt;

  static constexpr char hex[] = "0123456789ABCDEF";
  static constexpr std::string_view not_raw = " \"<>\\^`{|}";
  QByteArray encoded;
  encoded.reserve(static_cast<qsizetype>(given.size()));
  for (std::size_t i = 0; i < given.size(); ++i) {
    const char c = given[i];
    const bool escape = c == '%' ? !(i + 2 < given.size() && is_hex_digit(given[i + 1]) &&
                                     is_hex_digit(given[i + 2]))
                                 : not_raw.find(c) != std::string_view::npos;
    if (!escape) {
      encoded += c;
      continue;
    }
    const auto b = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += hex[b >> 4];
    encoded += hex[b & 0x0F];
  }
  const QUrl address = QUrl::fromEncoded(encoded, QUrl::StrictMode);
  if (!address.isValid() || address.host().isEmpty() ||
      (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https"))) {
    return std::nullopt;
  }
  return address.toEncoded().toStdString();
}

void rt::load_standard_button_texts() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  // Whatever the machine's locale: every other text of the program is Chinese. Without the
  // file the buttons keep Qt's own words.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_zh_CN"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

std::unique_ptr<Host> make_qt_host() { return std::make_unique<QtHost>(); }

Host& host() {
  std::lock_guard lock(g_host_mutex);
  auto& slot = host_slot();
  if (!slot) slot = make_qt_host();
  return *slot;
}

void set_host(std::unique_ptr<Host> new_host) {
  std::unique_ptr<Host> old;
  {
    std::lock_guard lock(g_host_mutex);
    old = std::exchange(host_slot(), std::move(new_host));
  }
}

// ---- RecordingHost -------------------------------------------------------------------------

bool RecordingHost::open_url(const std::string& url) {
  std::lock_guard lock(mutex_);
  urls_.push_back(url);
  log_.push_back(line("open_url", url));
  return true;
}

void RecordingHost::show_box(const Text& title, const Text& text, int delay_ms,
                             std::function<void()> on_closed) {
  {
    std::lock_guard lock(mutex_);
    boxes_.push_back(Box{title, text, delay_ms, false, rt::box_from_worker(),
                         rt::box_owner(rt::box_pinned_to())});
    log_.push_back(line("box", title, text));
    if (hold_) {
      held_.push_back(std::move(on_closed));
      return;
    }
  }
  if (on_closed) on_closed();
}

void RecordingHost::raise_boxes(WindowId /*shown*/) {
  std::lock_guard lock(mutex_);
  log_.push_back("raise_boxes");
}

int RecordingHost::yes_no_box(const Text& caption, const Text& text) {
  std::lock_guard lock(mutex_);
  boxes_.push_back(Box{caption, text, 0, true, rt::box_from_worker(), rt::box_owner()});
  log_.push_back(line("yes_no", caption, text));
  return yes_no_answer_;
}

DisplayMode RecordingHost::display_mode() {
  std::lock_guard lock(mutex_);
  return mode_;
}

DisplayArea RecordingHost::display_area() {
  std::lock_guard lock(mutex_);
  DisplayArea area;
  area.screen = ScreenRect{0, 0, mode_.width, mode_.height};
  area.available = available_.value_or(area.screen);
  return area;
}

void RecordingHost::set_clipboard_text(const Text& text) {
  std::lock_guard lock(mutex_);
  clipboard_.push_back(text);
  log_.push_back(line("clipboard", text));
}

void RecordingHost::set_tray_icon(const Bytes& icon, const Text& tip,
                                  std::function<void(int)> on_event) {
  (void)icon;
  std::lock_guard lock(mutex_);
  ++tray_sets_;
  tray_present_ = true;
  tray_tip_ = tip;
  tray_event_ = std::move(on_event);
  log_.push_back(line("tray_icon", tip));
}

void RecordingHost::remove_tray_icon() {
  std::lock_guard lock(mutex_);
  tray_present_ = false;
  tray_event_ = nullptr;
  log_.push_back("tray_removed");
}

bool RecordingHost::tray_available() {
  std::lock_guard lock(mutex_);
  return tray_available_;
}

void RecordingHost::set_tray_available(bool available) {
  std::lock_guard lock(mutex_);
  tray_available_ = available;
}

std::vector<std::string> RecordingHost::opened_urls() const {
  std::lock_guard lock(mutex_);
  return urls_;
}

std::vector<RecordingHost::Box> RecordingHost::boxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

std::vector<Text> RecordingHost::clipboard_texts() const {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

int RecordingHost::tray_icon_sets() const {
  std::lock_guard lock(mutex_);
  return tray_sets_;
}

bool RecordingHost::tray_icon_present() const {
  std::lock_guard lock(mutex_);
  return tray_present_;
}

Text RecordingHost::tray_tip() const {
  std::lock_guard lock(mutex_);
  return tray_tip_;
}

void RecordingHost::set_display_mode(DisplayMode mode) {
  std::lock_guard lock(mutex_);
  mode_ = mode;
  available_.reset();
}

void RecordingHost::set_available_area(ScreenRect area) {
  std::lock_guard lock(mutex_);
  available_ = area;
}

void RecordingHost::set_yes_no_answer(int answer) {
  std::lock_guard lock(mutex_);
  yes_no_answer_ = answer;
}

void RecordingHost::set_hold_boxes(bool hold) {
  std::lock_guard lock(mutex_);
  hold_ = hold;
}

void RecordingHost::close_boxes() {
  std::vector<std::function<void()>> held;
  {
    std::lock_guard lock(mutex_);
    held.swap(held_);
  }
  // A box's closing is reported on the UI thread, as a real box's is.
  for (auto& on_closed : held) {
    if (on_closed) post_to_ui(std::move(on_closed));
  }
}

void RecordingHost::click_tray(int code) {
  std::function<void(int)> deliver;
  {
    std::lock_guard lock(mutex_);
    if (!tray_present_) return;
    deliver = tray_event_;
    log_.push_back("tray_click " + std::to_string(code));
  }
  if (deliver) post_to_ui([deliver, code] { deliver(code); });
}

std::vector<std::string> RecordingHost::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}
