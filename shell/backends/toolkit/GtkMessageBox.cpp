/*
 * Translates the platform's message box flags into a modal GTK dialog and its response back into a
 * platform button id. The type value is split by masks: the low four bits pick the buttons and the
 * answer for closing, the next four pick the icon. For example, 0x24 gives 0x20, the question
 * icon, and 4, Yes and No.
 */
#include "shell/backends/toolkit/GtkMessageBox.h"

#include "shell/backends/toolkit/GtkText.h"
#include "shell/backends/toolkit/ToolkitTheme.h"

#include <gtk/gtk.h>
#include <utility>
#include <vector>

namespace nimbora::shell {
namespace {

// Button values of the platform's message box.
constexpr UINT kButtonsMask = 0x0000000F;
constexpr UINT kOkCancel = 1;
constexpr UINT kAbortRetryIgnore = 2;
constexpr UINT kYesNoCancel = 3;
constexpr UINT kYesNo = 4;
constexpr UINT kRetryCancel = 5;
constexpr UINT kIconMask = 0x000000F0;
constexpr UINT kIconError = 0x10;
constexpr UINT kIconQuestion = 0x20;
constexpr UINT kIconWarning = 0x30;
constexpr UINT kIconInformation = 0x40;
// These ids double as GTK response codes. They must stay positive, since GTK's own codes are
// negative and the final test tells them apart by sign.
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

} // namespace

int RunGtkMessageBox(const std::string& text, const std::string& caption, UINT type) {
    UseDesktopTheme();
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    switch (type & kIconMask) {
    case kIconError:
        kind = GTK_MESSAGE_ERROR;
        break;
    case kIconQuestion:
        kind = GTK_MESSAGE_QUESTION;
        break;
    case kIconWarning:
        kind = GTK_MESSAGE_WARNING;
        break;
    case kIconInformation:
        kind = GTK_MESSAGE_INFO;
        break;
    default:
        break;
    }
    // The text goes through "%s" because the argument is a printf format: a percent sign in a
    // message would otherwise be read as a directive.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE,
                                               "%s", ReadableText(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), ReadableText(caption).c_str());
    std::vector<std::pair<const char*, int>> buttons;
    // Stays IDOK for the OK-only box, where closing and pressing the button mean the same.
    int closed = IDOK; // what closing the box answers
    switch (type & kButtonsMask) {
    case kOkCancel:
        buttons = {{"_OK", IDOK}, {"_Cancel", kIdCancel}};
        closed = kIdCancel;
        break;
    case kAbortRetryIgnore:
        buttons = {{"_Abort", kIdAbort}, {"_Retry", kIdRetry}, {"_Ignore", kIdIgnore}};
        closed = kIdAbort;
        break;
    case kYesNoCancel:
        buttons = {{"_Yes", kIdYes}, {"_No", kIdNo}, {"_Cancel", kIdCancel}};
        closed = kIdCancel;
        break;
    case kYesNo:
        buttons = {{"_Yes", kIdYes}, {"_No", kIdNo}};
        closed = kIdNo;
        break;
    case kRetryCancel:
        buttons = {{"_Retry", kIdRetry}, {"_Cancel", kIdCancel}};
        closed = kIdCancel;
        break;
    // Covers value 0, the plain OK box, and any value not listed, so buttons is never empty when
    // front() is called below.
    default:
        buttons = {{"_OK", IDOK}};
        break;
    }
    for (const auto& [label, id] : buttons) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), label, id);
    }
    // Enter activates the first button listed, such as Yes or Retry.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.front().second);
    if (type & MB_TOPMOST) {
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    }
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Closing the window yields a negative response, which becomes the stored answer: 7 (No) for a
    // Yes and No box, 2 (Cancel) where there is a Cancel button.
    return response > 0 ? response : closed;
}

} // namespace nimbora::shell
