// A process killed while it saves leaves the store whole: the old file or the new one.
// A child saves one whole generation of a large store after another; the parent watches the
// store's folder and kills the child at a chosen point of a save (its temporary file just
// made, being written, written and closed), then reads the store.

#include "tests/shell/starter/StoreFixture.h"

#include <array>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nimbora::test {
namespace {

constexpr int kKeys = 2000;
constexpr std::size_t kValueLength = 100; // a store of about 200 kB
constexpr int kMaxSavesPerChild = 1000;
constexpr int kWaitMilliseconds = 60000; // bound on waiting for a save that never comes

std::string Key(int i) {
    return "key" + std::to_string(i);
}

std::string ValueOf(int generation, int key) {
    std::string value =
        "generation " + std::to_string(generation) + " of key " + std::to_string(key) + " ";
    value.resize(kValueLength, '.');
    return value;
}

void SaveGeneration(TConfigStore store, int generation) {
    TCfgHandle handle{};
    OpenCFGw(store, &handle);
    FindSection(kSection, kSectionWrite, &handle);
    SetCFGInt("generation", generation, &handle);
    for (int i = 0; i < kKeys; ++i) {
        SetCFGString(Key(i).c_str(), ValueOf(generation, i).c_str(), &handle);
    }
    CloseCFGw(store, 0, &handle);
}

[[noreturn]] void SaveUntilKilled(TConfigStore store, int firstGeneration) {
    for (int n = 0; n < kMaxSavesPerChild; ++n) {
        SaveGeneration(store, firstGeneration + n);
    }
    _exit(0);
}

// Waits for the count-th event of the given kinds in the folder. False when none comes in time.
bool AwaitFileEvent(int watch, std::uint32_t kinds, int count) {
    std::array<char, 64 * 1024> events{};
    int seen = 0;
    while (seen < count) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, kWaitMilliseconds) != 1) {
            return false;
        }
        const ssize_t length = read(watch, events.data(), events.size());
        if (length <= 0) {
            return false;
        }
        for (ssize_t at = 0; at < length && seen < count;) {
            inotify_event event;
            std::memcpy(&event, events.data() + at, sizeof event);
            if ((event.mask & kinds) != 0) {
                ++seen;
            }
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    return true;
}

TEST_F(StoreTest, KillDuringSaveLeavesAWholeStore) {
    struct KillPoint {
        const char* What;
        std::uint32_t Kinds;
        int Count;
    };
    const KillPoint points[] = {
        {"file being written", IN_MODIFY, 1},
        {"file partly written", IN_MODIFY, 8},
        {"file written and closed", IN_CLOSE_WRITE, 1},
        {"file made", IN_CREATE, 1},
        {"file made, second save", IN_CREATE, 2},
        {"third save's file closed", IN_CLOSE_WRITE, 3},
    };
    SaveGeneration(Store(), 0);
    int lastSeen = 0;
    int round = 0;
    for (const KillPoint& point : points) {
        ++round;
        const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, Folder().c_str(), point.Kinds), 0);
        const int firstGeneration = round * kMaxSavesPerChild;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveUntilKilled(Store(), firstGeneration);
        }
        const bool awaited = AwaitFileEvent(watch, point.Kinds, point.Count);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(watch);
        ASSERT_TRUE(awaited) << point.What;

        TCfgHandle handle{};
        OpenCFGr(Store(), &handle);
        FindSection(kSection, kSectionRead, &handle);
        const int generation = GetCFGInt("generation", -1, &handle);
        // The kill comes a moment after the event: on a busy machine the child may have saved
        // again by then. Whatever it managed, the store holds one whole save of its own.
        ASSERT_TRUE(generation == lastSeen || (generation >= firstGeneration &&
                                               generation < firstGeneration + kMaxSavesPerChild))
            << point.What << ": generation " << generation;
        std::string value(kValueLength + 1, '\0');
        for (int i = 0; i < kKeys; ++i) {
            GetCFGString(Key(i).c_str(), "", value.data(), static_cast<int>(value.size()), &handle);
            ASSERT_STREQ(value.c_str(), ValueOf(generation, i).c_str())
                << point.What << ", key " << i;
        }
        CloseCFGr(&handle);
        lastSeen = generation;
    }
}

} // namespace
} // namespace nimbora::test
