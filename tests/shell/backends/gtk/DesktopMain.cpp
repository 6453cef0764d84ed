// The desktop tests' main: one private X server for all of them, and a recorder that
// stands in for the default web browser, so that opening an address touches no network.

#include "tests/shell/backends/gtk/DesktopTest.h"

#include <cstdlib>
#include <fstream>
#include <glib.h>
#include <glib/gstdio.h>

namespace nimbora::test {
namespace {

XServer* desktopServer = nullptr;
std::string home;

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// XDG folders of our own: the recorder as the handler of web addresses.
void SetUpRecorder() {
    gchar* made = g_dir_make_tmp("nimbora-desktop-XXXXXX", nullptr);
    home = made;
    g_free(made);
    const std::string data = home + "/data";
    const std::string config = home + "/config";
    g_mkdir_with_parents((data + "/applications").c_str(), 0700);
    g_mkdir_with_parents(config.c_str(), 0700);
    WriteFile(data + "/applications/recorder.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
              "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
              "Exec=sh -c 'echo \"$1\" >> " +
                  home + "/opened.txt' sh %u\n");
    WriteFile(config + "/mimeapps.list", "[Default Applications]\n"
                                         "x-scheme-handler/http=recorder.desktop\n"
                                         "x-scheme-handler/https=recorder.desktop\n");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Ours first; the system's stay for themes, schemas and the window manager.
    setenv("XDG_DATA_DIRS", (data + ":/usr/local/share:/usr/share").c_str(), 1);
}

void RemoveTree(const std::string& path) {
    if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
        while (const gchar* name = g_dir_read_name(dir)) {
            const std::string child = path + "/" + name;
            if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) &&
                !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK)) {
                RemoveTree(child);
            } else {
                g_remove(child.c_str());
            }
        }
        g_dir_close(dir);
    }
    g_rmdir(path.c_str());
}

} // namespace

XServer& Desktop() {
    return *desktopServer;
}

std::string OpenedUrlsFile() {
    return home + "/opened.txt";
}

} // namespace nimbora::test

int main(int argc, char** argv) {
    using namespace nimbora::test;
    ::testing::InitGoogleTest(&argc, argv);
    SetUpRecorder();
    XServer x;
    desktopServer = &x;
    std::string error;
    if (!x.Start(error)) {
        std::fprintf(stderr, "desktop tests: %s\n", error.c_str());
        RemoveTree(home);
        return 1;
    }
    const int status = RUN_ALL_TESTS();
    x.Stop();
    RemoveTree(home);
    return status;
}
