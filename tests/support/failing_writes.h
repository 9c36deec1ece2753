#pragma once
// Writes that fail, for the tests of the writers of result files: a
// folder that does not exist, a target that is a folder, and a file size
// limit (RLIMIT_FSIZE, the way a full disk shows to a program) in a
// forked child. Running as root, a read-only folder would not stop a write.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// Runs write (which returns "" or an error text) in a child process whose
// files may not grow past limitBytes; SIGXFSZ is ignored there, so the
// write sees EFBIG as it would see ENOSPC. Returns the child's error text,
// or "<no error>" when the write claimed success.
inline std::string WriteUnderSizeLimit(const std::function<std::string()>& write, rlim_t limitBytes) {
    int fds[2];
    if (pipe(fds) != 0) return "<pipe failed>";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit lim{limitBytes, limitBytes};
        setrlimit(RLIMIT_FSIZE, &lim);
        std::string err = write();
        if (err.empty()) err = "<no error>";
        const ssize_t n = ::write(fds[1], err.data(), err.size());
        (void)n;
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "<child killed>";
    return text;
}
