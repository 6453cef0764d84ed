/*
 * Blocks in a message box between two synchronous notices to the shell.
 */
#include "window/ShowError.h"

#include "host/SystemServices.h"
#include "host/VeskelSDK.h"

namespace nimbora {

void ShowError(HWND hostWindow, const std::string& text) {
    SendMessageA(hostWindow, HostMsgBeforeModal, 0, 0);
    // Without an owner window, the box relies on MB_TOPMOST to stay in front.
    MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONWARNING | MB_TOPMOST);
    SendMessageA(hostWindow, HostMsgAfterModal, 0, 0);
}

} // namespace nimbora
