#include "browser/fill_order.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <set>

#include "browser/product_list.h"
#include "runtime/runtime.h"

namespace {

std::mutex g_asked_mutex;
std::uint64_t g_fills_asked = 0;                           // ranks handed out so far
std::map<const void*, std::deque<std::uint64_t>> g_asked;  // ranks not yet taken, by kind
std::set<std::uint64_t> g_withdrawn;                       // ranks whose worker never started
// The latest rank still standing: the fill the user asked for last.
std::atomic<std::uint64_t> g_latest{0};

struct Rank {
  std::uint64_t number;
  bool asked;
};

// With g_asked_mutex held.
std::uint64_t new_rank() {
  g_latest = ++g_fills_asked;
  return g_fills_asked;
}

Rank take_rank(const void* kind) {
  std::lock_guard lock(g_asked_mutex);
  auto it = g_asked.find(kind);
  if (it == g_asked.end() || it->second.empty()) return {new_rank(), false};
  const std::uint64_t rank = it->second.front();
  it->second.pop_front();
  return {rank, true};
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
  if (pass_to_deferred(lock)) return;
  busy_ = false;
  lock.unlock();
  free_.notify_all();
}

bool ListGate::pass_to_deferred(std::unique_lock<std::mutex>& lock) {
  if (deferred_.empty()) return false;
  if (!pending_.empty() && *pending_.begin() <= deferred_.front().after_rank) return false;
  // The gate passes straight to a waiting paging step on the user-interface thread.
  std::function<void()> step = std::move(deferred_.front().step);
  deferred_.pop_front();
  lock.unlock();
  post_to_ui([this, step = std::move(step)] {
    step();
    release();
  });
  return true;
}

void ListGate::run_or_defer(std::function<void()> step) {
  std::unique_lock lock(mutex_);
  if (busy_ || !pending_.empty()) {
    deferred_.push_back({last_asked_, std::move(step)});
    return;
  }
  busy_ = true;
  lock.unlock();
  step();
  release();
}

void ListGate::fill_pending(std::uint64_t rank) {
  std::lock_guard lock(mutex_);
  pending_.insert(rank);
  last_asked_ = std::max(last_asked_, rank);
}

void ListGate::fill_no_longer_pending(std::uint64_t rank) {
  std::unique_lock lock(mutex_);
  pending_.erase(rank);
  // A holder passes the gate on when it lets go; a free gate goes to a step that waited.
  if (busy_) return;
  busy_ = true;
  if (!pass_to_deferred(lock)) busy_ = false;
}

void ListGate::reset() {
  std::lock_guard lock(mutex_);
  busy_ = false;
  pending_.clear();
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

FillRequest ask_for_fill(const void* kind) {
  std::lock_guard lock(g_asked_mutex);
  const std::uint64_t rank = new_rank();
  g_asked[kind].push_back(rank);
  list_gate().fill_pending(rank);
  return {kind, rank};
}

void withdraw_fill(const FillRequest& request) {
  std::lock_guard lock(g_asked_mutex);
  std::deque<std::uint64_t>& ranks = g_asked[request.kind];
  const auto it = std::find(ranks.begin(), ranks.end(), request.rank);
  if (it == ranks.end()) return;  // a worker took it after all
  ranks.erase(it);
  g_withdrawn.insert(request.rank);
  if (g_latest.load() == request.rank) {
    std::uint64_t latest = g_fills_asked;
    while (latest > 0 && g_withdrawn.contains(latest)) --latest;
    g_latest = latest;
  }
  list_gate().fill_no_longer_pending(request.rank);
}

ListFill::ListFill(const void* kind) {
  const Rank rank = take_rank(kind);
  number_ = rank.number;
  asked_ = rank.asked;
  turn_.emplace();
  // A fill overtaken before its worker ran must not empty the list its successor made.
  if (*turn_ && current()) {
    UiBatch batch;
    clear_product_list();
  }
  // The emptying is handed over before the turn is let go, so a paging step that waited for
  // this fill comes after it.
  if (asked_) list_gate().fill_no_longer_pending(number_);
}

bool ListFill::append_turn() {
  if (!turn_) turn_.emplace();
  return *turn_ && current();
}

bool ListFill::current() const { return g_latest.load() == number_; }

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
  g_withdrawn.clear();
}
