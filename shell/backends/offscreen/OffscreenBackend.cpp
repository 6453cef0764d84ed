/*
 * Keeps a record per window handle and logs of menus, message boxes and addresses, all in memory.
 * Window notifications overwrite parts of the record, which the reading methods look up again by
 * handle. TrackMenu and MessageBox settle an answer, store it with the request and only then call
 * the observer, so the observer finds the new entry at the end of its list.
 */
#include "shell/backends/offscreen/OffscreenBackend.h"

#include "shell/veskelex/PluginLog.h"
#include "shell/veskelex/PopupMenu.h"

namespace nimbora::shell {

void OffscreenBackend::WindowCreated(const WindowView& window) {
    windows_[window.Handle].View = window;
}

void OffscreenBackend::WindowChanged(const WindowView& window) {
    windows_[window.Handle].View = window;
}

// Takes its own reference instead of copying pixels, so later drawing on the same surface shows in
// the kept image. A window not heard of before gets its record here.
void OffscreenBackend::WindowPainted(const WindowView& window, cairo_surface_t* image) {
    Shown& shown = windows_[window.Handle];
    shown.View = window;
    shown.Image.reset(cairo_surface_reference(image));
}

void OffscreenBackend::WindowDestroyed(HWND window) {
    windows_.erase(window);
}

// Hints for an unknown window are dropped; indexing the map would create a record with an empty
// view, and Window would then report a window that does not exist.
void OffscreenBackend::WindowHints(HWND window, const std::vector<HintView>& hints) {
    const auto it = windows_.find(window);
    if (it != windows_.end()) {
        it->second.Hints = hints;
    }
}

UINT_PTR OffscreenBackend::TrackMenu(const MenuView& menu) {
    std::optional<UINT_PTR> answer;
    if (menuAnswerer_) {
        answer = menuAnswerer_(menu);
    }
    // The queue is touched only when the answerer gave nothing. An answer of 0 counts as given: it
    // dismisses the menu and leaves the queue as it was.
    if (!answer && !menuAnswers_.empty()) {
        answer = menuAnswers_.front();
        menuAnswers_.pop_front();
    }
    UINT_PTR chosen = answer.value_or(0);
    // A queued id that does not fit is still used up: with 7 and 9 queued and no item 7, this menu
    // returns 0 and the next one gets 9.
    if (!IsChoosable(menu.Items, chosen)) {
        chosen = 0; // no such item: as if the user clicked beside the menu
    }
    menus_.push_back(MenuRecord{menu, chosen});
    if (observer_) {
        observer_();
    }
    return chosen;
}

int OffscreenBackend::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                                 UINT type) {
    // The answerer sees this record before an answer is settled, so its Answer still reads IDOK.
    MessageBoxRecord record{owner, text, caption, type, IDOK};
    std::optional<int> answer;
    if (boxAnswerer_) {
        answer = boxAnswerer_(record);
    } else {
        // Nobody sees an offscreen box unless a script reads it.
        LogPluginLine(LogPriority::Error, caption + ": " + text);
    }
    if (!answer && !boxAnswers_.empty()) {
        answer = boxAnswers_.front();
        boxAnswers_.pop_front();
    }
    record.Answer = answer.value_or(IDOK);
    boxes_.push_back(record);
    if (observer_) {
        observer_();
    }
    return record.Answer;
}

bool OffscreenBackend::OpenUrl(const std::string& url) {
    if (!browser_) {
        return false;
    }
    urls_.push_back(url);
    if (observer_) {
        observer_();
    }
    return true;
}

cairo_surface_t* OffscreenBackend::Image(HWND window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.Image.get();
}

base::Result<void> OffscreenBackend::WritePng(HWND window, const std::string& path) const {
    cairo_surface_t* picture = Image(window);
    // Owns the substitute image until the file is written; picture only borrows it.
    SurfacePtr blank;
    if (!picture) {
        // Never painted: an empty image of the window's size.
        const WindowView* v = Window(window);
        if (!v) {
            return base::Fail("no such window");
        }
        blank = NewImage(v->Rect.right - v->Rect.left, v->Rect.bottom - v->Rect.top);
        picture = blank.get();
    }
    if (!picture || cairo_image_surface_get_width(picture) == 0 ||
        cairo_image_surface_get_height(picture) == 0) {
        return base::Fail("the window has no size yet (no background picture)");
    }
    const cairo_status_t status = cairo_surface_write_to_png(picture, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        return base::Fail(cairo_status_to_string(status));
    }
    return {};
}

// The pointer leads into the map's own entry: later notifications change what it shows, and it
// dangles once the window is destroyed.
const WindowView* OffscreenBackend::Window(HWND window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second.View;
}

std::vector<HintView> OffscreenBackend::Hints(HWND window) const {
    const auto it = windows_.find(window);
    return it == windows_.end() ? std::vector<HintView>{} : it->second.Hints;
}

} // namespace nimbora::shell
