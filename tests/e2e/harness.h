// End-to-end harness: a catalogue store on 127.0.0.1 serving wrapped files, and the program run
// through program_entry with a recording host while a driver thread acts as the user.
#pragma once

#include <QObject>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/host.h"
#include "runtime/runtime.h"
#include "runtime/testing.h"

namespace httplib {
class Server;
}

struct StoreRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;
  std::multimap<std::string, std::string> headers;
  std::string version;
};

class TestStore {
 public:
  // Throws std::runtime_error when it cannot listen on 127.0.0.1.
  TestStore();
  ~TestStore();
  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  int port() const { return port_; }
  std::string base_url() const;  // http://127.0.0.1:port

  // A store file wrapped with the key in force.
  void put_wrapped(const std::string& path, const Text& plain);
  void put_raw(const std::string& path, std::string body, int status = 200,
               std::string content_type = "text/plain");
  void remove(const std::string& path);
  // Holds replies to the path until release() (or the store goes).
  void hold(const std::string& path);
  void release(const std::string& path);
  // Replies to the path after a delay.
  void delay(const std::string& path, int ms);
  // Sends the path's body one byte every `interval_ms` after its header block.
  void trickle(const std::string& path, int interval_ms);
  // The store goes down: from now on connections are refused.
  void stop();
  // A stopped store comes back on its port, with its files as they were. Throws as the
  // constructor does.
  void restart();
  // From now on every request is taken and left unanswered until answer() (or the store goes):
  // a store that hangs.
  void hang();
  void answer();

  std::vector<StoreRequest> requests() const;
  int request_count(const std::string& path) const;
  // Paths in the order the store saw them, since `from` (an earlier requests().size()).
  std::vector<std::string> paths(std::size_t from = 0) const;
  // "GET <path>" when a request arrives and "reply <path>" once its reply is ready, in order.
  std::vector<std::string> events() const;

 private:
  void listen(int port);  // 0: any free port
  void wait_until_serving_or_ended() const;
  void close_listener();

  struct File {
    std::string body;
    int status = 200;
    std::string content_type;
    int delay_ms = 0;
    int trickle_ms = 0;
    bool held = false;
  };
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> listen_returned_{false};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  bool stopped_ = false;
  bool hung_ = false;
  std::map<std::string, File> files_;
  std::vector<StoreRequest> requests_;
  std::vector<std::string> events_;
};

// A plain text wrapped as the store keeps it, with the key in force.
std::string wrap_for_store(const Text& plain);

// Catalogue texts (GBK) for fixtures.
struct Product {
  std::string name;  // UTF-8; converted to GBK
  std::string price = "9.9";
  std::string picture;  // full URL or ""
  std::string shop;     // address without the "~"
  std::string coupon;   // address without the "~", "" for none
  std::string description = "desc";
  std::string validity = "2026-12-31";
};
Text product_record(const Product& p);
// The records joined by "|", then "|" and a closing piece that is never shown.
Text catalogue(const std::vector<Product>& products, const std::string& closing = "end");
// A home catalogue: the records and an update time.
Text home_catalogue(const std::vector<Product>& products, const std::string& update_time);
// n products named prefix1..prefixN with pictures on the store.
std::vector<Product> numbered_products(const std::string& prefix, int n, const TestStore* store);
// A small PNG picture of one colour (0xRRGGBB).
std::string png_picture(unsigned colour);
// The colour of the picture the store serves at a picture address (one per address).
unsigned picture_colour_for(const std::string& address);
// Puts the pictures of the products on the store.
void put_pictures(TestStore& store, const std::vector<Product>& products);
// A catalogue file with its pictures.
void put_catalogue(TestStore& store, const std::string& path, const std::vector<Product>& products);

inline const char* const category_files[] = {"nvzhuan", "nanzhuan", "shoujipeijian", "jiadian",
                                             "chihuo",  "muyin",    "xiebao",        "peishi"};
// The category files' paths in the order the pre-load fetches them.
inline const char* const preload_paths[] = {"/peishi.dat",   "/xiebao.dat",  "/muyin.dat",
                                            "/chihuo.dat",   "/jiadian.dat", "/shoujipeijian.dat",
                                            "/nanzhuan.dat", "/nvzhuan.dat"};
bool is_category_file(const std::string& path);
inline constexpr const char* update_time = "2026-12-14 09:30";

// A store with every file the program fetches: home with `home_count` records, each category
// with 3 records named after its file, the version file equal to the built-in version,
// pictures and the counter page.
void fill_default_store(TestStore& store, int home_count = 3);

// Takes the addresses that the desktop would hand to the browser, as the browser gets them,
// in place of one (QDesktopServices::setUrlHandler). UI thread only.
class BrowserStandIn : public QObject {
  Q_OBJECT
 public:
  std::vector<std::string> urls;
 public slots:
  void open(const QUrl& url) { urls.push_back(url.toEncoded().toStdString()); }
};

// A fresh recording host, installed as the host.
RecordingHost& install_recording_host();
// The given recording host (of a class that may do more), installed as the host.
RecordingHost& install_recording_host(std::unique_ptr<RecordingHost> host);

struct RunOptions {
  // The driver starts once the main window exists; otherwise at once.
  bool wait_for_main = true;
  // Base address given to the program; "" for the store's own.
  std::string store_url;
};

// Runs program_entry on this thread (the test's main thread) against the store while `user`
// runs on a driver thread. When `user` returns, every window left is closed so that the program
// ends. Returns program_entry's result. An exception that leaves `user` fails the test.
int run_program(TestStore& store, const std::function<void()>& user,
                const RunOptions& options = {});
// True once program_entry has returned in the current run.
bool program_ended();

// Driver-side helpers (any thread).
constexpr WindowId main_w = WindowId::main_window;
constexpr WindowId splash_w = WindowId::splash_window;
constexpr WindowId coupon_w = WindowId::coupon_window;

void click(WindowId window, const char* control);
void click_item(int item);
Text caption(WindowId window, const char* control);
int prop(WindowId window, const char* control, Prop p);
int list_item_count();
Text list_column(int item, int column);
std::vector<Text> list_names();  // column 2 of every item
int list_page_count();
int list_current_page();
std::int64_t picture_value(int item);  // column 1's value
// The colour of the picture an image handle names (0xRRGGBB), or -1 when it names none.
long long picture_colour(std::int64_t handle);
// The size of a card on the page in view, and the cell element under a point of the card
// (0 for none), as the list lays them out.
struct CardProbe {
  int width = 0;
  int height = 0;
  int element = 0;
};
CardProbe probe_card(int item, int x, int y);
// The number of elements in the list's cell template.
int cell_element_count();
// The underline lies under the button (left edge and width).
bool underline_under(const char* button);
void set_search_text(const Text& text);
// Names (GBK) of the products whose names hold the text, in product order.
std::vector<Text> names_of(const std::vector<Product>& products);
bool wait_for(const std::function<bool()>& condition, int timeout_ms = 15000);
// Waits until the main window is shown and the first fill's pictures have had their turn.
bool wait_main_shown();
// Waits until no fill, paging step or picture loader is at work.
bool wait_list_settled();
// The recorded writes of a control's text.
std::vector<Text> text_writes(WindowId window, const char* control);
std::vector<RecordingHost::Box> boxes_titled(const RecordingHost& host, const Text& title);
