/*
 * Names what a path leads to from its stat mode alone, following symbolic links.
 */
#include "core/file_kind.h"

#include <sys/stat.h>

std::string SpecialFileKind(const std::string& name) {
    struct stat st;
    // Any stat failure, not just a missing name, gives the empty answer.
    if (stat(name.c_str(), &st) != 0) return "";
    if (S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode)) return "a character device";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}
