// The start-up sequence: the main window's created handler (on_main_created, bound in
// handlers.h) and the entries of the workers it starts.
#pragma once

void load_home_data_thread();
void preload_categories_thread();
void send_hit_counter_request_thread();
