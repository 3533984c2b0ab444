// The deals browser's global state, shared by the user-interface thread and the workers.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "kit/kit.h"
#include "runtime/text.h"

using RecordSnapshot = std::shared_ptr<const TextArray>;

// A record array published whole: a reader takes one snapshot and walks it, a writer replaces
// the array as one step. A replaced array lives on until its last reader lets go.
class RecordArray {
 public:
  RecordSnapshot snapshot() const;
  // Stores the pieces and returns the array stored, for the writer to walk.
  RecordSnapshot replace(TextArray pieces);
  // Back to the empty array of the start, with no download stored or failed.
  void release();
  // A download of the file failed and stored nothing.
  void note_failed_download();
  // A download of the file has failed and none has been stored since the start: the store was
  // away, and its records are still to be fetched.
  bool missing() const;

 private:
  mutable std::mutex mutex_;
  RecordSnapshot array_ = std::make_shared<const TextArray>();
  bool stored_ = false;
  bool failed_ = false;
};

// A Text global replaced as one step.
class SharedText {
 public:
  Text get() const;
  void set(Text value);
  void release();

 private:
  mutable std::mutex mutex_;
  Text value_;
};

extern SharedText home_text;
extern RecordArray home_records;
extern std::atomic<int> home_record_count;
extern SharedText data_update_time;
extern RecordArray records_nvzhuan;
extern RecordArray records_nanzhuan;
extern RecordArray records_shoujipeijian;
extern RecordArray records_jiadian;
extern RecordArray records_chihuo;
extern RecordArray records_muyin;
extern RecordArray records_xiebao;
extern RecordArray records_peishi;
extern std::atomic<int> page_count;
extern std::atomic<int> current_page;
extern std::atomic<int> first_load;
extern std::atomic<int> small_screen;
extern GroupphotoEx picture_group;
extern SharedText selected_shop_text;
extern SharedText selected_coupon_text;

void init_globals();
void free_globals();
