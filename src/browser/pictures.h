// The pictures of the page in view, and paging.
#pragma once

void start_picture_loader();
void load_page_pictures();
// Picture loaders still at work.
int active_picture_loaders();
// A new run starts with none (an earlier run's loaders may have been cut off at its end).
void reset_picture_loaders();
