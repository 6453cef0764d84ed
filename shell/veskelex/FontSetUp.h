#pragma once
// The fonts' set-up, started ahead: the font configuration (its files, and the caches of every
// font folder) is read once per process, on the first text; a FontSetUp reads it on a thread
// of its own while a start that waits for the toolkit goes on (loading the plug-in, starting
// the toolkit, making windows), so that the first text does not wait for it. The destructor
// waits for the thread.
//
// Threads: made and destroyed on one thread; the set-up is safe to overlap with drawing text
// anywhere (the configuration is read once, whoever comes first).

#include <thread>

namespace nimbora::shell {

class FontSetUp {
public:
    FontSetUp();
    ~FontSetUp();
    FontSetUp(const FontSetUp&) = delete;
    FontSetUp& operator=(const FontSetUp&) = delete;

private:
    std::thread thread_;
};

} // namespace nimbora::shell
