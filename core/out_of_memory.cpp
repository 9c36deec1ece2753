#include "core/out_of_memory.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "core/fatal.h"
#include "core/out_file.h"
#include "core/signal_cleanup.h"

namespace {

thread_local const Doing* Innermost = nullptr;
// Set while this thread makes its out-of-memory stop.
thread_local bool StoppingForMemory = false;

[[noreturn]] void StopOutOfMemory() {
    // Before anything of the stop allocates: another thread's stop goes on
    // alone, this one waits. The new handler stays: a thread running out
    // meanwhile comes here and waits too, instead of throwing into its work.
    // What the stop allocates comes from the pool kept for it when the
    // system has nothing left (core/stop_memory.h).
    BeginStop();
    if (StoppingForMemory) {
        // Even the pool ran out: a fixed line, and the end.
        static const char line[] = "!Error: out of memory, press key\n";
        ssize_t written = write(STDOUT_FILENO, line, sizeof line - 1);
        (void)written;
        std::_Exit(1);
    }
    StoppingForMemory = true;
    FatalStop(OutOfMemoryLine());
}

void OnFailedAllocation() { StopOutOfMemory(); }

[[noreturn]] void OnUncaught() {
    // While another thread stops (memory running out on several at once,
    // this one's exception could not even be made), this one waits for the
    // end that thread is making.
    BeginStop();
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            StopOutOfMemory();
        } catch (const std::system_error& s) {
            // No thread to be had where no other way was made.
            if (s.code() == std::errc::resource_unavailable_try_again) StopOutOfMemory();
        } catch (...) {
        }
    }
    OutFile::RemoveUnfinished();
    RemoveListedTemporaries();
    std::abort();
}

}  // namespace

Doing::Doing(std::string what) : what_(std::move(what)), outer_(Innermost) { Innermost = this; }
Doing::~Doing() { Innermost = outer_; }
const Doing* Doing::Current() { return Innermost; }

Doing::OnBehalfOf::OnBehalfOf(const Doing* outer) : saved_(Innermost) { Innermost = outer; }
Doing::OnBehalfOf::~OnBehalfOf() { Innermost = saved_; }

std::string OutOfMemoryLine() {
    const Doing* d = Innermost;
    return "out of memory while " + (d ? d->what_ : std::string("running"));
}

void StopWhenMemoryRunsOut() {
    std::set_new_handler(OnFailedAllocation);
    std::set_terminate(OnUncaught);
}
