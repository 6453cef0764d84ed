/*
 * Turns a byte stream into script lines that can be looked at before they are taken. Peek keeps
 * one line in next_ and returns it again until Take clears it; for a new one it calls ReadLine,
 * which takes bytes from buffer_ and calls Fill when they run out. Once set, ended_, stopped_ and
 * error_ stay set, so later calls get no further input.
 */
#include "shell/app/ScriptSource.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace nimbora::shell {

bool ScriptSource::Fill() {
    if (ended_ || stopped_) {
        return false;
    }
    buffer_.erase(0, used_);
    used_ = 0;
    for (;;) {
        pollfd watched[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        const int ready = ::poll(watched, stopFd_ >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            error_ = std::string("the script cannot be read (") + std::strerror(errno) + ")";
            ended_ = true;
            return false;
        }
        // Looked at before the script is read, so when both descriptors are ready the stop wins.
        if (stopFd_ >= 0 && (watched[1].revents & POLLIN) != 0) {
            stopped_ = true;
            return false;
        }
        char chunk[4096];
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n < 0) {
            error_ = std::string("the script cannot be read (") + std::strerror(errno) + ")";
            ended_ = true;
            return false;
        }
        if (n == 0) {
            ended_ = true;
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

bool ScriptSource::ReadLine(std::string& text) {
    text.clear();
    if (!error_.empty()) {
        return false;
    }
    bool any = false;
    for (;;) {
        if (used_ == buffer_.size() && !Fill()) {
            // A last line without a line feed still counts: input that ends in "quit" yields quit,
            // and input that ends right after a line feed yields no extra line.
            return any && !stopped_;
        }
        const char c = buffer_[used_++];
        any = true;
        if (++bytes_ > kMaxScriptBytes) {
            error_ = "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes";
            return false;
        }
        if (c == '\n') {
            return true;
        }
        // The line feed is handled first, so a line of exactly kMaxLineBytes bytes passes.
        if (text.size() == kMaxLineBytes) {
            error_ = "script line " + std::to_string(number_ + 1) + " is longer than " +
                     std::to_string(kMaxLineBytes) + " bytes";
            return false;
        }
        text.push_back(c);
    }
}

const ScriptLine* ScriptSource::Peek() {
    std::string text;
    while (!next_ && ReadLine(text)) {
        ++number_;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') {
            continue;
        }
        next_ = ScriptLine{number_, text};
    }
    return next_ ? &*next_ : nullptr;
}

} // namespace nimbora::shell
