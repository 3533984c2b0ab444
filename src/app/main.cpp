/*
 * Hands the process to program_entry and returns its result.
 */
#include "browser/program.h"

int main() { return program_entry(); }
