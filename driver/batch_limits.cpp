/*
 * Works out how many files can run in parallel without passing the process's open-file limit or
 * the user's process limit. JobsWithinLimits reads the soft limits and what is already in use,
 * then hands these numbers to JobsWithin, which does only arithmetic. A limit of -1 means none
 * throughout.
 */
#include "driver/batch_limits.h"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr long DescriptorsPerJob = 4;
// Descriptors the batch keeps for itself: summary.csv, a figure's fonts in a
// set analysis, the console.
constexpr long ParentDescriptors = 16;
// Processes kept free beside the batch's: the user's shell and its commands.
constexpr long SpareProcesses = 4;

long SoftLimit(int resource) {
    struct rlimit r {};
    // A limit that cannot be read counts as no limit; a huge one is cut to 2^30 so that it fits a
    // long.
    if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return -1;
    return static_cast<long>(std::min<rlim_t>(r.rlim_cur, 1L << 30));
}

long Entries(const char* dir) {
    DIR* d = opendir(dir);
    if (!d) return 0;
    long n = 0;
    while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}

// The user's tasks (processes and their threads), which the process limit counts.
long UserTasks() {
    DIR* d = opendir("/proc");
    if (!d) return 0;
    const std::string uid = std::to_string(getuid());
    long n = 0;
    while (const dirent* e = readdir(d)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        // A process that ended since readdir leaves an unreadable stream, so ours stays false and
        // it adds nothing.
        std::ifstream status(std::string("/proc/") + e->d_name + "/status");
        std::string key, first;
        bool ours = false;
        long threads = 1;
        while (status >> key) {
            // The first number after "Uid:" is the real user ID, the one getuid returns.
            if (key == "Uid:") status >> first, ours = first == uid;
            else if (key == "Threads:") status >> threads;
            status.ignore(1 << 16, '\n');
        }
        if (ours) n += threads;
    }
    closedir(d);
    return n;
}

}  // namespace

JobLimit JobsWithin(int jobs, long openFiles, long usedFiles, long processes, long usedProcesses) {
    JobLimit l;
    l.Jobs = jobs;
    if (openFiles >= 0) {
        // With 256 files allowed and 10 open, (256 - 10 - 16) / 4 lets 57 jobs run. At least one
        // job is kept even when nothing is left.
        const long fit = std::max(1L, (openFiles - usedFiles - ParentDescriptors) / DescriptorsPerJob);
        if (fit < l.Jobs) {
            l.Jobs = static_cast<int>(fit);
            l.Why = std::to_string(openFiles) + " open files allowed";
        }
    }
    if (processes >= 0) {
        const long fit = std::max(1L, processes - usedProcesses - SpareProcesses);
        // Compared with the count already lowered for files, so Why names the tighter limit.
        if (fit < l.Jobs) {
            l.Jobs = static_cast<int>(fit);
            l.Why = std::to_string(processes) + " processes allowed, " + std::to_string(usedProcesses) + " in use";
        }
    }
    if (!l.Why.empty()) l.Why = "--jobs " + std::to_string(jobs) + " lowered to " + std::to_string(l.Jobs) + ": " + l.Why;
    return l;
}

JobLimit JobsWithinLimits(int jobs) {
    const long files = SoftLimit(RLIMIT_NOFILE);
    // The process limit does not bind the superuser.
    const long processes = getuid() == 0 ? -1 : SoftLimit(RLIMIT_NPROC);
    return JobsWithin(jobs, files, files >= 0 ? Entries("/proc/self/fd") : 0, processes,
                      processes >= 0 && processes < (1L << 20) ? UserTasks() : 0);
}
