// The splash window: the layout chosen once for the display, the loading progress mirrored.
// Its handlers are bound in handlers.h.
#pragma once

// Time after which the splash window stops waiting for a home load that has not begun (its
// worker could not be started). A load that has begun is waited for: the HTTP routine's own
// time-outs decide when its transfer is dead.
inline constexpr int default_splash_give_up_ms = 90000;
int splash_give_up_ms();
void set_splash_give_up_ms(int ms);
