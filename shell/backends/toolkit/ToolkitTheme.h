#pragma once
// The toolkit's theme, read only when something themed is shown. The skinned windows are
// painted by the application and need no theme, but GTK reads the whole desktop theme (its
// style sheet: about 1.7 MB once parsed, and some 15 ms at the first window plus more for
// every window it styles) as soon as its settings are made. So a desktop run starts with a
// bare theme built into the module (kBareTheme, through GTK_THEME, which ToolkitEnvironment.h
// of the program sets before any thread runs, and only when the person has not set
// GTK_THEME), and the person's theme is brought in before the first menu, message box,
// tooltip or dialog.
//
// Threads: the user-interface thread (GTK's).

typedef struct _GAppLaunchContext GAppLaunchContext;

namespace nimbora::shell {

inline constexpr char kBareTheme[] = "VeskelBare";

// Makes the bare theme known to GTK. Each GTK backend module's entry calls it before it
// opens the display; without it GTK would take its default theme instead of the bare one.
void RegisterBareTheme();

// If the run started with the bare theme: takes GTK_THEME away again and has GTK read the
// person's theme (their settings, or the desktop's). Costs the theme's reading once; nothing
// afterwards. The environment is changed by unsetenv alone, which moves entries and frees
// none, so a thread reading the environment at that moment reads valid memory.
void UseDesktopTheme();

// A program started through `context` (an address's handler) gets no bare theme: while the
// run has it, the context takes GTK_THEME away from the program's environment.
void KeepBareThemeFrom(GAppLaunchContext* context);

} // namespace nimbora::shell
