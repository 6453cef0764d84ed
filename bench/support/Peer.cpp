/*
 * Starts a program as a child process, watches chosen points of the root window until each has
 * lost the background colour, and reads a process's memory figures from /proc. A Screen has to be
 * opened before Painted or WaitPainted, which use its connection unchecked. Memory has to be read
 * before Program::Stop, which reaps the child and forgets its pid. Conky prepares the arguments,
 * environment and text files with which a Program can be made.
 */
#include "bench/support/Peer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace nimbora::bench {

// Figures that are not found keep their default of -1, so a process that has gone gives a Memory
// of negatives and no error.
Memory MemoryOf(pid_t pid) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    Memory memory;
    double privateKb = 0;
    int privateFields = 0;
    while (std::getline(rollup, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        // The whole name is compared, so a line such as Pss_Anon does not overwrite the total in
        // Pss.
        const std::string field = line.substr(0, colon);
        const double kb = std::atof(line.c_str() + colon + 1);
        if (field == "Pss") {
            memory.PssMb = kb / 1024.0;
        } else if (field == "Rss") {
            memory.RssMb = kb / 1024.0;
        } else if (field == "Private_Clean" || field == "Private_Dirty") {
            privateKb += kb;
            ++privateFields;
        }
    }
    // The unique set is given only when both private lines were read, never as half a sum. For
    // example, 512 kB clean and 1536 kB dirty make 2048 kB, which is 2 MB.
    if (privateFields == 2) {
        memory.UssMb = privateKb / 1024.0;
    }
    return memory;
}

void KeepMappings(pid_t pid, const std::string& name) {
    const char* folder = std::getenv("NIMBORA_BENCH_SMAPS");
    if (!folder || !*folder) {
        return;
    }
    std::filesystem::create_directories(folder);
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::ofstream out(std::string(folder) + "/" + name + ".smaps");
    out << in.rdbuf();
}

Screen::~Screen() {
    if (display_) {
        XCloseDisplay(static_cast<Display*>(display_));
    }
}

bool Screen::Open(const std::string& display, unsigned background, std::string& error) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_) {
        error = "cannot open the display " + display;
        return false;
    }
    background_ = background;
    return true;
}

// One differing pixel is enough for a point, but one unchanged point fails the whole look. The
// patch runs from X - 2 to X + 1, and likewise in Y, so the point (130, 420) reads columns
// 128..131 and rows 418..421. It has to lie wholly on the screen, since XGetImage raises an X
// error for a rectangle outside the root.
bool Screen::Painted(const std::vector<ScreenPoint>& points) {
    auto* display = static_cast<Display*>(display_);
    const Window root = DefaultRootWindow(display);
    for (const ScreenPoint& point : points) {
        XImage* image =
            XGetImage(display, root, point.X - 2, point.Y - 2, 4, 4, AllPlanes, ZPixmap);
        if (!image) {
            return false;
        }
        bool changed = false;
        for (int y = 0; y < 4 && !changed; ++y) {
            for (int x = 0; x < 4 && !changed; ++x) {
                // The mask drops the bits above the 24 colour bits, which background_ does not
                // carry.
                changed = (XGetPixel(image, x, y) & 0xFFFFFF) != background_;
            }
        }
        XDestroyImage(image);
        if (!changed) {
            return false;
        }
    }
    return true;
}

// The limit counts from `since`, not from this call, so time spent before the call uses it up. The
// clock is read again after a successful look, so the result includes the time that look took.
double Screen::WaitPainted(const std::vector<ScreenPoint>& points,
                           std::chrono::steady_clock::time_point since,
                           std::chrono::milliseconds limit) {
    while (std::chrono::steady_clock::now() - since < limit) {
        if (Painted(points)) {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

// With the change "A=1" an inherited A is left out and "A=1" is added; with the change "A" it is
// only left out.
Program::Program(const std::vector<std::string>& argv,
                 const std::vector<std::string>& environment) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string item = *entry;
        const std::string name = item.substr(0, item.find('='));
        bool changed = false;
        for (const std::string& change : environment) {
            changed = changed || change.substr(0, change.find('=')) == name;
        }
        if (!changed) {
            env.push_back(item);
        }
    }
    for (const std::string& change : environment) {
        if (change.find('=') != std::string::npos) {
            env.push_back(change);
        }
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // The pointers are taken once env is complete, because a later push_back could move the
    // strings they point into.
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // The child is killed when the thread that started it ends, so an aborted benchmark leaves
        // no window behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execvpe(args[0], args.data(), envp.data());
        // Reached only when the exec fails. _exit ends the child without running the parent's exit
        // handlers or flushing its copied stdio buffers.
        _exit(127);
    }
}

Program::~Program() {
    Stop();
}

bool Program::Running() const {
    if (pid_ <= 0) {
        return false;
    }
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in the stat line is in parentheses and may itself hold one, so the last is sought:
    // in "12 (a) b) S 1" the state S is two characters after it. Z is a child that has ended but
    // is not yet reaped, which counts as not running.
    const std::size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

void Program::Stop() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // Up to 500 waits of 10 ms give the child about five seconds to end by itself before SIGKILL.
    // Setting pid_ to -1 after reaping makes a second Stop do nothing, so a reused pid is not
    // signalled.
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

PeerCommand Conky(const std::string& folder) {
    bool installed = false;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream folders(path);
        std::string entry;
        while (std::getline(folders, entry, ':') && !installed) {
            installed = access((entry + "/conky").c_str(), X_OK) == 0;
        }
    }
    if (!installed) {
        return {};
    }
    std::filesystem::create_directories(folder);
    const char* towns[] = {"Moscow", "Saint Petersburg", "Novosibirsk", "Yekaterinburg", "Kazan"};
    for (int n = 1; n <= 5; ++n) {
        const std::string number = std::to_string(n);
        std::ofstream(folder + "/town" + number + ".txt") << towns[n - 1] << "\n";
        // The literal is split because the C would otherwise be read as one more hex digit of the
        // escape before it.
        std::ofstream(folder + "/temp" + number + ".txt") << "+3..+5 \xC2\xB0"
                                                             "C\n";
        std::ofstream(folder + "/sky" + number + ".txt") << "cloudy, light rain, wind SW 4 m/s\n";
    }
    return {{"conky", "-c", CONKY_CONFIG}, {"NIMBORA_PEER_TOWNS=" + folder}};
}

} // namespace nimbora::bench
