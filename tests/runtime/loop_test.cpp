// The message loop with workers: its end, exit routines, the hand-over from many threads,
// boxes asked for by workers and calls that reach windows already destroyed.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "fixture.h"

namespace {

constexpr WindowId main_w = WindowId::main_window;
constexpr WindowId coupon_w = WindowId::coupon_window;

// A log that workers, the UI thread and exit routines write.
std::mutex g_log_mutex;
std::vector<std::string> g_log;
void note(const std::string& what) {
  std::lock_guard lock(g_log_mutex);
  g_log.push_back(what);
}
std::vector<std::string> log_now() {
  std::lock_guard lock(g_log_mutex);
  return g_log;
}

std::atomic<int> g_ticks{0};

WindowTemplate ticking_window(WindowId id, const std::string& name) {
  WindowTemplate w = make_window(id, name, 300, 200);
  w.controls.push_back(make_control(ControlKind::LabelEx, "label", 10, 10, 100, 20));
  w.controls.back().caption = "label";
  w.controls.push_back(make_control(ControlKind::Timer, "clock"));
  w.controls.back().timer_period = 5;
  w.controls.back().bindings.push_back(
      {EventKind::timer_tick, bind([](const Event&) { g_ticks.fetch_add(1); })});
  return w;
}

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard lock(g_log_mutex);
    g_log.clear();
    g_ticks = 0;
  }
};

// Runs `driver` on a thread of the test's own while this thread runs the message loop.
int loop_with_driver(const std::function<void()>& driver) {
  std::thread thread(driver);
  const int result = run_message_loop();
  thread.join();
  return result;
}

void worker_until_stop() {
  // Winds down only once the run time has asked, then takes a moment more.
  while (!runtime_stop_flag().load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  note("worker ended");
}
void first_exit_routine() { note("exit 1"); }
void second_exit_routine() { note("exit 2"); }

TEST_F(LoopTest, EndsWithTheLastWindowThenWaitsForWorkersAndRunsExitRoutinesInOrder) {
  start_runtime({ticking_window(main_w, "main_window"), ticking_window(coupon_w, "coupon")});
  register_exit_routine(first_exit_routine);
  register_exit_routine(second_exit_routine);
  register_exit_routine(first_exit_routine);  // once only
  ASSERT_TRUE(load_start_window(main_w));
  ASSERT_TRUE(load_window(coupon_w));
  ASSERT_TRUE(start_thread(worker_until_stop));
  unsigned long id = 0;
  EXPECT_NE(start_native_thread(worker_until_stop, nullptr, &id), 0);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(live_worker_count(), 2);
  EXPECT_FALSE(runtime_stop_flag().load());

  const int result = loop_with_driver([] {
    destroy_window(main_w);
    ASSERT_TRUE(wait_until([] { return !window_exists(main_w); }));
    // One window left: the loop goes on.
    const int ticks = g_ticks.load();
    EXPECT_TRUE(wait_until([&] { return g_ticks.load() > ticks + 3; }));
    EXPECT_TRUE(window_exists(coupon_w));
    EXPECT_FALSE(runtime_stop_flag().load());
    note("closing the last window");
    destroy_window(coupon_w);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(runtime_stop_flag().load());
  EXPECT_EQ(live_worker_count(), 0);
  const std::vector<std::string> expected = {"closing the last window", "worker ended",
                                             "worker ended", "exit 1", "exit 2"};
  EXPECT_EQ(log_now(), expected);
}

// Workers that outlive the main window get empty answers and change nothing.
void worker_after_main_window() {
  EXPECT_FALSE(window_exists(main_w));
  EXPECT_EQ(window_handle(main_w), 0);
  EXPECT_EQ(window_handle(main_w, "label"), 0);
  EXPECT_EQ(get_property_int(main_w, "label", Prop::left), 0);
  EXPECT_EQ(get_property_int(main_w, nullptr, Prop::width), 0);
  EXPECT_EQ(get_property_text(main_w, "label", Prop::caption), "");
  EXPECT_FALSE(window_visible(main_w));
  {
    UiBatch batch;
    set_property(main_w, "label", Prop::caption, Text("x"));
    set_property(main_w, "label", Prop::left, 5);
    refresh_window(main_w, "label");
    fire_event(main_w, "clock", EventKind::timer_tick);
  }
  EXPECT_EQ(get_property_text(coupon_w, "label", Prop::caption), "label");
  note("worker done");
  destroy_window(coupon_w);
}

TEST_F(LoopTest, CallsToADestroyedWindowFromAWorkerReturnEmptyValues) {
  WindowTemplate main = ticking_window(main_w, "main_window");
  static bool started = false;
  started = false;
  main.controls[1].bindings[0].handler = [](const Event&) {
    if (std::exchange(started, true)) return;
    destroy_window(main_w);
    start_thread(worker_after_main_window);
  };
  start_runtime({main, ticking_window(coupon_w, "coupon")});
  ASSERT_TRUE(load_start_window(main_w));
  ASSERT_TRUE(load_window(coupon_w));
  record_text_writes(true);
  EXPECT_EQ(run_message_loop(), 0);
  record_text_writes(false);
  EXPECT_EQ(log_now(), std::vector<std::string>{"worker done"});
  EXPECT_TRUE(recorded_text_writes().empty());
}

// Eight workers hand over 200 waited calls each, at once; a batch keeps its order.
TEST_F(LoopTest, HandOverFromManyWorkersAtOnce) {
  constexpr int workers = 8;
  constexpr int calls = 200;
  constexpr int batched = 300;
  start_runtime({ticking_window(main_w, "main_window")});
  ASSERT_TRUE(load_window(main_w));
  int counter = 0;  // touched on the UI thread only
  std::vector<std::vector<int>> order(workers);
  std::atomic<int> refused{0};
  std::atomic<int> off_ui{0};

  const int result = loop_with_driver([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < workers; ++t) {
      threads.emplace_back([&, t] {
        for (int k = 0; k < calls; ++k) {
          const bool ran = run_on_ui([&] {
            if (!on_ui_thread()) off_ui.fetch_add(1);
            ++counter;
          });
          if (!ran) refused.fetch_add(1);
        }
        UiBatch batch;
        for (int k = 0; k < batched; ++k) {
          post_to_ui([&order, t, k] { order[static_cast<std::size_t>(t)].push_back(k); });
          if (k == batched / 2) batch.flush();
        }
        // A waited call hands the gathered ones over first.
        std::size_t seen = 0;
        run_on_ui([&] { seen = order[static_cast<std::size_t>(t)].size(); });
        EXPECT_EQ(seen, static_cast<std::size_t>(batched));
      });
    }
    for (auto& thread : threads) thread.join();
    destroy_window(main_w);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(off_ui.load(), 0);
  EXPECT_EQ(counter, workers * calls);
  for (const auto& list : order) {
    ASSERT_EQ(list.size(), static_cast<std::size_t>(batched));
    for (int k = 0; k < batched; ++k) EXPECT_EQ(list[static_cast<std::size_t>(k)], k);
  }
}

std::atomic<bool> g_late_ran{false};
std::atomic<bool> g_late_posted_ran{false};
std::atomic<int> g_late_results{0};

void late_worker() {
  // Asked for after the last window's destruction was queued: never served.
  if (run_on_ui([] { g_late_ran = true; })) g_late_results.fetch_add(1);
  post_to_ui([] { g_late_posted_ran = true; });
  const auto start = std::chrono::steady_clock::now();
  if (run_on_ui([] { g_late_ran = true; })) g_late_results.fetch_add(1);
  // Once the loop has ended the refusal is immediate.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(LoopTest, AfterTheLoopHandOversAreRefusedAndBlockedWorkersReleased) {
  g_late_ran = g_late_posted_ran = false;
  g_late_results = 0;
  start_runtime({ticking_window(main_w, "main_window")});
  ASSERT_TRUE(load_start_window(main_w));
  destroy_window(main_w);
  ASSERT_TRUE(start_thread(late_worker));
  EXPECT_EQ(run_message_loop(), 0);
  EXPECT_EQ(live_worker_count(), 0);
  EXPECT_FALSE(g_late_ran.load());
  EXPECT_FALSE(g_late_posted_ran.load());
  EXPECT_EQ(g_late_results.load(), 0);
  // Still refused from a fresh thread, and post_to_ui drops its work.
  bool result = true;
  std::thread([&] {
    result = run_on_ui([] { g_late_ran = true; });
    post_to_ui([] { g_late_posted_ran = true; });
  }).join();
  EXPECT_FALSE(result);
  EXPECT_FALSE(g_late_ran.load());
  EXPECT_FALSE(g_late_posted_ran.load());
}

// Tests run whole program-like sequences more than once in one process.
int g_runs_exited = 0;
void count_exit() { ++g_runs_exited; }
void sequence_worker() {
  std::string caption;
  run_on_ui([&] { caption = get_property_text(main_w, "label", Prop::caption); });
  note(caption);
  set_property(main_w, "label", Prop::caption, Text("changed"));
  note(get_property_text(main_w, "label", Prop::caption));
  destroy_window(main_w);
}

TEST_F(LoopTest, ASecondRunInTheSameProcessStartsClean) {
  g_runs_exited = 0;
  for (int run = 0; run < 3; ++run) {
    start_runtime({ticking_window(main_w, "main_window")});
    register_exit_routine(count_exit);
    ASSERT_TRUE(load_start_window(main_w));
    EXPECT_FALSE(runtime_stop_flag().load());
    ASSERT_TRUE(start_thread(sequence_worker));
    EXPECT_EQ(run_message_loop(), 0);
    EXPECT_EQ(g_runs_exited, run + 1);
  }
  const std::vector<std::string> expected = {"label",   "changed", "label",
                                             "changed", "label",   "changed"};
  EXPECT_EQ(log_now(), expected);
}

std::atomic<bool> g_box_returned{false};
void worker_with_box() {
  kit_box(Text("title"), Text("text"), 0);
  g_box_returned = true;
}

TEST_F(LoopTest, AWorkersBoxWaitsForItsCloseWhileTheUiThreadGoesOn) {
  g_box_returned = false;
  RecordingHost& host = start_runtime({ticking_window(main_w, "main_window")});
  host.set_hold_boxes(true);
  ASSERT_TRUE(load_window(main_w));
  ASSERT_TRUE(start_thread(worker_with_box));
  loop_with_driver([&] {
    ASSERT_TRUE(wait_until([&] { return host.boxes().size() == 1; }));
    // The UI thread keeps serving timers and hand-overs while the box is up.
    const int ticks = g_ticks.load();
    EXPECT_TRUE(wait_until([&] { return g_ticks.load() > ticks + 5; }));
    set_property(main_w, "label", Prop::caption, Text("still served"));
    EXPECT_EQ(get_property_text(main_w, "label", Prop::caption), "still served");
    EXPECT_FALSE(g_box_returned.load());
    host.close_boxes();
    EXPECT_TRUE(wait_until([] { return g_box_returned.load(); }));
    destroy_window(main_w);
  });
  const auto boxes = host.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "title");
  EXPECT_EQ(boxes[0].text, "text");
  EXPECT_EQ(boxes[0].delay_ms, 0);
  EXPECT_TRUE(boxes[0].from_worker);
  EXPECT_FALSE(boxes[0].yes_no);
}

void note_box_returned() { note(g_box_returned.load() ? "box had returned" : "box still up"); }

TEST_F(LoopTest, AWorkerInABoxWhenTheLoopEndsIsReleased) {
  g_box_returned = false;
  RecordingHost& host = start_runtime({ticking_window(main_w, "main_window")});
  host.set_hold_boxes(true);
  register_exit_routine(note_box_returned);
  ASSERT_TRUE(load_window(main_w));
  ASSERT_TRUE(start_thread(worker_with_box));
  loop_with_driver([&] {
    ASSERT_TRUE(wait_until([&] { return host.boxes().size() == 1; }));
    destroy_window(main_w);
  });
  EXPECT_EQ(live_worker_count(), 0);
  EXPECT_EQ(log_now(), std::vector<std::string>{"box had returned"});
}

// A box opened by a handler on the UI thread: the driver's fire_event returns once the
// handler is held in the box, and the handler goes on when the box closes.
TEST_F(LoopTest, FireEventReturnsWhenTheHandlerBlocksInABox) {
  static std::atomic<bool> after_box{false};
  after_box = false;
  WindowTemplate w = ticking_window(main_w, "main_window");
  w.controls.push_back(make_control(ControlKind::StandardButton, "ask", 10, 40, 80, 24));
  w.controls.back().bindings.push_back({EventKind::button_clicked, bind([](const Event&) {
                                          note("handler");
                                          kit_box(Text("t"), Text("x"), 5000);
                                          EXPECT_EQ(message_box(Text("sure?"), MB_YESNO), IDYES);
                                          after_box = true;
                                        })});
  RecordingHost& host = start_runtime({w});
  host.set_hold_boxes(true);
  host.set_yes_no_answer(IDYES);
  ASSERT_TRUE(load_window(main_w));
  loop_with_driver([&] {
    fire_event(main_w, "ask", EventKind::button_clicked);
    EXPECT_EQ(log_now(), std::vector<std::string>{"handler"});
    EXPECT_FALSE(after_box.load());
    // Nested in the box, the UI thread serves the driver.
    EXPECT_EQ(get_property_text(main_w, "label", Prop::caption), "label");
    host.close_boxes();
    EXPECT_TRUE(wait_until([] { return after_box.load(); }));
    destroy_window(main_w);
  });
  const auto boxes = host.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_FALSE(boxes[0].from_worker);
  EXPECT_EQ(boxes[0].delay_ms, 5000);
  EXPECT_TRUE(boxes[1].yes_no);
  EXPECT_EQ(boxes[1].title, gbk("信息："));
  EXPECT_EQ(boxes[1].text, "sure?");
}

// Work already queued behind work that opens a box is served while the box is up, not after.
TEST_F(LoopTest, WorkQueuedBehindABoxIsServedWhileTheBoxIsUp) {
  static std::atomic<bool> behind_ran{false};
  behind_ran = false;
  RecordingHost& host = start_runtime({ticking_window(main_w, "main_window")});
  host.set_hold_boxes(true);
  ASSERT_TRUE(load_window(main_w));
  loop_with_driver([&] {
    // Keep the UI thread busy so that all three are queued before it drains any.
    std::atomic<bool> busy{true};
    post_to_ui([&busy] {
      while (busy.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    post_to_ui([] { kit_box(Text("t"), Text("x"), 0); });
    post_to_ui([] { behind_ran = true; });
    busy = false;
    ASSERT_TRUE(wait_until([&] { return host.boxes().size() == 1; }));
    EXPECT_TRUE(wait_until([] { return behind_ran.load(); }, 3000));
    host.close_boxes();
    destroy_window(main_w);
  });
}

}  // namespace
