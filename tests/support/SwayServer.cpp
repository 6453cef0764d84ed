/*
 * Runs a headless sway in a private runtime folder and lets client programs talk to it. Start
 * launches the compositor and waits until its two sockets exist and it answers a command; Run,
 * Command and Screenshot build on the socket paths found there, so they need a successful Start
 * first. Server and clients are both forked by Spawn, which ties their lives to the test process.
 * Started by root, sway runs as an unprivileged user, while the clients keep the test's own user.
 * Stop ends the compositor before it deletes the folder.
 */
#include "tests/support/SwayServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace nimbora::test {
namespace {

using Clock = std::chrono::steady_clock;

// Reaps the child as it reports the end, so it gives true only once for a pid: a later call finds
// no such child and returns false. Callers must forget the pid after true.
bool Exited(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

// Runs a program (argv[0] found on PATH) with `environment`, its standard output into `out`
// (or nowhere), as `uid`/`gid` when they are not -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int out, uid_t uid = static_cast<uid_t>(-1), gid_t gid = static_cast<gid_t>(-1),
            int err = -1) {
    // Everything the child needs is made before the fork: other threads may hold locks.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // execvpe reads both lists up to a null pointer, and their entries point into the caller's
    // strings.
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : environment) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    // Taken before the fork, so the child can tell whether its parent is still the same process.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL); // dies with the test process, whatever ends it
    // The parent may have died before the request above took effect; no signal would come then,
    // but the child has a new parent by now.
    if (getppid() != parent) {
        _exit(127);
    }
    // In a group of its own the child doesn't get the signals a terminal sends to the test's
    // group, such as that of Ctrl-C.
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    // dup2 clears close-on-exec on the copy, so Run's pipe reaches the program as standard output
    // while the original descriptors close at the exec.
    dup2(out >= 0 ? out : null, 1);
    dup2(err >= 0 ? err : null, 2);
    // Groups go first and the user last: once setuid has given up root, the other two calls would
    // be refused.
    if (gid != static_cast<gid_t>(-1) &&
        (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
        _exit(126);
    }
    // A change of user clears the parent-death signal: asked for again, and the parent
    // checked again, so that a killed test leaves no compositor behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) {
        _exit(127);
    }
    if (chdir("/") != 0) {
        _exit(126);
    }
    // The program is searched in the test's own PATH, the one OnPath reads, not in the PATH within
    // envp.
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
}

int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks with SIGTERM, then kills after three seconds. The pid is set to -1 at the end, so a second
// call does nothing; the check at the top matters because kill with 0 or -1 would signal whole
// sets of processes.
void End(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!Exited(pid)) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
}

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (access((dir + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// The unprivileged user sway runs as when we are root; made when missing.
bool UserFor(uid_t& uid, gid_t& gid, std::string& error) {
    // Without root no change of user is possible; -1 tells Spawn and Start to leave the user as it
    // is.
    if (geteuid() != 0) {
        uid = static_cast<uid_t>(-1);
        gid = static_cast<gid_t>(-1);
        return true;
    }
    passwd* user = getpwnam(SwayServer::kUser);
    if (!user) {
        const pid_t pid = Spawn({"useradd", "--system", "--no-create-home", "--home-dir",
                                 "/nonexistent", "--shell", "/usr/sbin/nologin", SwayServer::kUser},
                                {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"}, -1);
        Wait(pid);
        // This second lookup decides whether the user exists now, not the exit status of useradd.
        user = getpwnam(SwayServer::kUser);
    }
    if (!user) {
        error = std::string("no user ") + SwayServer::kUser + " to run sway as (useradd failed)";
        return false;
    }
    uid = user->pw_uid;
    gid = user->pw_gid;
    return true;
}

// The entries go first because rmdir takes only an empty folder.
void RemoveTree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                unlink((path + "/" + name).c_str());
            }
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

// The first entry of the folder whose name starts with `prefix` and does not end with
// `unless`.
std::string Find(const std::string& folder, const std::string& prefix, const std::string& suffix,
                 const std::string& unless = "") {
    std::string found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const auto ends = [&](const std::string& s) {
                // The size test keeps the subtraction from wrapping round. For "wayland-1.lock"
                // and ".lock" it compares from 14 - 5 = 9 and matches, so that name is passed
                // over, while "wayland-1" is kept.
                return !s.empty() && name.size() >= s.size() &&
                       name.compare(name.size() - s.size(), s.size(), s) == 0;
            };
            if (name.rfind(prefix, 0) == 0 && (suffix.empty() || ends(suffix)) &&
                (unless.empty() || !ends(unless))) {
                found = folder + "/" + name;
                break;
            }
        }
        closedir(dir);
    }
    return found;
}

} // namespace

SwayServer::~SwayServer() {
    Stop();
}

bool SwayServer::Start(std::string& error, int width, int height, const std::string& background,
                       bool exportEnvironment) {
    // Checked before anything is created, so a missing tool leaves nothing to clear away.
    for (const char* program : {"sway", "swaymsg", "grim"}) {
        if (!OnPath(program)) {
            error = std::string(program) + " is not installed";
            return false;
        }
    }
    uid_t uid = 0;
    gid_t gid = 0;
    if (!UserFor(uid, gid, error)) {
        return false;
    }
    // A writable array, because mkdtemp puts the final name in place of the X's.
    char made[] = "/tmp/nimbora-sway-XXXXXX";
    if (!mkdtemp(made)) {
        error = std::string("no runtime folder: ") + std::strerror(errno);
        return false;
    }
    folder_ = made;
    // mkdtemp gives the folder to root with access for its owner alone; sway could not create its
    // sockets there as another user.
    if (gid != static_cast<gid_t>(-1) && chown(folder_.c_str(), uid, gid) != 0) {
        error = "cannot give the runtime folder to " + std::string(kUser);
        return false;
    }
    chmod(folder_.c_str(), 0700);
    const std::string config = folder_ + "/config";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // sway reads it.
    std::ofstream(config) << "xwayland disable\n"
                          << "output HEADLESS-1 resolution " << width << "x" << height
                          << " position 0 0 bg " << background
                          << " solid_color\n"
                          // No hide_cursor: hiding it takes the pointer's focus away.
                          << "default_border none\n";
    chmod(config.c_str(), 0644);
    // Opened by the test and handed down as both output and error, so the log works whichever user
    // sway runs as.
    const int log = open((folder_ + "/sway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ =
        Spawn({"sway", "-c", config},
              {"XDG_RUNTIME_DIR=" + folder_, "HOME=" + folder_, "PATH=/usr/local/bin:/usr/bin:/bin",
               "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
              log, uid, gid, log);
    close(log);
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline) {
        if (Exited(pid_)) {
            // Exited has already reaped it; the pid must not be signalled again, as the system may
            // give it to another process.
            pid_ = -1;
            error = "sway ended at its start: " + this->Log();
            return false;
        }
        display_ = Find(folder_, "wayland-", "", ".lock");
        ipc_ = Find(folder_, "sway-ipc.", ".sock");
        // A socket file alone doesn't prove that sway answers, so a real request is made. The
        // order counts: Command builds the client environment from display_, which must not be
        // empty by then.
        if (!display_.empty() && !ipc_.empty() && Command({"-t", "get_version"})) {
            if (exportEnvironment) {
                for (const std::string& variable : Environment()) {
                    const std::size_t equals = variable.find('=');
                    setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
                }
                // Without DISPLAY, programs started from the test cannot turn to an X server
                // instead.
                unsetenv("DISPLAY");
            }
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The log is read before Stop, which deletes it with the folder.
    error = "sway did not open its sockets in time: " + this->Log();
    Stop();
    return false;
}

void SwayServer::Stop() {
    // Ended first, so that sway adds no files while the folder is being emptied.
    End(pid_);
    if (!folder_.empty()) {
        RemoveTree(folder_);
        folder_.clear();
    }
}

// Valid only once Start has found the sockets: with an empty display_ the substr would throw. It
// cuts the folder and the slash from the path, so "/tmp/nimbora-sway-abcdef/wayland-1" gives
// "wayland-1".
std::vector<std::string> SwayServer::Environment() const {
    // GDK opens no Wayland display without a runtime folder, whatever the name.
    return {"XDG_RUNTIME_DIR=" + folder_, "WAYLAND_DISPLAY=" + display_.substr(folder_.size() + 1),
            "SWAYSOCK=" + ipc_};
}

// An empty string when there is no log or nothing in it.
std::string SwayServer::Log() const {
    std::ifstream in(folder_ + "/sway.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CommandResult SwayServer::Run(const std::vector<std::string>& argv,
                              std::chrono::milliseconds limit) const {
    CommandResult result;
    std::vector<std::string> environment;
    // Inherited values of the three variables are left out, as a name listed twice would leave it
    // to the program which one counts.
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
            std::strncmp(*e, "SWAYSOCK=", 9) != 0 &&
            std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) {
            environment.emplace_back(*e);
        }
    }
    for (const std::string& variable : this->Environment()) {
        environment.push_back(variable);
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return result;
    }
    // No error descriptor is passed, so standard error goes to /dev/null and Output holds standard
    // output only.
    const pid_t pid = Spawn(argv, environment, fds[1]);
    // While the parent held this end open, read would never report the end of the output.
    close(fds[1]);
    const auto deadline = Clock::now() + limit;
    bool killed = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // A timeout or an interrupted poll just goes round again, and the check of the deadline
        // decides.
        if (poll(&p, 1, static_cast<int>(left.count())) > 0) {
            char buffer[4096];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            result.Output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fds[0]);
    const int status = Wait(pid);
    // A program that ended by itself just as the limit struck still counts as killed.
    result.Status = killed ? -1 : status;
    return result;
}

bool SwayServer::Command(const std::vector<std::string>& args) const {
    // The socket is named outright, so the command goes to this compositor and no other.
    std::vector<std::string> argv{"swaymsg", "-s", ipc_};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv).Status == 0;
}

bool SwayServer::Screenshot(const std::string& path, std::string& error) const {
    // Spawn changes to the root folder, so a relative path would count from there and not from the
    // test's folder.
    const CommandResult result = Run({"grim", path});
    if (result.Status != 0) {
        error = "grim failed";
        return false;
    }
    return true;
}

} // namespace nimbora::test
