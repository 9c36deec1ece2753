#pragma once
// Temporaries removed when a signal ends the program (Ctrl-C, kill, a closed
// terminal): the file writer lists each temporary here while it is written,
// so such an end leaves no half file beside its target. The list is fixed in
// size and read by the signal handler without a lock.
#include <string>

// Lists a temporary; the slot to unlist it with, or -1 (no room, or a name
// too long: that temporary is then left to the writer alone).
int ListTemporary(const std::string& path);
void UnlistTemporary(int slot);

// Installs the handler for SIGINT, SIGTERM and SIGHUP (a signal the program
// was started ignoring, as under nohup, stays ignored). The handler removes
// the listed temporaries, then ends the program by the signal as before.
void RemoveTemporariesOnSignal();
