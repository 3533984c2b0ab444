// The home catalogue: loaded once at start-up, shown again by the home button.
#pragma once

void load_home_data();
void fill_home_list();
void fill_home_list_thread();
// True once the start-up home load has begun in this run.
bool home_load_started();
// True once a home fill has ended in this run.
bool home_fill_ended();
void reset_home_state();
