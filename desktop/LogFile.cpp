/*
 * Appends lines to a file descriptor while counting bytes in size_, so that write can tell before
 * each line whether rotate has to move the full file aside first.
 */
#include "LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
int openForAppend(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}
}  // namespace

LogFile::~LogFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool LogFile::open(const std::string& path, size_t maxBytes, std::string& error) {
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    maxBytes_ = maxBytes;
    fd_ = openForAppend(path);
    if (fd_ < 0) {
        error = "cannot write the log file " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Bytes left by an earlier run count towards the bound; if fstat fails, counting starts at 0.
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    return true;
}

void LogFile::rotate() {
    ::close(fd_);
    std::rename(path_.c_str(), (path_ + ".1").c_str());
    fd_ = openForAppend(path_);
    size_ = 0;
}

void LogFile::write(const std::string& line) {
    if (fd_ < 0) return;
    std::string text = line + "\n";
    // The newline counts too: with a bound of 100 and 95 bytes written, a 5-byte line makes 101
    // and rotates. An empty file is not rotated, so a line longer than the bound goes in whole.
    if (size_ > 0 && size_ + text.size() > maxBytes_) rotate();
    if (fd_ < 0) return;
    // One write per line, unbuffered: a kill loses nothing that was logged.
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a full disk: the console still has the warnings
        done += static_cast<size_t>(n);
    }
    size_ += done;
}
