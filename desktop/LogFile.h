#pragma once
// The full log in the data folder, kept to a bounded size: when a line would take the file
// past its bound, it becomes PATH.1 (replacing the older one) and a new file starts. Each line
// is written straight to the file, so what was logged is there even if the game is killed.
#include <cstddef>
#include <string>

class LogFile {
public:
    static constexpr size_t kDefaultMaxBytes = 4u << 20;

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends to what is there. False with the reason when the file cannot be opened.
    bool open(const std::string& path, size_t maxBytes, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    // One line; the newline is added.
    void write(const std::string& line);

private:
    void rotate();

    int fd_ = -1;
    std::string path_;
    size_t maxBytes_ = kDefaultMaxBytes;
    size_t size_ = 0;
};
