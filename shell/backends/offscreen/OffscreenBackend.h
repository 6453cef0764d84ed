#pragma once
// The display backend that always works: windows are images kept in memory, menus and
// message boxes are answered by the driver, and every "open" is recorded, never launched.
//
// Of the Backend seam it implements:
// - windows: each window's view, last composed image and hints, kept for the driver to read
//   (Window, Image, WritePng, Hints); nothing is shown.
// - menus and message boxes: answered by the driver (below), recorded with the answer.
// - addresses: recorded, never opened; OpenUrl succeeds unless the driver said that there is
//   no browser (SetBrowser).
// - screen: 96 pixels per inch, one device pixel per unit.
// It lacks: input of its own (the driver calls InputRouter), a screen and monitors, a
// compositor (alpha and opacity are only what the image holds).
//
// Answers: a driver's answerer is asked first; without one, or when it has no answer, the
// oldest queued answer is taken; with none queued a menu is dismissed and a message box
// answers IDOK. Every menu, box and address is recorded with its outcome.
//
// Threads: the user-interface thread only, the driver side too (drivers run on that thread).

#include "base/result/Result.h"
#include "shell/veskelex/Backend.h"
#include "shell/veskelex/CairoPtr.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nimbora::shell {

struct MenuRecord {
    MenuView Menu;
    UINT_PTR Chosen = 0; // 0: dismissed
};

struct MessageBoxRecord {
    HWND Owner = nullptr;
    std::string Text;    // code-page bytes
    std::string Caption; // code-page bytes
    UINT Type = 0;
    int Answer = IDOK;
};

class OffscreenBackend final : public Backend {
public:
    const char* Name() const override { return "offscreen"; }

    void WindowCreated(const WindowView& window) override;
    void WindowChanged(const WindowView& window) override;
    void WindowPainted(const WindowView& window, cairo_surface_t* image) override;
    void WindowDestroyed(HWND window) override;
    void WindowHints(HWND window, const std::vector<HintView>& hints) override;
    UINT_PTR TrackMenu(const MenuView& menu) override;
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool OpenUrl(const std::string& url) override;
    int PixelsPerInch() const override { return 96; }

    // Driver side.
    void SetMenuAnswerer(std::function<std::optional<UINT_PTR>(const MenuView&)> answerer) {
        menuAnswerer_ = std::move(answerer);
    }
    void SetMessageBoxAnswerer(std::function<std::optional<int>(const MessageBoxRecord&)> a) {
        boxAnswerer_ = std::move(a);
    }
    void QueueMenuAnswer(UINT_PTR id) { menuAnswers_.push_back(id); } // 0 dismisses
    void QueueMessageBoxAnswer(int answer) { boxAnswers_.push_back(answer); }
    // Whether an address opens: without a browser OpenUrl fails and records nothing.
    void SetBrowser(bool present) { browser_ = present; }
    // Called after each recorded menu, box or address.
    void SetObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    const std::vector<MenuRecord>& Menus() const { return menus_; }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }
    const std::vector<std::string>& OpenedUrls() const { return urls_; }

    // The window's last painted image (null before its first paint), and as a PNG file.
    cairo_surface_t* Image(HWND window) const;
    base::Result<void> WritePng(HWND window, const std::string& path) const;
    // The window as the backend last heard of it.
    const WindowView* Window(HWND window) const;
    // The window's tooltips as last sent; empty for an unknown window.
    std::vector<HintView> Hints(HWND window) const;

private:
    struct Shown {
        WindowView View;
        SurfacePtr Image;
        std::vector<HintView> Hints;
    };
    std::map<HWND, Shown> windows_;
    std::function<std::optional<UINT_PTR>(const MenuView&)> menuAnswerer_;
    std::function<std::optional<int>(const MessageBoxRecord&)> boxAnswerer_;
    std::function<void()> observer_;
    std::deque<UINT_PTR> menuAnswers_;
    std::deque<int> boxAnswers_;
    std::vector<MenuRecord> menus_;
    std::vector<MessageBoxRecord> boxes_;
    std::vector<std::string> urls_;
    bool browser_ = true;
};

} // namespace nimbora::shell
