// The system's entry: start-up, the message loop and exit.
#pragma once

// Returns 0 when the message loop has ended (1 when a setting is malformed).
int program_entry();
int startup_routine();
void empty_routine();
