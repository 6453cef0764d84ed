#include "tests/feeds/pages/Chromium.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace nimbora::test {

std::string ChromiumProgram() {
    for (const char* path : {"/usr/bin/chromium", "/usr/lib/chromium/chromium"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

ScreenshotResult TakeScreenshot(const ScreenshotRequest& request) {
    ScreenshotResult result;
    const std::string program = ChromiumProgram();
    if (program.empty()) {
        result.Output = "no chromium";
        return result;
    }
    std::vector<std::string> args = {
        program,
        "--headless",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--hide-scrollbars",
        "--user-data-dir=" + request.ProfileDir,
        "--screenshot=" + request.Png,
        "--window-size=" + std::to_string(request.Width) + "," + std::to_string(request.Height),
    };
    if (request.Dark) {
        args.push_back("--force-dark-mode");
    }
    if (::geteuid() == 0) {
        args.push_back("--no-sandbox"); // the browser refuses to start as root otherwise
    }
    args.push_back(request.Url);

    const std::string outputFile = request.ProfileDir + "/output.txt";
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid); // also from here, so that the group exists before any kill
    // Wait for the browser's end, not for its output to close: helpers may hold that longer.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    if (pidFd >= 0) {
        pollfd p{pidFd, POLLIN, 0};
        ended = ::poll(&p, 1, 60000) == 1;
        ::close(pidFd);
    }
    ::kill(-pid, SIGKILL); // the browser when it hangs, its helpers when they outlive it
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(outputFile);
    result.Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    result.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    struct stat st {};
    result.Written = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                     ::stat(request.Png.c_str(), &st) == 0 && st.st_size > 0;
    return result;
}

} // namespace nimbora::test
