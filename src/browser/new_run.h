// What an earlier run of program_entry in the same process leaves behind (tests run the program
// many times): the list's order of fills, the picture loaders' count and the home load's state.
#pragma once

void forget_earlier_run();
