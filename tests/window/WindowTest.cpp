/*
 * Sets up the surroundings in which a forecast window runs without a display or an outside
 * network, and reads back what it shows. SetUp starts the window system on an offscreen backend
 * with a manual clock, sends downloads to a loopback server as their proxy, and draws a skin whose
 * colours tell the icons apart. A test then sets an answer for a town, calls Make, refreshes,
 * waits with WaitIdle and reads the layers. The answers are shared between the test and the
 * server's threads, so a mutex guards them.
 */
#include "tests/window/WindowTest.h"

#include "forecast/DateTime.h"
#include "forecast/ResolveCondition.h"
#include "net/CacheFileName.h"
#include "net/CurlHttpClient.h"
#include "net/DownloadCancel.h"
#include "shell/veskelex/SkinnedWindow.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/forecast/FeedBuilder.h"
#include "tests/shell/veskelex/ShellTest.h"
#include "tests/support/LoopbackOnly.h"

#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// The text must be shorter than the field to leave room for the closing zero. The field is cleared
// first, so nothing of a longer earlier path remains.
void Copy(char (&field)[kPathBufferSize], const std::string& text) {
    ASSERT_LT(text.size(), sizeof field);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), text.size());
}

// The handle goes out twice: inside the font for drawing, and through the reference so that SetUp
// can keep it for TearDown to delete.
TCfgFont MakeFont(int height, int weight, std::uint32_t color, int effect, HFONT& handle) {
    TCfgFont font{};
    std::strcpy(font.FaceName, "DejaVu Sans");
    font.CharSet = 204;
    font.Color = color;
    font.Effect = effect;
    font.EffectColor = 0x000000;
    handle = CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, 204, 0, 0, 0, 0, font.FaceName);
    font.FontHandle = handle;
    return font;
}

void Disk(const std::string& path, int side, Color c) {
    WritePng(path, side, side, [&](cairo_t* cr) {
        cairo_set_source_rgb(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0);
        cairo_arc(cr, side / 2.0, side / 2.0, side / 2.0, 0, 2 * M_PI);
        cairo_fill(cr);
    });
}

// Four quarter circles run clockwise from the top right, since cairo's angles grow clockwise with
// y pointing down. Cairo joins them with straight edges. Outside the path the picture stays
// transparent, which is why its corner pixel has alpha 0.
void RoundedBack(const std::string& path, int width, int height, Color c) {
    WritePng(path, width, height, [&](cairo_t* cr) {
        const double r = 8;
        cairo_new_sub_path(cr);
        cairo_arc(cr, width - r, r, r, -M_PI / 2, 0);
        cairo_arc(cr, width - r, height - r, r, 0, M_PI / 2);
        cairo_arc(cr, r, height - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0);
        cairo_fill(cr);
    });
}

// Reads the number after "/xml/", five characters on; atoi stops at the first character that is no
// digit. A request without that path, such as the warm-up, gives 0.
int TownOf(const std::string& head) {
    const std::size_t at = head.find("/xml/");
    return at == std::string::npos ? 0 : std::atoi(head.c_str() + at + 5);
}

} // namespace

const BuildTexts& Texts() {
    static const BuildTexts en{">Mistake of loading", "day"};
    static const BuildTexts ru{">Ошибка загрузки", "день"};
    return std::string_view(NIMBORA_TEST_LANGUAGE) == "ru" ? ru : en;
}

// Each number has a colour of its own, so one pixel tells which icon was drawn. A number outside 0
// to 9 gets the colour of icon 9.
Color IconColor(int icon) {
    static const Color colors[10] = {
        {255, 200, 0}, {250, 230, 120}, {200, 200, 200}, {120, 120, 140}, {60, 120, 255},
        {30, 60, 200}, {240, 240, 255}, {200, 220, 255}, {255, 120, 40},  {255, 0, 255}};
    return colors[icon >= 0 && icon < 10 ? icon : 9];
}

std::vector<Period> UsualPeriods() {
    return {{3, 0, -5, 0, 10}, {9, 1, -3, 1, 10}, {15, 2, 1, 2, 4}, {21, 3, -1, 3, 6}};
}

// The name goes in as it is, so callers pass it already escaped, as in "Saint+Petersburg". The
// minimum is two degrees below the maximum, so a text that used the wrong one would differ.
std::string Feed(const std::string& sname, const std::vector<Period>& periods) {
    std::string body;
    for (const Period& p : periods) {
        PeriodFields fields;
        fields.Hour = p.Hour;
        fields.Tod = p.Tod;
        fields.TemperatureMax = p.TemperatureMax;
        fields.TemperatureMin = p.TemperatureMax - 2;
        fields.Cloudiness = p.Cloudiness;
        fields.Precipitation = p.Precipitation;
        body += ForecastElement(fields);
    }
    return Wrap(TownElement(" index=\"1\" sname=\"" + sname + "\"", body, 700));
}

// Asks the program's own rule for the icon, so the tests hold no second table of conditions.
int IconOf(const Period& period) {
    std::uint8_t icon = 0;
    std::uint8_t condition = 0;
    ResolveCondition(period.Precipitation, period.Cloudiness, icon, condition);
    return icon;
}

std::time_t Modified(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mtim.tv_sec;
}

void Gate::Open() {
    {
        // The flag changes under the lock, so a waiter cannot miss it between its check and its
        // sleep. It is not set back here: whoever waits later passes at once.
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

bool Gate::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, timeout, [&] { return open_; });
}

void WindowTest::SetUp() {
    ClearProxyEnvironment();
    // A thread sanitizer starts a thread of its own with the first thread of the process;
    // one started and ended here puts it before the window system's count of threads.
    std::thread([] {}).join();
    WarmUpServer();
    auto offscreen = std::make_unique<OffscreenBackend>();
    // The pointer is taken before the move, because the window system owns the backend from then
    // on.
    backend = offscreen.get();
    WindowSystem::WithoutStarting().Start(std::move(offscreen), ClockMode::Manual);

    TTransferLimits limits;
    limits.ConnectTimeoutMs = 5000;
    limits.LowSpeedBytes = 1024;
    limits.LowSpeedTimeS = 5;
    SetDefaultTransferLimits(limits);
    DownloadParams.ProxyAddress = server.Address();
    server.Serve([this](const std::string& head) {
        Answered answered;
        {
            // The lock covers only the lookup and the copy. Were it held during the wait below, a
            // closed gate would also block Answer and the requests for other towns.
            std::lock_guard lock(answersMutex_);
            const auto it = answers_.find(TownOf(head));
            if (it == answers_.end()) {
                return FeedAnswer::Status(404, "no such town");
            }
            answered = it->second;
        }
        if (answered.Gate) {
            // After 20 seconds the answer goes out even if the gate was not opened, so a test that
            // stops early cannot hold a server thread for good.
            answered.Gate->Wait(std::chrono::seconds(20));
        }
        std::this_thread::sleep_for(answered.Delay); // the server's own pace
        return answered.Answer;
    });

    skin = temp.File("skin");
    std::filesystem::create_directories(skin + "/icons");
    RoundedBack(skin + "/back.png", kBackWidth, kBackHeight, kBackColor);
    RoundedBack(skin + "/hint.png", 160, 80, kHintBackColor);
    for (int k = 0; k <= 9; ++k) {
        Disk(skin + "/icons/" + std::to_string(k) + ".png", 32, IconColor(k));
        Disk(skin + "/icons/" + std::to_string(k) + "s.png", 16, IconColor(k));
    }
    hintBack = skin + "/hint.png";

    Copy(Options.BackPic, skin + "/back.png");
    Copy(Options.IconFolder, skin + "/icons");
    Options.ZOrder = 1;
    Options.PicXY = {8, 8};
    Options.HintPicXY = {4, 6};
    Options.HintPicDY = 18;
    HFONT big = nullptr, small = nullptr, hint = nullptr;
    Options.TextBlock0 = {MakeFont(-15, 700, 0xFFFFFF, 1, big), "%town%", {44, 6, 156, 26}};
    Options.TextBlock1 = {
        MakeFont(-13, 400, 0xFFFFFF, 0, small), "%temperature_max%\xB0 %tod%", {44, 30, 156, 48}};
    // Shares the font of TextBlock1, so there are only three handles to delete for four blocks.
    Options.TextBlock2 = {
        Options.TextBlock1.Font, "%day%.%month%.%year% %hour%:00", {44, 52, 156, 70}};
    Options.HintBlock = {
        MakeFont(-11, 400, 0xFFFFFF, 0, hint), "%hour%:00 %temperature_max%\xB0", {24, 4, 156, 78}};
    fonts_ = {big, small, hint};
    Options.DetailsURL = "http://nimbora.example/towns/%d.htm";
    UseExtendedHint(false);

    moduleEntry.ModuleName = "libnimbora-test";
    hostInfo.Size = sizeof(THostInfo);
    hostInfo.ModuleEntry = &moduleEntry;
    hostInfo.HostContext = 1;
}

void WindowTest::WarmUpServer() {
    // The server's pool of threads starts a little after it listens; one answered request
    // makes sure it runs before the window system counts the threads that were there first,
    // so that only refresh threads count as its workers.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string request = "GET /warm-up HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    char buffer[512];
    // Reads until the server closes the connection, so the request has been answered in full
    // before it is counted as the base for Requests.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
    warmUpRequests_ = server.RequestCount();
}

std::size_t WindowTest::Requests() const {
    return server.RequestCount() - warmUpRequests_;
}

bool WindowTest::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    return server.WaitForRequests(warmUpRequests_ + count, timeout);
}

void WindowTest::TearDown() {
    // The shutdown comes before the fonts are deleted, so that no window still uses them.
    WindowSystem::StartedOrStandIn().Shutdown();
    for (HFONT font : fonts_) {
        DeleteObject(font);
    }
    SetDefaultTransferLimits({});
}

void WindowTest::Answer(std::int32_t townId, FeedAnswer answer, std::chrono::milliseconds delay,
                        std::shared_ptr<Gate> gate) {
    std::lock_guard lock(answersMutex_);
    // Replaces an earlier answer for the same town and serves every later request for it until the
    // next call.
    answers_[townId] = Answered{std::move(answer), delay, std::move(gate)};
}

void WindowTest::UseExtendedHint(bool on) {
    // Switching off names a file that SetUp does not create. Make looks for the file, so this has
    // to be called before it.
    Copy(Options.HintBAck, on ? hintBack : skin + "/no-hint.png");
}

std::unique_ptr<TWeatherVeskelWND> WindowTest::Make(std::int32_t townId, std::int32_t x,
                                                    std::int32_t y) {
    module.HostInfo = hostInfo;
    // Worked out from the path just before the window is built, so a changed HintBAck counts only
    // for windows made afterwards.
    Options.UseExtHint = HintPictureExists(Options.HintBAck);
    return std::make_unique<TWeatherVeskelWND>(module, group, x, y, townId);
}

// Returns the live map and not a copy, so what is found in it should be read before the next
// refresh. A window without a skin gets a shared empty map.
const std::map<int, Layer>& WindowTest::Layers(VeskelWND* window) {
    static const std::map<int, Layer> none;
    SkinnedWindow* skinned = WindowSystem::StartedOrStandIn().Skin(window->GetHandle());
    return skinned ? skinned->Layers().Layers() : none;
}

const Layer* WindowTest::LayerAt(VeskelWND* window, int index) {
    const auto& layers = Layers(window);
    const auto it = layers.find(index);
    return it == layers.end() ? nullptr : &it->second;
}

std::vector<std::string> WindowTest::TextsOf(VeskelWND* window, int index) {
    std::vector<std::string> texts;
    if (const Layer* layer = LayerAt(window, index)) {
        for (const DrawnText& text : layer->Texts) {
            texts.push_back(text.Text);
        }
    }
    return texts;
}

std::string WindowTest::Tooltip(VeskelWND* window) {
    const Layer* layer = LayerAt(window, 0);
    return layer ? layer->Hint : std::string();
}

bool WindowTest::WaitIdle(unsigned milliseconds) {
    return WindowSystem::StartedOrStandIn().WaitIdle(milliseconds);
}

std::string WindowTest::IconFile(int icon) const {
    // The backslash is part of the expected text: the name is compared with a layer's Source
    // character by character.
    return skin + "/icons\\" + std::to_string(icon) + ".png";
}

std::string WindowTest::SmallIconFile(int icon) const {
    return skin + "/icons\\" + std::to_string(icon) + "s.png";
}

std::string WindowTest::CacheFile(std::int32_t townId) const {
    return CacheFileName(townId);
}

void WindowTest::PlantCache(std::int32_t townId, const std::string& feed, std::time_t modified) {
    const std::string path = CacheFile(townId);
    // The stream is a temporary and closes at the end of this statement. The time can be set only
    // after that, because a later write would change it again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << feed;
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string LoadedText(std::time_t modified) {
    return FormatDateTime(LoadTimeFromFileTime(modified));
}

} // namespace nimbora::test
