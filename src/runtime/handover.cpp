// Hand-over of work from other threads to the user-interface thread.
//
// The queue is a std::deque under a std::mutex; waiting callers sleep on a
// std::condition_variable. The UI thread is woken by an eventfd that a QSocketNotifier watches:
// the fd carries no data, so every happens-before between a worker and the UI thread goes
// through the mutex, which ThreadSanitizer sees (Qt's own queued connections it cannot).
#include <sys/eventfd.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace {

struct Task {
  std::function<void()> work;
  std::shared_ptr<rt::Wait> wait;  // null for posted work
  bool early_release = false;
};

// Detached workers may still wait or hand over while the process exits, so the queue is never
// destroyed.
struct Queue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Task> tasks;
  bool open = false;
  std::uint64_t generation = 1;
  // A drain that used up its budget rests until its timer: new work does not wake it sooner.
  bool resting = false;
};
Queue& queue() {
  static auto* q = new Queue();
  return *q;
}

int g_efd = -1;
std::atomic<std::thread::id> g_ui_thread{};

// UI thread only.
bool g_draining_stopped = false;
std::vector<std::shared_ptr<rt::Wait>> g_early;  // running tasks whose callers go at a box

thread_local std::vector<std::function<void()>>* t_batch = nullptr;
thread_local int t_batch_depth = 0;

// A drain hands the thread back to Qt after this long, so that a flood of work from the
// workers cannot starve painting and input.
constexpr auto drain_budget = std::chrono::milliseconds(5);

void wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_efd, &one, sizeof one);
}

void drain() {
  std::uint64_t pending = 0;
  [[maybe_unused]] const ssize_t n = ::read(g_efd, &pending, sizeof pending);
  const auto start = std::chrono::steady_clock::now();
  while (!g_draining_stopped) {
    Task task;
    {
      Queue& q = queue();
      std::lock_guard lock(q.mutex);
      if (q.tasks.empty()) return;
      task = std::move(q.tasks.front());
      q.tasks.pop_front();
    }
    if (task.early_release) g_early.push_back(task.wait);
    task.work();
    if (task.early_release) g_early.pop_back();
    if (task.wait) rt::finish(*task.wait);
    if (std::chrono::steady_clock::now() - start > drain_budget) {
      // Come back through the timer queue rather than the eventfd at once: while work keeps
      // coming, Qt runs timers only when nothing else is ready, and the splash's progress and
      // the strip are timers.
      {
        Queue& q = queue();
        std::lock_guard lock(q.mutex);
        q.resting = true;
      }
      QTimer::singleShot(1, Qt::PreciseTimer, [] {
        {
          Queue& q = queue();
          std::lock_guard lock(q.mutex);
          q.resting = false;
        }
        wake();
      });
      return;
    }
  }
}

bool push(Task task) {
  bool was_empty = false;
  {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    if (!q.open) return false;
    if (task.wait && task.wait->generation != q.generation) return false;
    was_empty = q.tasks.empty() && !q.resting;
    q.tasks.push_back(std::move(task));
  }
  // A non-empty queue, or a resting drain, has a drain coming already.
  if (was_empty) wake();
  return true;
}

}  // namespace

namespace rt {

void open_handover() {
  g_ui_thread.store(std::this_thread::get_id());
  if (g_efd < 0) {
    g_efd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    auto* notifier = new QSocketNotifier(g_efd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { drain(); });
  }
  g_draining_stopped = false;
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  q.tasks.clear();
  q.resting = false;
  q.open = true;
}

void close_handover() {
  Queue& q = queue();
  std::deque<Task> dropped;
  {
    std::lock_guard lock(q.mutex);
    q.open = false;
    ++q.generation;
    dropped.swap(q.tasks);
    q.changed.notify_all();
  }
}

void stop_draining() { g_draining_stopped = true; }

void resume_draining() {
  if (!g_draining_stopped) return;
  g_draining_stopped = false;
  wake();
}

bool enqueue(std::function<void()> work) { return push(Task{std::move(work), nullptr, false}); }

std::shared_ptr<Wait> make_wait() {
  auto wait = std::make_shared<Wait>();
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  wait->generation = q.generation;
  return wait;
}

void finish(Wait& wait) {
  Queue& q = queue();
  std::lock_guard lock(q.mutex);
  wait.done = true;
  q.changed.notify_all();
}

bool enqueue_waited(std::function<void()> work, const std::shared_ptr<Wait>& wait,
                    bool early_release) {
  return push(Task{std::move(work), wait, early_release});
}

bool block_on(const Wait& wait) {
  Queue& q = queue();
  std::unique_lock lock(q.mutex);
  q.changed.wait(lock, [&] { return wait.done || wait.generation != q.generation; });
  return wait.done;
}

void flush_batch() {
  if (t_batch == nullptr || t_batch->empty()) return;
  std::vector<std::function<void()>> works;
  works.swap(*t_batch);
  enqueue([works = std::move(works)] {
    for (const auto& work : works) work();
  });
}

void release_early_waits() {
  for (const auto& wait : g_early) finish(*wait);
  // The box's own loop serves the queue only when it is woken: the drain that ran the work
  // which opens the box has read the wake-up already.
  bool pending = false;
  {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    pending = !q.tasks.empty();
  }
  if (pending) wake();
}

}  // namespace rt

bool on_ui_thread() {
  return std::this_thread::get_id() == g_ui_thread.load(std::memory_order_relaxed);
}

void post_to_ui(std::function<void()> work) {
  if (!work) return;
  if (on_ui_thread()) {
    work();
    return;
  }
  if (t_batch != nullptr) {
    t_batch->push_back(std::move(work));
    return;
  }
  rt::enqueue(std::move(work));
}

bool run_on_ui(const std::function<void()>& work) {
  if (on_ui_thread()) {
    if (work) work();
    return true;
  }
  rt::flush_batch();
  auto wait = rt::make_wait();
  // The caller stays blocked until the work has run or has been dropped, so a reference will do.
  auto run = [&work] {
    if (work) work();
  };
  if (!rt::enqueue_waited(run, wait, false)) return false;
  return rt::block_on(*wait);
}

UiBatch::UiBatch() {
  if (t_batch_depth++ == 0 && !on_ui_thread()) {
    t_batch = new std::vector<std::function<void()>>();
  }
}

UiBatch::~UiBatch() {
  if (--t_batch_depth == 0 && t_batch != nullptr) {
    rt::flush_batch();
    delete t_batch;
    t_batch = nullptr;
  }
}

void UiBatch::flush() { rt::flush_batch(); }
