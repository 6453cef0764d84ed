// The shared test helpers, on which every other test leans: the process runner ends its child
// on every path and passes what it is given, the environment and the folders come back as
// they were.

#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace nimbora::test {
namespace {

using namespace std::chrono_literals;

ProcessLaunch Shell(const std::string& script) {
    // Arguments a test adds after the script become $0, $1 and so on inside it.
    return ProcessLaunch{"/bin/sh", {"-c", script}, {}, {}};
}

// Signal 0 is not delivered; kill only checks that the pid exists. A zombie still counts as
// existing, so false also means that the child was reaped.
bool Alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

TEST(Process, PassesArgumentsEnvironmentAndInputAndCatchesBothStreams) {
    const ScopedEnv kept("NIMBORA_SUPPORT_KEPT", std::string("kept"));
    const ScopedEnv gone("NIMBORA_SUPPORT_GONE", std::string("there"));
    // `${NAME-unset}` gives "unset" only for a variable that is absent; an empty one would give an
    // empty field, so the test tells removal from emptying.
    ProcessLaunch launch = Shell("read line; echo \"$line|$0|$1|$NIMBORA_SUPPORT_KEPT|"
                                 "${NIMBORA_SUPPORT_GONE-unset}|$NIMBORA_SUPPORT_SET\"; "
                                 "echo oops >&2; exit 3");
    launch.Args.push_back("zero");
    // The space shows that an argument arrives whole and is not split into words.
    launch.Args.push_back("one two");
    // The value holds an equals sign itself: only the first one ends the name, so the child must
    // see "set=here".
    launch.SetEnv = {"NIMBORA_SUPPORT_SET=set=here"};
    launch.UnsetEnv = {"NIMBORA_SUPPORT_GONE"};
    const ProcessResult r = RunProcess(launch, "typed\n");
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(r.Out, "typed|zero|one two|kept|unset|set=here\n");
    EXPECT_EQ(r.Err, "oops\n");
}

TEST(Process, EndsItsChildOnEveryPath) {
    pid_t pid = 0;
    {
        // With exec the shell becomes the sleep, so the pid is the sleeping program's own and the
        // kill leaves no grandchild running.
        Process sleeper(Shell("exec sleep 30"));
        pid = sleeper.Pid();
        ASSERT_TRUE(Alive(pid));
        EXPECT_FALSE(sleeper.Wait(50ms)); // the limit kills it
        EXPECT_TRUE(sleeper.Ended());
        EXPECT_EQ(sleeper.Status(), -1);
        EXPECT_EQ(sleeper.TermSignal(), SIGKILL);
    }
    {
        const Process left(Shell("exec sleep 30")); // never waited for
        pid = left.Pid();
    }
    EXPECT_FALSE(Alive(pid)); // reaped: the pid is gone, not a zombie

    Process signalled(Shell("echo ready; exec sleep 30"));
    // Seeing "ready" proves that the script runs before the signal is sent, so SIGTERM meets a
    // started program.
    ASSERT_TRUE(signalled.WaitForOutput(Stream::Out, "ready", 10s));
    signalled.Signal(SIGTERM);
    ASSERT_TRUE(signalled.Wait(10s));
    EXPECT_EQ(signalled.TermSignal(), SIGTERM);
}

TEST(Process, WaitingForOutputEndsWithTheProcess) {
    Process quiet(Shell("echo other; exit 0"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(quiet.WaitForOutput(Stream::Out, "never", 30s));
    // Well under the 30 s limit, so the wait must have ended because the process did, not because
    // the time passed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    // Writing to a child that has ended fails quietly instead of killing the test.
    quiet.Write(std::string(1 << 20, 'x'));
    EXPECT_THROW(Process(ProcessLaunch{"/nonexistent/program", {}, {}, {}}), std::runtime_error);
}

TEST(Environment, ComesBackAsItWas) {
    const std::optional<std::string> none;
    ::unsetenv("NIMBORA_SUPPORT_VAR");
    {
        const ScopedEnv set("NIMBORA_SUPPORT_VAR", std::string("a"));
        EXPECT_STREQ(std::getenv("NIMBORA_SUPPORT_VAR"), "a");
        {
            const ScopedEnv removed("NIMBORA_SUPPORT_VAR", none);
            EXPECT_EQ(std::getenv("NIMBORA_SUPPORT_VAR"), nullptr);
        }
        EXPECT_STREQ(std::getenv("NIMBORA_SUPPORT_VAR"), "a");
    }
    EXPECT_EQ(std::getenv("NIMBORA_SUPPORT_VAR"), nullptr);

    std::string path;
    {
        const TempFolder folder;
        path = folder.Path();
        EXPECT_STREQ(std::getenv("temp"), path.c_str());
        // The length is given because the text holds a null byte, at which a plain C string would
        // stop after "a"; the CR LF shows that line ends are not translated.
        ASSERT_TRUE(WriteFile(folder.File("bytes"), std::string("a\0\r\nb", 5)));
        EXPECT_EQ(ReadFile(folder.File("bytes")), std::string("a\0\r\nb", 5));
        std::filesystem::create_directories(folder.File("locked/inner"));
        // Without any permission on the folder an ordinary user can't list or empty it, so the
        // clean-up has to restore access first.
        std::filesystem::permissions(folder.File("locked"), std::filesystem::perms::none);
        const TempFolder other(TempFolder::Temp::Leave);
        // A folder made with Leave must not touch the variable, which still names the first
        // folder.
        EXPECT_STREQ(std::getenv("temp"), path.c_str());
    }
    EXPECT_FALSE(std::filesystem::exists(path)); // also what a test locked
    // A file that no longer exists reads as an empty string.
    EXPECT_EQ(ReadFile(path + "/bytes"), "");
}

} // namespace
} // namespace nimbora::test
