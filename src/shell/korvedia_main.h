// The system's entry point: runs the whole utility with the DOS command line
// split into words (argv[0] is the program name). It ends through
// end_process and never returns on its own.
#pragma once

void korvedia_main(int argc, const char* const* argv);
