#pragma once
// Screenshots of web pages by headless Chromium (Debian's chromium), one browser start per
// page, with a profile of its own that nothing else shares, talking to nobody but the
// address it is given.

#include <string>

namespace nimbora::test {

struct ScreenshotRequest {
    std::string Url;
    std::string Png;        // written by the browser
    std::string ProfileDir; // created by the caller, fresh for each start
    int Width = 1000;
    int Height = 1400;
    bool Dark = false; // the browser's theme: prefers-color-scheme dark
};

struct ScreenshotResult {
    bool Written = false;
    std::string Output; // what the browser printed, for a failure's message
    double Seconds = 0;
};

// Empty when no chromium is installed.
std::string ChromiumProgram();

// Runs the browser until it ends, at most 60 s (then it is killed and Written is false).
ScreenshotResult TakeScreenshot(const ScreenshotRequest& request);

} // namespace nimbora::test
