#include "browser/fill_order.h"

#include <atomic>
#include <chrono>
#include <map>

#include "browser/product_list.h"
#include "runtime/runtime.h"

namespace {

std::atomic<std::uint64_t> g_fills_asked{0};

std::mutex g_asked_mutex;
std::map<const void*, std::deque<std::uint64_t>> g_asked;  // ranks not yet taken, by kind

std::uint64_t take_rank(const void* kind) {
  std::lock_guard lock(g_asked_mutex);
  auto it = g_asked.find(kind);
  if (it == g_asked.end() || it->second.empty()) return g_fills_asked.fetch_add(1) + 1;
  const std::uint64_t rank = it->second.front();
  it->second.pop_front();
  return rank;
}

}  // namespace

bool ListGate::acquire() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  while (busy_ || ticket != serving_) {
    if (runtime_stop_flag().load()) return false;
    free_.wait_for(lock, std::chrono::milliseconds(100));
  }
  ++serving_;
  if (runtime_stop_flag().load()) {
    lock.unlock();
    free_.notify_all();
    return false;
  }
  busy_ = true;
  return true;
}

void ListGate::release() {
  std::unique_lock lock(mutex_);
  if (!deferred_.empty()) {
    // The gate passes straight to a waiting paging step on the user-interface thread.
    std::function<void()> step = std::move(deferred_.front());
    deferred_.pop_front();
    lock.unlock();
    post_to_ui([this, step = std::move(step)] {
      step();
      release();
    });
    return;
  }
  busy_ = false;
  lock.unlock();
  free_.notify_all();
}

void ListGate::run_or_defer(std::function<void()> step) {
  std::unique_lock lock(mutex_);
  if (busy_) {
    deferred_.push_back(std::move(step));
    return;
  }
  busy_ = true;
  lock.unlock();
  step();
  release();
}

void ListGate::reset() {
  std::lock_guard lock(mutex_);
  busy_ = false;
  serving_ = next_ticket_;
  deferred_.clear();
}

ListGate& list_gate() {
  static ListGate gate;
  return gate;
}

FillTurn::FillTurn() : held_(list_gate().acquire()) {}

FillTurn::~FillTurn() {
  if (held_) post_to_ui([] { list_gate().release(); });
}

void ask_for_fill(const void* kind) {
  std::lock_guard lock(g_asked_mutex);
  g_asked[kind].push_back(g_fills_asked.fetch_add(1) + 1);
}

ListFill::ListFill(const void* kind) : number_(take_rank(kind)) {
  turn_.emplace();
  // A fill overtaken before its worker ran must not empty the list its successor made.
  if (*turn_ && current()) {
    UiBatch batch;
    clear_product_list();
  }
}

bool ListFill::append_turn() {
  if (!turn_) turn_.emplace();
  return *turn_ && current();
}

bool ListFill::current() const { return g_fills_asked.load() == number_; }

bool append_products(const ListFill& fill, int n, const std::function<const Text&(int)>& record,
                     const std::function<void(int)>& after_each) {
  // Small enough that one slice is a short stretch on the user-interface thread, large enough
  // that handing it over costs little.
  constexpr int slice = 64;
  UiBatch batch;
  for (int i = 1; i <= n; ++i) {
    append_product(record(i), i);
    if (after_each) after_each(i);
    if (i % slice == 0) {
      batch.flush();
      if (!fill.current() || runtime_stop_flag().load()) return false;
    }
  }
  // A loader that read the list before it was whole must not stand in for the fill's own.
  post_to_ui(begin_page_view);
  return true;
}

void reset_fill_order() {
  list_gate().reset();
  std::lock_guard lock(g_asked_mutex);
  g_asked.clear();
}
