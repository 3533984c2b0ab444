// The category pre-load at start-up and the womenswear fill from its pre-loaded records.
#pragma once

void preload_categories();
// Fetches again, in the pre-load's order, the categories that the store could not deliver yet
// (RecordArray::missing), each within what is left of the time limit. True when none is missing
// any more.
bool fetch_missing_categories(long time_limit_ms);
void fill_from_preloaded();
void fill_from_preloaded_thread();
// The 女装 button's part of on_category_clicked.
void on_womenswear_clicked();
