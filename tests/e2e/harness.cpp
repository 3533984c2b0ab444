/*
 * Runs the program against a local HTTP store and drives it from a second thread. TestStore serves
 * files from a map guarded by one mutex, records each request and reply as events, and lets a test
 * hold, hang, delay or trickle answers; stop and restart rebind the same port so addresses stay
 * valid. The builders turn Product records into category and home files, wrap them for the store
 * and put pictures whose colour comes from their address. run_program exports the store's address,
 * starts a driver thread for the user's steps and runs the program's entry on the calling thread.
 * The waits combine polling of worker counts with round trips through run_on_ui.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "browser/new_run.h"
#include "browser/program.h"
#include "forms/names.h"
#include "kit/iconbox.h"
#include "kit/kit.h"
#include "net/payload.h"

// Qt, GLib and the test store's HTTP library are not built with ThreadSanitizer: the threads of
// Qt's own pool (image conversion and painting), GLib's main context and the store's pool of
// connection threads synchronise in code it cannot see, so their memory calls look like races.
// What the program's own code does stays checked.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libglib-2.0.so.0\n"
         "called_from_lib:libcpp-httplib.so\n";
}

// Port 0 lets the server pick any free port; base_url and restart reuse the one it chose.
TestStore::TestStore() { listen(0); }

void TestStore::listen(int port) {
  server_ = std::make_unique<httplib::Server>();
  // The request is logged under the lock before the wait, so a test can count a request that is
  // still being held.
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    File file;
    bool found = false;
    {
      std::unique_lock lock(mutex_);
      StoreRequest r;
      r.method = req.method;
      r.target = req.target;
      r.path = req.path;
      r.version = req.version;
      for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
      requests_.push_back(std::move(r));
      events_.push_back("GET " + req.path);
      // A missing path counts as not held and gets its 404 at once; release, answer and stop all
      // notify this wait.
      released_.wait(lock, [&] {
        auto it = files_.find(req.path);
        return stopping_ || (!hung_ && (it == files_.end() || !it->second.held));
      });
      // The File is copied under the lock, so a put_raw that lands during the reply does not
      // change it.
      auto it = files_.find(req.path);
      if (it != files_.end()) {
        file = it->second;
        found = true;
      }
    }
    if (!found) {
      res.status = 404;
      res.set_content("<html>not found</html>", "text/html");
    } else {
      // The delay sleeps without the lock, so other requests are logged and answered meanwhile.
      if (file.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(file.delay_ms));
      res.status = file.status;
      if (file.trickle_ms > 0) {
        // Each call sends one byte after one interval, so a 100-byte body at 10 ms takes about a
        // second; returning false when the store stops ends the reply early.
        res.set_content_provider(
            file.body.size(), file.content_type,
            [this, body = file.body, interval = std::chrono::milliseconds(file.trickle_ms)](
                std::size_t offset, std::size_t, httplib::DataSink& sink) {
              {
                // A store that goes stops its trickles: its threads are joined.
                std::unique_lock lock(mutex_);
                if (released_.wait_for(lock, interval, [this] { return stopping_; })) return false;
              }
              return sink.write(body.data() + offset, 1);
            });
      } else {
        res.set_content(file.body, file.content_type.c_str());
      }
    }
    // Logged when the handler returns; with a trickle, the bytes are still to come.
    std::lock_guard lock(mutex_);
    events_.push_back("reply " + req.path);
  });
  bool bound = false;
  if (port == 0) {
    // httplib returns a negative value when it cannot bind, so only a positive port counts as
    // bound.
    port_ = server_->bind_to_any_port("127.0.0.1");
    bound = port_ > 0;
  } else {
    // The port was ours a moment ago; another process may hold it briefly while it closes.
    for (int attempt = 0; attempt < 200; ++attempt) {
      if ((bound = server_->bind_to_port("127.0.0.1", port))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  if (!bound) {
    throw std::runtime_error("the test store cannot listen on 127.0.0.1:" +
                             (port == 0 ? std::string("any port") : std::to_string(port)));
  }
  // Reset before the thread starts, so the wait below sees this run's result and not the previous
  // one's.
  listen_returned_ = false;
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listen_returned_ = true;
  });
  // Until the server runs, stop() would not reach it; one that gave up does not run at all.
  wait_until_serving_or_ended();
  // A listen that returned without ever running leaves a thread to join before throwing.
  if (!server_->is_running()) {
    thread_.join();
    throw std::runtime_error("the test store on port " + std::to_string(port_) +
                             " did not start serving");
  }
}

void TestStore::wait_until_serving_or_ended() const {
  // Polls each millisecond with no timeout; it ends once the server runs or the listen call
  // returns.
  while (!server_->is_running() && !listen_returned_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// stop() reaches only a running server, and only once.
void TestStore::close_listener() {
  // Not joinable after a failed listen or an earlier close, so repeated calls do nothing.
  if (!thread_.joinable()) return;  // never served
  wait_until_serving_or_ended();
  server_->stop();
  thread_.join();
}

TestStore::~TestStore() { stop(); }

void TestStore::stop() {
  {
    std::lock_guard lock(mutex_);
    // stopped_ makes a second stop, including the one from the destructor, return at once.
    if (stopped_) return;
    stopped_ = true;
    // stopping_ frees every handler waiting on a hold or hang and ends every trickle.
    stopping_ = true;
  }
  released_.notify_all();
  close_listener();
}

void TestStore::restart() {
  // Only a stopped store restarts; its files and logged requests stay, and the hang is cleared.
  if (!stopped_) return;
  {
    std::lock_guard lock(mutex_);
    stopped_ = false;
    stopping_ = false;
    hung_ = false;
  }
  listen(port_);
}

// Unlike hold, this holds every path until answer or stop.
void TestStore::hang() {
  std::lock_guard lock(mutex_);
  hung_ = true;
}

void TestStore::answer() {
  {
    std::lock_guard lock(mutex_);
    hung_ = false;
  }
  released_.notify_all();
}

std::string TestStore::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TestStore::put_wrapped(const std::string& path, const Text& plain) {
  put_raw(path, wrap_for_store(plain));
}

std::string wrap_for_store(const Text& plain) { return wrap_payload(plain, unwrap_key()); }

// files_[path] reuses an existing entry, so hold, delay and trickle set earlier for the path
// survive a new body.
void TestStore::put_raw(const std::string& path, std::string body, int status,
                        std::string content_type) {
  std::lock_guard lock(mutex_);
  File& f = files_[path];
  f.body = std::move(body);
  f.status = status;
  f.content_type = std::move(content_type);
}

// Removes hold, delay and trickle along with the body; later requests get 404.
void TestStore::remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

// On an unknown path this adds an entry, so that path is then answered from a default File, not
// with 404.
void TestStore::hold(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_[path].held = true;
}

void TestStore::release(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    files_[path].held = false;
  }
  released_.notify_all();
}

void TestStore::delay(const std::string& path, int ms) {
  std::lock_guard lock(mutex_);
  files_[path].delay_ms = ms;
}

void TestStore::trickle(const std::string& path, int interval_ms) {
  std::lock_guard lock(mutex_);
  files_[path].trickle_ms = interval_ms;
}

std::vector<StoreRequest> TestStore::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Counts by path, not target, so a query string does not split the count.
int TestStore::request_count(const std::string& path) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const StoreRequest& r : requests_) n += r.path == path ? 1 : 0;
  return n;
}

// from is an index into the log, such as a requests().size() taken earlier; one past the end gives
// an empty list.
std::vector<std::string> TestStore::paths(std::size_t from) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (std::size_t i = from; i < requests_.size(); ++i) out.push_back(requests_[i].path);
  return out;
}

std::vector<std::string> TestStore::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

// Tags come in a fixed order; the shop and coupon links end with "~", and an empty coupon leaves
// its field empty. Picture and links are not passed through gbk.
Text product_record(const Product& p) {
  Text r = gbk("商品图片[") + p.picture + "]" + gbk("商品名字[") + gbk(p.name) + "]" +
           gbk("商品价格[") + gbk(p.price) + "]" + gbk("商品说明[") + gbk(p.description) + "]" +
           gbk("商品链接[") + p.shop + "~]" + gbk("商品有效期[") + gbk(p.validity) + "]";
  r += gbk("优惠券链接[") + (p.coupon.empty() ? std::string() : p.coupon + "~") + "]";
  return r;
}

// Every record is followed by "|", so two products give "r1|r2|" and then the closing piece.
Text catalogue(const std::vector<Product>& products, const std::string& closing) {
  Text text;
  for (const Product& p : products) text += product_record(p) + "|";
  return text + gbk(closing);
}

Text home_catalogue(const std::vector<Product>& products, const std::string& time) {
  return catalogue(products, "更新[" + time + "]");
}

std::vector<Product> numbered_products(const std::string& prefix, int n, const TestStore* store) {
  std::vector<Product> out;
  for (int i = 1; i <= n; ++i) {
    Product p;
    p.name = prefix + std::to_string(i);
    p.shop = "http://shop.example/" + prefix + std::to_string(i);
    if (store != nullptr) p.picture = store->base_url() + "/pic/" + prefix + std::to_string(i);
    out.push_back(p);
  }
  return out;
}

std::string png_picture(unsigned colour) {
  QImage image(8, 8, QImage::Format_RGB32);
  // The OR sets alpha to opaque, so only the 24 colour bits differ between pictures.
  image.fill(colour | 0xFF000000u);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

unsigned picture_colour_for(const std::string& address) {
  // FNV-1a over the address, cut to 24 bits, so one address always yields the same colour that
  // picture_colour reads back.
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (const char c : address) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h & 0xFFFFFFu;
}

void put_pictures(TestStore& store, const std::vector<Product>& products) {
  const std::string base = store.base_url();
  for (const Product& p : products) {
    if (p.picture.rfind(base, 0) == 0) {
      store.put_raw(p.picture.substr(base.size()), png_picture(picture_colour_for(p.picture)), 200,
                    "image/png");
    }
  }
}

void put_catalogue(TestStore& store, const std::string& path,
                   const std::vector<Product>& products) {
  put_pictures(store, products);
  store.put_wrapped(path, catalogue(products));
}

// The home file gets home_count products and each category file three named after the file.
void fill_default_store(TestStore& store, int home_count) {
  const std::vector<Product> home = numbered_products("home", home_count, &store);
  put_pictures(store, home);
  store.put_wrapped("/shuju.ini", home_catalogue(home, update_time));
  for (const char* file : category_files) {
    put_catalogue(store, std::string("/") + file + ".dat", numbered_products(file, 3, &store));
  }
  store.put_wrapped("/vornik.dat", gbk("最新版本[20161113]"));
  store.put_raw("/count/count.asp", "ok");
}

namespace {

std::atomic<bool> g_program_ended{false};
std::atomic<RecordingHost*> g_recording_host{nullptr};

}  // namespace

RecordingHost& install_recording_host() {
  return install_recording_host(std::make_unique<RecordingHost>());
}

RecordingHost& install_recording_host(std::unique_ptr<RecordingHost> host) {
  RecordingHost& ref = *host;
  // The raw pointer is kept before ownership moves to set_host, so the driver can still close
  // boxes at the end.
  g_recording_host = &ref;
  set_host(std::move(host));
  return ref;
}

bool program_ended() { return g_program_ended.load(); }

int run_program(TestStore& store, const std::function<void()>& user, const RunOptions& options) {
  // store_url can point the program elsewhere; the counter host is always this store's port.
  const std::string url = options.store_url.empty() ? store.base_url() : options.store_url;
  setenv("VORNIK_STORE_URL", url.c_str(), 1);
  setenv("VORNIK_COUNTER_HOST", ("127.0.0.1:" + std::to_string(store.port())).c_str(), 1);
  // Reset so waits in this run do not see the previous run's end.
  g_program_ended = false;
  // user and options are captured by reference; this is sound because driver is joined before
  // run_program returns.
  std::thread driver([&user, &options] {
    // Only once the main window exists can the user act on it.
    if (options.wait_for_main) {
      // Gives up after 30 s, or at once if the program has already ended.
      wait_for([] { return window_exists(WindowId::main_window) || program_ended(); }, 30000);
    }
    try {
      user();
    } catch (const std::exception& e) {
      // Thrown on this thread it would end the whole process.
      ADD_FAILURE() << "the user's steps threw: " << e.what();
    }
    // A test that stopped early may have left a box held open, and with it a nested loop.
    if (RecordingHost* host = g_recording_host.load()) {
      host->set_hold_boxes(false);
      host->close_boxes();
    }
    // Once the steps are done, the coupon, splash and main windows are destroyed in this order.
    for (WindowId w : {WindowId::coupon_window, WindowId::splash_window, WindowId::main_window}) {
      destroy_window(w);
    }
  });
  forget_earlier_run();
  // The program's entry runs on this thread while the driver acts from its own.
  const int result = program_entry();
  g_program_ended = true;
  driver.join();
  return result;
}

void click(WindowId window, const char* control) {
  fire_event(window, control, EventKind::clicked);
}

void click_item(int item) { fire_event(main_w, ctl::图片列表框, EventKind::item_clicked, item, 0); }

Text caption(WindowId window, const char* control) {
  return get_property_text(window, control, Prop::caption);
}

int prop(WindowId window, const char* control, Prop p) {
  return get_property_int(window, control, p);
}

int list_item_count() {
  return exui_quzongxiangmushu_IconboxEx(WindowId::main_window, ctl::图片列表框);
}

// Items and columns start at 1; list_names reads column 2 as the name.
Text list_column(int item, int column) {
  return exui_quwenben_IconboxEx(WindowId::main_window, ctl::图片列表框, item, column);
}

std::vector<Text> list_names() {
  // One hand-over, so that no fill lands between the reads.
  std::vector<Text> names;
  run_on_ui([&names] {
    const int n = list_item_count();
    for (int i = 1; i <= n; ++i) names.push_back(list_column(i, 2));
  });
  return names;
}

int list_page_count() { return exui_quzongyeshu_IconboxEx(WindowId::main_window, ctl::图片列表框); }

int list_current_page() {
  return exui_qudangqianye_IconboxEx(WindowId::main_window, ctl::图片列表框);
}

// Column 1's value is the picture handle that picture_colour takes.
std::int64_t picture_value(int item) {
  return exui_qushuzhi_IconboxEx(WindowId::main_window, ctl::图片列表框, item, 1);
}

// -1 for no image or a null one; otherwise the top-left pixel's 24-bit colour, comparable with
// picture_colour_for.
long long picture_colour(std::int64_t handle) {
  const std::shared_ptr<const QImage> image = image_for_handle(handle);
  if (!image || image->isNull()) return -1;
  return static_cast<long long>(image->pixel(0, 0) & 0xFFFFFFu);
}

// x and y are relative to the card's top-left; element stays 0 when the hit lands on another item,
// and the probe stays default when there is no list.
CardProbe probe_card(int item, int x, int y) {
  CardProbe probe;
  run_on_ui([&] {
    auto* control = dynamic_cast<IconboxControl*>(find_control(main_w, ctl::图片列表框));
    if (control == nullptr || control->list() == nullptr) return;
    const QRect card = control->list()->card_rect(item);
    probe.width = card.width();
    probe.height = card.height();
    const auto [hit_item, element] = control->list()->hit(card.topLeft() + QPoint(x, y));
    probe.element = hit_item == item ? element : 0;
  });
  return probe;
}

// True only for paths listed in preload_paths.
bool is_category_file(const std::string& path) {
  return std::find(std::begin(preload_paths), std::end(preload_paths), path) !=
         std::end(preload_paths);
}

int cell_element_count() {
  int count = 0;
  run_on_ui([&] {
    auto* control = dynamic_cast<IconboxControl*>(find_control(main_w, ctl::图片列表框));
    if (control != nullptr && control->list() != nullptr) count = control->list()->element_count();
  });
  return count;
}

bool underline_under(const char* button) {
  bool under = false;
  // Both reads happen in one hand-over, so a move of the bar cannot land between them.
  run_on_ui([&] {
    under = prop(main_w, ctl::小绿条1, Prop::left) == prop(main_w, button, Prop::left) &&
            prop(main_w, ctl::小绿条1, Prop::width) == prop(main_w, button, Prop::width);
  });
  return under;
}

void set_search_text(const Text& text) {
  set_property(main_w, ctl::编辑框EX1, Prop::content, text);
  // A round trip: the write has landed when this returns.
  run_on_ui([] {});
}

std::vector<Text> names_of(const std::vector<Product>& products) {
  std::vector<Text> names;
  for (const Product& p : products) names.push_back(gbk(p.name));
  return names;
}

bool wait_for(const std::function<bool()>& condition, int timeout_ms) {
  return wait_until(condition, timeout_ms);
}

bool wait_main_shown() {
  // Up to 30 s for the main window to become visible, then the list must settle.
  return wait_for([] { return window_visible(WindowId::main_window); }, 30000) &&
         wait_list_settled();
}

bool wait_list_settled() {
  // A handler that opened a box let the driver go before it ended: once it has ended, the
  // workers it started are counted.
  run_on_ui([] {});
  // Gives up after 30 s with false, but the round trips below still run.
  const bool idle = wait_for([] { return live_worker_count() == 0; }, 30000);
  // Work the workers handed over before they ended is done once this round trip returns.
  run_on_ui([] {});
  run_on_ui([] {});
  return idle;
}

std::vector<Text> text_writes(WindowId window, const char* control) {
  std::vector<Text> out;
  for (const TextWrite& w : recorded_text_writes()) {
    if (w.window == window && w.control == control) out.push_back(w.value);
  }
  return out;
}

// Keeps recorded order and matches the title exactly.
std::vector<RecordingHost::Box> boxes_titled(const RecordingHost& host, const Text& title) {
  std::vector<RecordingHost::Box> out;
  for (const RecordingHost::Box& b : host.boxes()) {
    if (b.title == title) out.push_back(b);
  }
  return out;
}
