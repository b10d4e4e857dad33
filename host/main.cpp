// korvedia: the diagnostics utility on a simulated PC, in the terminal.
#include "host/run.h"

int main(int argc, char** argv) {
    return host::host_main(argc, argv);
}
