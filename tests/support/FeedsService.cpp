#include "tests/support/FeedsService.h"

#include <arpa/inet.h>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nimbora::test {

std::string HttpAnswer::Header(const std::string& name) const {
    const auto lower = [](std::string text) {
        for (char& c : text) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    };
    const std::string wanted = lower(name) + ":";
    std::size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        const std::size_t end = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, end - at - 2);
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
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: feed.nimbora.example\r\n";
        for (const std::string& header : headers) {
            request += header + "\r\n";
        }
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
    answer.head = bytes.substr(0, split);
    answer.body = bytes.substr(split + 4);
    answer.status = std::atoi(bytes.c_str() + bytes.find(' ') + 1);
    return answer;
}

FeedsService::FeedsService(const std::string& program, std::vector<std::string> arguments) {
    char errorName[] = "/tmp/nimbora-feeds-test-XXXXXX";
    const int errorFd = mkstemp(errorName);
    errorFile_ = errorName;
    int out[2];
    if (errorFd < 0 || pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(errorFd, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(errorFd);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(out[0]);
    port_ = std::atoi(line.c_str());
}

FeedsService::~FeedsService() {
    Stop();
    unlink(errorFile_.c_str());
}

int FeedsService::WaitForEnd(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) {
        return status_;
    }
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int FeedsService::Stop(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) {
        return status_;
    }
    kill(pid_, SIGTERM);
    const int status = WaitForEnd(timeout);
    if (status == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    return status;
}

std::string FeedsService::Errors() const {
    std::ifstream in(errorFile_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace nimbora::test
