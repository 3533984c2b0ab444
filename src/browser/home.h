// The home catalogue: loaded at start-up, shown again by the home button, and fetched again by
// the button while the store has not delivered it.
#pragma once

void load_home_data();
void fill_home_list();
void show_home_thread();
// Makes the picture group and lays the list's cells out, once per run, before its first fill:
// by the first showing of the home list, or by the splash window when it gives way without one.
void prepare_first_list();
void fill_home_list_thread();
// True once the start-up home load has begun in this run.
bool home_load_started();
// True once a home fill has ended in this run.
bool home_fill_ended();
// True when a worker of the start-up home load could not be started: the load will never end.
bool home_load_broken();
void mark_home_load_broken();
// Says in a box why the home list is empty: the store could not be read, or it holds no
// product. Shown from a worker of its own, so nothing waits for it.
void say_why_home_is_empty();
void reset_home_state();
