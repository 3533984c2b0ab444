// End-to-end harness: a catalogue store on 127.0.0.1 serving wrapped files, and the program run
// through program_entry with a recording host while a driver thread acts as the user.
#pragma once

#include <condition_variable>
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

  std::vector<StoreRequest> requests() const;
  int request_count(const std::string& path) const;

 private:
  struct File {
    std::string body;
    int status = 200;
    std::string content_type;
    int delay_ms = 0;
    bool held = false;
  };
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  std::map<std::string, File> files_;
  std::vector<StoreRequest> requests_;
};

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
// A small PNG picture.
std::string png_picture(unsigned colour);

// A store with every file the program fetches: home with `home_count` records, each category
// with 3 records named after it, the version file equal to the built-in version, pictures.
void fill_default_store(TestStore& store, int home_count = 3);

// A fresh recording host, installed as the host.
RecordingHost& install_recording_host();

// Runs program_entry on this thread (the test's main thread) against the store while `user`
// runs on a driver thread. When `user` returns, every window left is closed so that the program
// ends. Returns program_entry's result.
int run_program(TestStore& store, const std::function<void()>& user);

// Driver-side helpers (any thread).
void click(WindowId window, const char* control);
Text caption(WindowId window, const char* control);
int list_item_count();
Text list_column(int item, int column);
std::vector<Text> list_names();  // column 2 of every item
int list_page_count();
int list_current_page();
bool wait_for(const std::function<bool()>& condition, int timeout_ms = 15000);
// Waits until the main window is shown and the first fill's pictures have had their turn.
bool wait_main_shown();
// Waits until no fill, paging step or picture loader is at work.
bool wait_list_settled();
