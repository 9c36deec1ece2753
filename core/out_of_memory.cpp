#include "core/out_of_memory.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "core/fatal.h"
#include "core/out_file.h"
#include "core/signal_cleanup.h"

namespace {

thread_local const Doing* Innermost = nullptr;

// Kept aside from the start and given back when memory runs out, so that the
// stop's message, the result sent to a batch and the console's flush find
// the little memory they need.
// Taken by one thread only: threads that run out at once give it back once.
std::atomic<char*> Reserve{nullptr};
constexpr std::size_t ReserveBytes = 1 << 18;

[[noreturn]] void StopOutOfMemory() {
    // Before anything of the stop allocates: another thread's stop would
    // have taken the handler and the reserve.
    BeginStop();
    std::set_new_handler(nullptr);
    delete[] Reserve.exchange(nullptr);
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
    if (!Reserve) Reserve = new (std::nothrow) char[ReserveBytes];
    std::set_new_handler(OnFailedAllocation);
    std::set_terminate(OnUncaught);
}
