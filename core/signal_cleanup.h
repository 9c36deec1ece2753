#pragma once
// Temporaries removed when a signal ends the program (Ctrl-C, kill, a closed
// terminal): the file writer lists each temporary here while it is written,
// so such an end leaves no half file beside its target. The list is fixed in
// size and read by the signal handler without a lock.
#include <string>

// Lists a temporary; the slot to unlist it with, or -1 (no room, or a name
// too long: that temporary is then left to the writer alone). A writer lists
// the name before it creates the file, so no moment leaves one unlisted.
// Neither call allocates or locks: a signal may come in the middle of either.
int ListTemporary(const std::string& path);
void UnlistTemporary(int slot);

// Removes every listed temporary; safe inside a signal handler.
void RemoveListedTemporaries();
// A forked process drops the list it inherited: those temporaries are its
// parent's to finish or remove.
void ForgetListedTemporaries();

// A temporary of the parent process, removed by this one's handler only
// when the parent has gone (its parent's id is no longer parent): a file
// the parent writes for this process while it runs, left behind when the
// parent is killed outright. While the parent lives, the file is its own.
// One such file a process; the path is copied (longer ones are not listed).
void ListParentsTemporary(const std::string& path, int parent);

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGABRT (a signal the
// program was started ignoring, as under nohup, stays ignored). The handler
// removes the listed temporaries, then ends the program by the signal as
// before.
void RemoveTemporariesOnSignal();

// Installs handler for sig unless the program was started ignoring it.
void HandleUnlessIgnored(int sig, void (*handler)(int));
