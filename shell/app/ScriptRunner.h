#pragma once
// Drives the plug-in from a script (see ScriptCommand.h) through the offscreen backend; print
// and snapshot write to the output.
//
// A menu or a message box is modal: while it is open the runner looks at the next line, and
// takes it when it answers ("menu ..." or "msgbox ..."). Otherwise the menu is dismissed and
// the box answered with 1 (OK), and the line runs afterwards as usual.
//
// Threads: the user-interface thread (the program's main thread in a scripted run).

#include "shell/app/ScriptCommand.h"
#include "shell/app/ScriptSource.h"
#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/settings/SettingsSession.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace nimbora::shell {

class ScriptRunner {
public:
    ScriptRunner(ScriptSource& source, OffscreenBackend& backend, std::ostream& out,
                 std::string snapshotFolder);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Runs the clock lines at the start of the script, before the plug-in starts, so that
    // it starts at the time they set.
    void RunLeadingClock();
    // Runs lines until the script ends, a line says quit, `stopped` says so, or a line fails.
    // False for a failed line; Error() then names the line and what was wrong.
    bool Run(const std::function<bool()>& stopped);
    const std::string& Error() const { return error_; }
    // The settings that "settings" and "apply" change; without them those lines fail.
    void SetSettings(SettingsSession* settings) { settings_ = settings; }
    // Fails the run at the end of the current line (for answers given while a menu or box is
    // open, which cannot fail in the middle of the plug-in's call).
    bool Failed() const { return failedLine_ != 0; }

private:
    bool Execute(const ScriptLine& line, const ScriptCommand& command);
    bool StopRequested() const;
    bool Fail(int line, const std::string& message);
    std::optional<UINT_PTR> AnswerMenu(const MenuView& menu);
    std::optional<int> AnswerMessageBox();

    ScriptSource& source_;
    OffscreenBackend& backend_;
    std::ostream& out_;
    std::string snapshotFolder_;
    std::string error_;
    int failedLine_ = 0;
    SettingsSession* settings_ = nullptr;
    const std::function<bool()>* stopped_ = nullptr; // during run()
};

} // namespace nimbora::shell
