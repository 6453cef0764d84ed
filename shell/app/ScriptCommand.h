#pragma once
// One line of a veskel script, parsed. The language, one command per line:
//
//   move WINDOW X,Y        the cursor onto the window at its point X,Y
//   click WINDOW X,Y       a left click there; dblclick a double click, rclick a right click
//   drag WINDOW DX,DY      drags the window by DX,DY and ends the move as a user does
//   hover                  the cursor rests for the hover time (the clock moves by it)
//   leave                  the cursor leaves every window
//   menu ID | menu dismiss answers a menu; only on the line after the one that opened it
//   msgbox ID              answers a message box likewise; unanswered boxes get 1 (OK)
//   clock YYYY-MM-DD HH:MM[:SS]   sets the UTC clock; at the start of a script, before the
//                          plug-in starts
//   advance MS             time moves on by MS milliseconds (at most a week); due timers fire
//                          in order
//   wait [MS]              waits until idle: no posted message pending, no worker thread
//                          running (at most MS milliseconds of real time, 10000 if not given)
//   snapshot WINDOW [FILE] writes the window's image as PNG (window-N.png if not given)
//   print                  lists the windows
//   quit                   ends the run
//   settings KEY=VALUE ... changes settings as `veskel config` takes them; nothing until apply
//   apply                  writes the changes at once and restarts the plug-in, as the
//                          dialog's Apply does
//
// WINDOW is a window's number: the plug-in's windows count from 1 in the order of creation.

#include "base/result/Result.h"
#include "host/SystemServices.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbora::shell {

struct ScriptCommand {
    enum class Verb {
        Move,
        Click,
        DoubleClick,
        RightClick,
        Drag,
        Hover,
        Leave,
        Menu,
        MessageBox,
        Clock,
        Advance,
        Wait,
        Snapshot,
        Print,
        Quit,
        Settings,
        Apply,
        Browser,
    };
    Verb Action = Verb::Print;
    int Window = 0;
    POINT Point{}; // a point, or the offset of a drag
    // menu item id (0: dismiss), box answer, milliseconds, UTC time, browser (0: none)
    std::int64_t Number = 0;
    std::string File;
    std::vector<std::string> Words; // settings: the KEY=VALUE words
};

constexpr unsigned kDefaultWaitMilliseconds = 10000;
// The longest "advance": a week of the manual clock.
constexpr std::int64_t kMaxAdvanceMilliseconds = 7LL * 24 * 60 * 60 * 1000;

// The command, or a failure saying what is wrong with the line.
base::Result<ScriptCommand> ParseScriptCommand(std::string_view line);

} // namespace nimbora::shell
