#pragma once
// The display backend that always works: windows are images kept in memory, menus and
// message boxes are answered by the driver, and every "open" is recorded, never launched.
//
// Answers: a driver's answerer is asked first; without one, or when it has no answer, the
// oldest queued answer is taken; with none queued a menu is dismissed and a message box
// answers IDOK. Every menu, box and address is recorded with its outcome.
//
// Threads: the user-interface thread only, the driver side too (drivers run on that thread).

#include "shell/veskelex/Backend.h"
#include "shell/veskelex/CairoPtr.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nimbora {

struct MenuRecord {
    MenuView menu;
    UINT_PTR chosen = 0; // 0: dismissed
};

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;    // code-page bytes
    std::string caption; // code-page bytes
    UINT type = 0;
    int answer = IDOK;
};

class OffscreenBackend final : public Backend {
public:
    const char* name() const override { return "offscreen"; }

    void windowCreated(const WindowView& window) override;
    void windowChanged(const WindowView& window) override;
    void windowPainted(const WindowView& window, cairo_surface_t* image) override;
    void windowDestroyed(HWND window) override;
    void windowHints(HWND window, const std::vector<HintView>& hints) override;
    UINT_PTR trackMenu(const MenuView& menu) override;
    int messageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool openUrl(const std::string& url) override;
    int pixelsPerInch() const override { return 96; }

    // Driver side.
    void setMenuAnswerer(std::function<std::optional<UINT_PTR>(const MenuView&)> answerer) {
        menuAnswerer_ = std::move(answerer);
    }
    void setMessageBoxAnswerer(std::function<std::optional<int>(const MessageBoxRecord&)> a) {
        boxAnswerer_ = std::move(a);
    }
    void queueMenuAnswer(UINT_PTR id) { menuAnswers_.push_back(id); } // 0 dismisses
    void queueMessageBoxAnswer(int answer) { boxAnswers_.push_back(answer); }
    // Called after each recorded menu, box or address.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    const std::vector<MenuRecord>& menus() const { return menus_; }
    const std::vector<MessageBoxRecord>& messageBoxes() const { return boxes_; }
    const std::vector<std::string>& openedUrls() const { return urls_; }

    // The window's last painted image (null before its first paint), and as a PNG file.
    cairo_surface_t* image(HWND window) const;
    bool writePng(HWND window, const std::string& path, std::string& error) const;
    // The window as the backend last heard of it.
    const WindowView* window(HWND window) const;
    // The window's tooltips as last sent; empty for an unknown window.
    std::vector<HintView> hints(HWND window) const;

private:
    struct Shown {
        WindowView view;
        SurfacePtr image;
        std::vector<HintView> hints;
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
};

} // namespace nimbora
