/*
 * Runs a script line by line against the offscreen backend: each line is taken from the source,
 * parsed and executed, and the window system is drained before the next one. Menus and message
 * boxes open while a command is still running, so the backend calls back into the runner, which
 * peeks at the following line and takes it if it is the answer. The source is therefore read from
 * both places. The first fault, wherever it arises, is kept with its line number and ends the run.
 */
#include "shell/app/ScriptRunner.h"

#include "shell/app/WindowReport.h"
#include "shell/settings/TerminalText.h"
#include "shell/veskelex/WindowSystem.h"

#include <algorithm>
#include <glib.h>

namespace nimbora::shell {
namespace {
using Verb = ScriptCommand::Verb;

// Manual time moves on in steps of at most this, and real waits last at most this long
// between looks at the stop request, so that a stopped run ends promptly.
constexpr std::uint64_t kAdvanceStepMilliseconds = 60000;
constexpr unsigned kWaitStepMilliseconds = 100;

// The command of a line that is looked at before its turn, or nothing when it is none: its
// fault is said when the line runs.
std::optional<ScriptCommand> PeekedScriptCommand(const ScriptLine& line) {
    base::Result<ScriptCommand> command = ParseScriptCommand(line.Text);
    if (!command) {
        return std::nullopt;
    }
    return std::move(command).Value();
}
} // namespace

// The answerers capture `this`, so the runner must stay at its address while they are set. The
// destructor takes them back, which means the backend has to outlive the runner.
ScriptRunner::ScriptRunner(ScriptSource& source, OffscreenBackend& backend, std::ostream& out,
                           std::string snapshotFolder)
    : source_(source), backend_(backend), out_(out), snapshotFolder_(std::move(snapshotFolder)) {
    backend_.SetMenuAnswerer([this](const MenuView& menu) { return AnswerMenu(menu); });
    backend_.SetMessageBoxAnswerer([this](const MessageBoxRecord&) { return AnswerMessageBox(); });
}

ScriptRunner::~ScriptRunner() {
    backend_.SetMenuAnswerer(nullptr);
    backend_.SetMessageBoxAnswerer(nullptr);
}

bool ScriptRunner::Fail(int line, const std::string& message) {
    if (failedLine_ == 0) {
        failedLine_ = line;
        error_ = "script line " + std::to_string(line) + ": " + message;
    }
    return false;
}

// Called while a menu is open, before the command that opened it has returned. Nothing as the
// result leaves the next line in place, while 0 means that the script dismissed the menu with a
// line of its own.
std::optional<UINT_PTR> ScriptRunner::AnswerMenu(const MenuView& menu) {
    const ScriptLine* next = source_.Peek();
    const std::optional<ScriptCommand> command = next ? PeekedScriptCommand(*next) : std::nullopt;
    if (!command || command->Action != Verb::Menu) {
        return std::nullopt; // dismissed; the line runs later
    }
    // The number is copied before Take, after which `next` is not used again.
    const int line = next->Number;
    source_.Take();
    const auto id = static_cast<UINT_PTR>(command->Number);
    if (id != 0 && !IsChoosable(menu.Items, id)) {
        // The answering line is already taken. The recorded fault ends the script once the command
        // that opened the menu returns, and the menu itself is dismissed.
        Fail(line, "the menu has no item " + std::to_string(id) + " that can be chosen");
        return UINT_PTR{0};
    }
    return id;
}

// Works like AnswerMenu, but any button number is passed on without a check against the box.
std::optional<int> ScriptRunner::AnswerMessageBox() {
    const ScriptLine* next = source_.Peek();
    const std::optional<ScriptCommand> command = next ? PeekedScriptCommand(*next) : std::nullopt;
    if (!command || command->Action != Verb::MessageBox) {
        return std::nullopt; // OK
    }
    source_.Take();
    return static_cast<int>(command->Number);
}

// Takes the clock lines at the head of the script, so that the plug-in already starts at the
// script's time. It stops at the first other line, and a faulty line also stays in the source for
// Run to report.
void ScriptRunner::RunLeadingClock() {
    while (const ScriptLine* next = source_.Peek()) {
        const std::optional<ScriptCommand> command = PeekedScriptCommand(*next);
        if (!command || command->Action != Verb::Clock) {
            return;
        }
        WindowSystem::StartedOrStandIn().ShellClock().SetUtcMilliseconds(command->Number);
        source_.Take();
    }
}

bool ScriptRunner::Run(const std::function<bool()>& stopped) {
    stopped_ = &stopped;
    // `stopped_` points at the caller's function, which may be gone after this call. The guard
    // clears the pointer on every way out, the early returns included.
    struct Reset {
        const std::function<bool()>*& Stopped;
        ~Reset() { Stopped = nullptr; }
    } reset{stopped_};
    WindowSystem& ws = WindowSystem::StartedOrStandIn();
    // A stop request ends the loop without a fault, so the result is then true and the caller has
    // to ask about the stop itself. The fault is tested here too, because an answerer can fail
    // during the drain at the end of a round.
    while (!Failed() && !(stopped && stopped())) {
        const ScriptLine* next = source_.Peek();
        if (!next) {
            return true;
        }
        // A copy, since the line is taken at once and an answerer may take further lines while
        // this one executes.
        const ScriptLine line = *next;
        source_.Take();
        const base::Result<ScriptCommand> command = ParseScriptCommand(line.Text);
        if (!command) {
            return Fail(line.Number, command.Error());
        }
        if (command.Value().Action == Verb::Quit) {
            return true;
        }
        if (!Execute(line, command.Value())) {
            return false;
        }
        // Messages posted by this command are handled before the next line runs, so a script sees
        // their effect without a wait.
        ws.Drain();
        // Lets the loop's own sources run too (signals), a bounded number of times.
        for (int i = 0; i < 1000 && g_main_context_iteration(ws.Context(), FALSE); ++i) {
        }
    }
    return !Failed();
}

// Outside Run there is no function to ask, and an empty one counts as no request.
bool ScriptRunner::StopRequested() const {
    return stopped_ != nullptr && *stopped_ && (*stopped_)();
}

// Carries out one command. Only the mouse commands change `input`; the others leave it at
// Delivered and pass through the second switch without a message.
bool ScriptRunner::Execute(const ScriptLine& line, const ScriptCommand& command) {
    WindowSystem& ws = WindowSystem::StartedOrStandIn();
    HWND window = nullptr;
    const bool needsWindow = command.Action == Verb::Move || command.Action == Verb::Click ||
                             command.Action == Verb::DoubleClick ||
                             command.Action == Verb::RightClick || command.Action == Verb::Drag ||
                             command.Action == Verb::Snapshot;
    if (needsWindow) {
        window = ws.WindowByNumber(command.Window);
        if (!window) {
            return Fail(line.Number, "no window " + std::to_string(command.Window));
        }
    }
    const std::string name = "window " + std::to_string(command.Window);
    InputResult input = InputResult::Delivered;
    switch (command.Action) {
    case Verb::Move:
        input = ws.Input().MoveTo(window, command.Point);
        break;
    case Verb::Click:
        input = ws.Input().Click(window, command.Point);
        break;
    case Verb::DoubleClick:
        input = ws.Input().DoubleClick(window, command.Point);
        break;
    case Verb::RightClick:
        input = ws.Input().RightClick(window, command.Point);
        break;
    case Verb::Drag:
        input = ws.Input().Drag(window, command.Point.x, command.Point.y);
        break;
    case Verb::Hover:
        ws.Advance(kHoverTimeMilliseconds);
        break;
    case Verb::Leave:
        ws.Input().Leave();
        break;
    case Verb::Menu:
        // A menu line that comes here was not taken by AnswerMenu, so no menu was open to receive
        // it.
        return Fail(line.Number, "no menu is open (a menu answer goes on the line after the one "
                                 "that opens the menu)");
    case Verb::MessageBox:
        return Fail(line.Number, "no message box is open (an answer goes on the line after the "
                                 "one that opens the box)");
    case Verb::Clock:
        ws.ShellClock().SetUtcMilliseconds(command.Number);
        break;
    case Verb::Advance: {
        // In steps, each firing every timer due in it: the same firings as one step.
        auto left = static_cast<std::uint64_t>(command.Number);
        // 150000 ms go as 60000, 60000 and 30000, with a look at the stop request before each;
        // "advance 0" makes no step.
        while (left > 0 && !StopRequested()) {
            const std::uint64_t step = std::min(left, kAdvanceStepMilliseconds);
            ws.Advance(step);
            left -= step;
        }
        break;
    }
    case Verb::Wait: {
        auto left = static_cast<unsigned>(command.Number);
        bool idle = false;
        // The body runs at least once, so "wait 0" still tests for idleness. A wait of 250 ms is
        // tried as 100, 100 and 50, and ends early once idle.
        do {
            const unsigned step = std::min(left, kWaitStepMilliseconds);
            idle = ws.WaitIdle(step);
            left -= step;
        } while (!idle && left > 0 && !StopRequested());
        // A wait cut short by a stop request is no time-out and must not fail the script.
        if (!idle && !StopRequested()) {
            return Fail(line.Number,
                        "not idle after " + std::to_string(command.Number) + " ms: " +
                            std::to_string(ws.PendingPosts()) + " posted messages pending, " +
                            std::to_string(ws.RunningWorkers()) + " worker threads running");
        }
        break;
    }
    case Verb::Snapshot: {
        std::string path = command.File;
        // A relative name goes below the snapshot folder and may hold folders of its own; those
        // not there yet are created.
        if (!g_path_is_absolute(path.c_str())) {
            path = snapshotFolder_ + "/" + path;
        }
        gchar* folder = g_path_get_dirname(path.c_str());
        g_mkdir_with_parents(folder, 0755);
        g_free(folder);
        ws.PaintDirty(); // what was drawn since the last paint
        if (const base::Result<void> written = backend_.WritePng(window, path); !written) {
            return Fail(line.Number, "cannot write " + path + ": " + written.Error());
        }
        out_ << "snapshot of " << name << ": " << path << std::endl;
        break;
    }
    case Verb::Print:
        PrintWindows(out_);
        break;
    case Verb::Settings:
    case Verb::Apply: {
        if (!settings_) {
            return Fail(line.Number, "this run has no settings to change");
        }
        // Asked before the call, because it has to tell what there was to apply, not what is left
        // afterwards.
        const bool changes = settings_->Editor() && settings_->Editor()->HasStaged();
        const base::Result<void> done =
            command.Action == Verb::Settings ? settings_->Stage(command.Words) : settings_->Apply();
        if (!done) {
            return Fail(line.Number, done.Error());
        }
        if (command.Action == Verb::Apply) {
            out_ << (changes ? "settings applied; the plug-in restarted" : "settings unchanged")
                 << std::endl;
        }
        break;
    }
    // Run ends at a quit line before it gets here; the case keeps the switch complete.
    case Verb::Quit:
        break;
    case Verb::Browser:
        backend_.SetBrowser(command.Number != 0);
        break;
    }
    // Input that a ghost, locked or veiled window does not take is a result worth printing, and
    // the script goes on. A hidden or vanished window means that the line cannot do what it says,
    // so the script fails.
    switch (input) {
    case InputResult::Delivered:
        break;
    case InputResult::PassedThrough:
        out_ << name << " is a ghost: the input passes through it" << std::endl;
        break;
    case InputResult::Locked:
        out_ << name << " is locked: it does not move" << std::endl;
        break;
    case InputResult::Veiled:
        out_ << name << " hides while the cursor is over it: the input passes through it"
             << std::endl;
        break;
    case InputResult::Hidden:
        return Fail(line.Number, name + " is hidden");
    case InputResult::NoWindow:
        return Fail(line.Number, "no window " + std::to_string(command.Window));
    }
    // The command itself may have succeeded while an answerer failed inside it: a right click is
    // delivered, its menu opens, and the next line names an item that cannot be chosen.
    return !Failed();
}

} // namespace nimbora::shell
