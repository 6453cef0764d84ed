/*
 * Puts a blocking message box between two messages to the shell; SendMessageA waits, so the first
 * is handled before the box opens.
 */
#include "plugin/ShowError.h"

#include "host/SystemServices.h"
#include "host/VeskelSDK.h"
#include "settings/HostInfo.h"

namespace nimbora {

void ShowError(const std::string& text) {
    SendMessageA(HostInfo.HostWindow, HostMsgBeforeModal, 0, 0);
    MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONWARNING | MB_TOPMOST);
    SendMessageA(HostInfo.HostWindow, HostMsgAfterModal, 0, 0);
}

} // namespace nimbora
