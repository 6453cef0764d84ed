/*
 * Starts the service as a child process, learns its port from its standard output and sends it
 * plain HTTP requests over new sockets. HttpGet() collects bytes until the connection ends and
 * splits them at the first blank line into head and body. An object whose process could not be
 * started stays usable: its port is -1 and its stop and wait calls return -1.
 */
#include "tests/support/FeedsService.h"

#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbora::test {

std::string HttpAnswer::Header(const std::string& name) const {
    const auto lower = [](std::string text) {
        for (char& c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    };
    // The colon is part of the match, so "Age" does not find "Agent: x", while "etag" does find
    // "ETag: x" and returns "x".
    const std::string wanted = lower(name) + ":";
    // Starting at the first line break skips the status line.
    std::size_t at = Head.find("\r\n");
    while (at != std::string::npos && at + 2 < Head.size()) {
        const std::size_t end = Head.find("\r\n", at + 2);
        // Head ends without a line break, so for the last header end is npos; the count is then
        // huge and substr stops at the end of the text.
        const std::string line = Head.substr(at + 2, end - at - 2);
        if (lower(line.substr(0, wanted.size())) == wanted) {
            std::string value = line.substr(wanted.size());
            while (!value.empty() && value.front() == ' ') {
                value.erase(0, 1);
            }
            return value;
        }
        at = end;
    }
    return {};
}

HttpAnswer HttpGet(int port, const std::string& target, const std::vector<std::string>& headers) {
    HttpAnswer answer;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{60, 0}; // bounds a hung service; the service's own bounds are shorter
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string bytes;
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        // A proxy's request names the feed host; a plain one names the service.
        const bool proxyForm = target.find("://") != std::string::npos;
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: " +
                              (proxyForm ? std::string("feed.nimbora.example")
                                         : "127.0.0.1:" + std::to_string(port)) +
                              "\r\n";
        for (const std::string& header : headers) {
            request += header + "\r\n";
        }
        // Asking for the close is what ends the read loop below; no Content-Length is looked at,
        // and a chunked body is kept with its chunk sizes.
        request += "Connection: close\r\n\r\n";
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[8192];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    const std::size_t split = bytes.find("\r\n\r\n");
    if (split == std::string::npos || !bytes.starts_with("HTTP/1.")) {
        return answer;
    }
    answer.Head = bytes.substr(0, split);
    answer.Body = bytes.substr(split + 4);
    // Reads the number after the first space: "HTTP/1.1 200 OK" gives 200.
    answer.Status = std::atoi(bytes.c_str() + bytes.find(' ') + 1);
    return answer;
}

FeedsService::FeedsService(const std::string& program, std::vector<std::string> arguments) {
    try {
        process_ = std::make_unique<Process>(ProcessLaunch{program, std::move(arguments)});
    } catch (const std::runtime_error&) {
        return; // not started: no port
    }
    // Its first line is the port it listens on.
    if (process_->WaitForOutput(Stream::Out, "\n", std::chrono::seconds(30))) {
        // atoi stops at the line break, so "40123\n" gives 40123; a first line that is no number
        // gives 0, which Started() reports as not started.
        port_ = std::atoi(process_->Out().c_str());
    }
}

FeedsService::~FeedsService() {
    Stop();
}

int FeedsService::Status() const {
    // The shell's convention: a child ended by SIGTERM, signal 15, gives 143.
    return process_->TermSignal() != 0 ? 128 + process_->TermSignal() : process_->Status();
}

int FeedsService::WaitForEnd(std::chrono::milliseconds timeout) {
    if (!process_) {
        return -1;
    }
    // A service still running after the timeout is left running, unlike in Stop(), which has it
    // killed.
    return process_->AwaitEnd(timeout) ? Status() : -1;
}

int FeedsService::Stop(std::chrono::milliseconds timeout) {
    if (!process_) {
        return -1;
    }
    if (process_->Ended()) {
        return Status();
    }
    process_->Signal(SIGTERM);
    return process_->Wait(timeout) ? Status() : -1; // killed when it takes longer
}

std::string FeedsService::Errors() const {
    return process_ ? process_->Err() : std::string();
}

} // namespace nimbora::test
