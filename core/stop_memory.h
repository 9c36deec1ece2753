#pragma once
// The memory a stop runs on. The program's operator new takes from the
// system first; when the system has nothing left for the thread that is
// stopping (core/fatal.h BeginStop), it takes from a pool kept aside for
// that, so that the stop's message, the result sent to a batch and the
// console's flush are made even when the other threads, still at work,
// have taken every byte that was left. No other thread takes from the pool:
// one that runs out meanwhile waits in the stop.
// It holds the program's replacements of the allocation functions; nothing
// to call.
