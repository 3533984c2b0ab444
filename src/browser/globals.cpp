/*
 * Defines the browser's shared globals and the locked methods of RecordArray and SharedText.
 * init_globals and free_globals empty them at a run's start and end. A record array swaps whole
 * shared snapshots under its mutex, so a reader keeps walking the array it took while a writer
 * stores another.
 */
#include "browser/globals.h"

#include <utility>

#include "browser/catalogue.h"

SharedText home_text;
RecordArray home_records;
std::atomic<int> home_record_count{0};
SharedText data_update_time;
RecordArray records_nvzhuan;
RecordArray records_nanzhuan;
RecordArray records_shoujipeijian;
RecordArray records_jiadian;
RecordArray records_chihuo;
RecordArray records_muyin;
RecordArray records_xiebao;
RecordArray records_peishi;
std::atomic<int> page_count{0};
std::atomic<int> current_page{0};
std::atomic<int> first_load{0};
std::atomic<int> small_screen{0};
GroupphotoEx picture_group;
SharedText selected_shop_text;
SharedText selected_coupon_text;

RecordSnapshot RecordArray::snapshot() const {
  std::lock_guard lock(mutex_);
  return array_;
}

RecordSnapshot RecordArray::replace(TextArray pieces) {
  auto fresh = std::make_shared<const TextArray>(std::move(pieces));
  RecordSnapshot old;
  {
    std::lock_guard lock(mutex_);
    // Only the swap is under the lock; the old array is dropped after it, as `old` leaves scope,
    // so freeing a large array never holds up readers.
    old = std::exchange(array_, fresh);
    stored_ = true;
  }
  return fresh;  // the old array goes here, or with its last reader
}

void RecordArray::release() {
  RecordSnapshot old;
  {
    std::lock_guard lock(mutex_);
    old = std::exchange(array_, std::make_shared<const TextArray>());
    // Both flags go, so missing() stays false until a new download fails.
    stored_ = false;
    failed_ = false;
  }
}

void RecordArray::note_failed_download() {
  std::lock_guard lock(mutex_);
  failed_ = true;
}

bool RecordArray::missing() const {
  std::lock_guard lock(mutex_);
  // Once any replace has stored an array, later failures no longer count as missing.
  return failed_ && !stored_;
}

Text SharedText::get() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void SharedText::set(Text value) {
  std::lock_guard lock(mutex_);
  // The old text goes into the parameter and is destroyed after the lock is let go.
  value_.swap(value);
}

void SharedText::release() { set({}); }

void init_globals() {
  const CategoryOrder& rows = preload_order();
  rows[0]->records->release();
  exui_leichushihua_GroupphotoEx(picture_group);
  home_records.release();
  // Starts at 1 because row 0 was released above.
  for (std::size_t i = 1; i < rows.size(); ++i) rows[i]->records->release();
  home_text.release();
  data_update_time.release();
  selected_shop_text.release();
  selected_coupon_text.release();
  home_record_count = 0;
  page_count = 0;
  current_page = 0;
  first_load = 0;
  small_screen = 0;
}

void free_globals() {
  const CategoryOrder& rows = preload_order();
  rows[0]->records->release();
  exui_leixiaohui_GroupphotoEx(picture_group);
  home_text.release();
  home_records.release();
  data_update_time.release();
  for (std::size_t i = 1; i < rows.size(); ++i) rows[i]->records->release();
  selected_shop_text.release();
  selected_coupon_text.release();
}
