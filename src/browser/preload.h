// The category pre-load at start-up and the womenswear fill from its pre-loaded records.
#pragma once

void preload_categories();
void fill_from_preloaded();
void fill_from_preloaded_thread();
// The 女装 button's part of on_category_clicked.
void on_womenswear_clicked();
