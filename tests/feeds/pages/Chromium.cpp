/*
 * Finds an installed Chromium and runs it headless once per screenshot, turning the request into
 * command-line switches and the run into a result. A missing browser, a timeout or a failed run is
 * reported through the result's Written and Output, so a test can show what the browser said.
 */
#include "tests/feeds/pages/Chromium.h"

#include "tests/support/Process.h"

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nimbora::test {

// The first path that the current user may execute wins.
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

    // The steady clock is immune to changes of the system time; the measured span includes the
    // browser's start and exit.
    const auto started = std::chrono::steady_clock::now();
    const ProcessResult run = RunProcess({program, args}, {}, std::chrono::seconds(60));
    result.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    result.Output = run.Out + run.Err;
    struct stat st {};
    // An exit status of 0 is not enough: the picture must also exist and hold at least one byte.
    result.Written =
        !run.TimedOut && run.Status == 0 && ::stat(request.Png.c_str(), &st) == 0 && st.st_size > 0;
    return result;
}

} // namespace nimbora::test
