// The order of the product list's steps: fills never interleave with each other or with a
// paging step, and of overlapping fills the last one asked for wins.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

#include "runtime/text.h"

// Serialises the short steps on the list: a fill's emptying, a fill's appends, a paging step.
// Workers wait their turn, in the order they asked; the user-interface thread never waits: a
// paging step that finds the list busy is run right after the step that holds it.
class ListGate {
 public:
  // Worker side. False when the program is stopping; then the step does not run.
  bool acquire();
  void release();
  // User-interface side. A fill asked for before the press that has not yet emptied the list
  // holds it too: a press right after a click acts on the list the click asked for.
  void run_or_defer(std::function<void()> step);
  // The fill of this rank was asked for; it holds the list until it has emptied it or given its
  // rank back.
  void fill_pending(std::uint64_t rank);
  void fill_no_longer_pending(std::uint64_t rank);
  // A new run starts with the gate free and nothing deferred.
  void reset();

 private:
  struct Deferred {
    std::uint64_t after_rank;  // the last fill asked for when the step was
    std::function<void()> step;
  };
  // With the lock held and the gate busy: hands the gate to the next deferred step when no fill
  // asked for before it is still pending. False when the gate stays with its holder.
  bool pass_to_deferred(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable free_;
  bool busy_ = false;
  std::set<std::uint64_t> pending_;  // ranks of fills asked for that have not emptied the list
  std::uint64_t last_asked_ = 0;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t serving_ = 0;
  std::deque<Deferred> deferred_;
};
ListGate& list_gate();

// Holds the gate for one step on a worker.
class FillTurn {
 public:
  FillTurn();
  // The gate is let go on the user-interface thread, after the work this step handed over: a
  // paging step must not slip in before the fill's page label is written.
  ~FillTurn();
  FillTurn(const FillTurn&) = delete;
  FillTurn& operator=(const FillTurn&) = delete;
  explicit operator bool() const { return held_; }

 private:
  bool held_;
};

// A fill asked for: its kind and its rank.
struct FillRequest {
  const void* kind = nullptr;
  std::uint64_t rank = 0;
};

// Notes, where the fill is asked for (the click), that a fill of this kind comes next. Fills
// are ranked by these calls, not by when their workers happen to run. `kind` is any address that
// names what the fill lists (its record array).
FillRequest ask_for_fill(const void* kind);
// Gives the rank back when the fill's worker could not be started: later fills of the kind take
// their own ranks, and the fill asked for before it is the latest again.
void withdraw_fill(const FillRequest& request);

// One fill of the list, on its worker. Starting it empties the list at once, in turn with the
// list's other steps, and keeps the turn; let_go() gives the list back for the download, and
// append_turn() takes it again for the appends. A fill asked for later overtakes this one: from
// then on it appends nothing and starts no picture loader (what it downloaded is still stored).
class ListFill {
 public:
  // Takes the rank of the earliest fill of this kind asked for and not yet started; two workers
  // of one kind may swap ranks, which changes nothing since they list the same. A fill nobody
  // asked for ranks after every fill asked for so far.
  explicit ListFill(const void* kind);
  ListFill(const ListFill&) = delete;
  ListFill& operator=(const ListFill&) = delete;

  void let_go() { turn_.reset(); }
  // False when the fill has been overtaken or the program is stopping.
  bool append_turn();
  // No later fill has been asked for.
  bool current() const;

 private:
  std::uint64_t number_;
  bool asked_;  // its rank came from a click, which left the list held for it
  std::optional<FillTurn> turn_;
};

// Appends records 1 to n as items 1 to n (append_product), handed to the user-interface thread in
// slices without waiting for it; `after_each(i)` runs after record i. Between slices the fill
// stops when it has been overtaken. True when every record was appended.
bool append_products(const ListFill& fill, int n, const std::function<const Text&(int)>& record,
                     const std::function<void(int)>& after_each = {});

// A new run starts with no fill asked for.
void reset_fill_order();
