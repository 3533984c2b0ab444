#include "harness.h"

#include <httplib.h>

#include <QBuffer>
#include <QImage>
#include <chrono>
#include <cstdlib>

#include "browser/program.h"
#include "forms/names.h"
#include "kit/kit.h"
#include "net/payload.h"

TestStore::TestStore() : server_(std::make_unique<httplib::Server>()) {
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
      released_.wait(lock, [&] {
        auto it = files_.find(req.path);
        return stopping_ || it == files_.end() || !it->second.held;
      });
      auto it = files_.find(req.path);
      if (it != files_.end()) {
        file = it->second;
        found = true;
      }
    }
    if (!found) {
      res.status = 404;
      res.set_content("<html>not found</html>", "text/html");
      return;
    }
    if (file.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(file.delay_ms));
    res.status = file.status;
    res.set_content(file.body, file.content_type.c_str());
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestStore::~TestStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_->stop();
  thread_.join();
}

std::string TestStore::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void TestStore::put_wrapped(const std::string& path, const Text& plain) {
  put_raw(path, wrap_payload(plain, unwrap_key()));
}

void TestStore::put_raw(const std::string& path, std::string body, int status,
                        std::string content_type) {
  std::lock_guard lock(mutex_);
  File& f = files_[path];
  f.body = std::move(body);
  f.status = status;
  f.content_type = std::move(content_type);
}

void TestStore::remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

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

std::vector<StoreRequest> TestStore::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int TestStore::request_count(const std::string& path) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const StoreRequest& r : requests_) n += r.path == path ? 1 : 0;
  return n;
}

Text product_record(const Product& p) {
  Text r = gbk("商品图片[") + p.picture + "]" + gbk("商品名字[") + gbk(p.name) + "]" +
           gbk("商品价格[") + gbk(p.price) + "]" + gbk("商品说明[") + gbk(p.description) + "]" +
           gbk("商品链接[") + p.shop + "~]" + gbk("商品有效期[") + gbk(p.validity) + "]";
  r += gbk("优惠券链接[") + (p.coupon.empty() ? std::string() : p.coupon + "~") + "]";
  return r;
}

Text catalogue(const std::vector<Product>& products, const std::string& closing) {
  Text text;
  for (const Product& p : products) text += product_record(p) + "|";
  return text + gbk(closing);
}

Text home_catalogue(const std::vector<Product>& products, const std::string& update_time) {
  return catalogue(products, "更新[" + update_time + "]");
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
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

void fill_default_store(TestStore& store, int home_count) {
  const auto add_pictures = [&store](const std::vector<Product>& products) {
    for (const Product& p : products) {
      if (!p.picture.empty()) {
        store.put_raw(p.picture.substr(store.base_url().size()), png_picture(0xE8472B), 200,
                      "image/png");
      }
    }
  };
  const std::vector<Product> home = numbered_products("home", home_count, &store);
  add_pictures(home);
  store.put_wrapped("/shuju.ini", home_catalogue(home, "2026-12-14 09:30"));
  for (const char* file :
       {"nvzhuan", "nanzhuan", "shoujipeijian", "jiadian", "chihuo", "muyin", "xiebao", "peishi"}) {
    const std::vector<Product> products = numbered_products(file, 3, &store);
    add_pictures(products);
    store.put_wrapped(std::string("/") + file + ".dat", catalogue(products));
  }
  store.put_wrapped("/vornik.dat", gbk("最新版本[20161113]"));
  store.put_raw("/count/count.asp", "ok");
}

RecordingHost& install_recording_host() {
  auto host = std::make_unique<RecordingHost>();
  RecordingHost& ref = *host;
  set_host(std::move(host));
  return ref;
}

int run_program(TestStore& store, const std::function<void()>& user) {
  setenv("VORNIK_STORE_URL", store.base_url().c_str(), 1);
  setenv("VORNIK_COUNTER_HOST", ("127.0.0.1:" + std::to_string(store.port())).c_str(), 1);
  std::thread driver([&user] {
    // Only once the main window exists can the user act on it.
    wait_for([] { return window_exists(WindowId::main_window); }, 30000);
    user();
    for (WindowId w : {WindowId::coupon_window, WindowId::splash_window, WindowId::main_window}) {
      destroy_window(w);
    }
  });
  const int result = program_entry();
  driver.join();
  return result;
}

void click(WindowId window, const char* control) {
  fire_event(window, control, EventKind::clicked);
}

Text caption(WindowId window, const char* control) {
  return get_property_text(window, control, Prop::caption);
}

int list_item_count() {
  return exui_quzongxiangmushu_IconboxEx(WindowId::main_window, ctl::图片列表框);
}

Text list_column(int item, int column) {
  return exui_quwenben_IconboxEx(WindowId::main_window, ctl::图片列表框, item, column);
}

std::vector<Text> list_names() {
  std::vector<Text> names;
  const int n = list_item_count();
  for (int i = 1; i <= n; ++i) names.push_back(list_column(i, 2));
  return names;
}

int list_page_count() { return exui_quzongyeshu_IconboxEx(WindowId::main_window, ctl::图片列表框); }

int list_current_page() {
  return exui_qudangqianye_IconboxEx(WindowId::main_window, ctl::图片列表框);
}

bool wait_for(const std::function<bool()>& condition, int timeout_ms) {
  return wait_until(condition, timeout_ms);
}

bool wait_main_shown() {
  return wait_for([] { return window_visible(WindowId::main_window); }, 30000) &&
         wait_list_settled();
}

bool wait_list_settled() {
  const bool idle = wait_for([] { return live_worker_count() == 0; }, 30000);
  // Work the workers handed over before they ended is done once this round trip returns.
  run_on_ui([] {});
  run_on_ui([] {});
  return idle;
}
