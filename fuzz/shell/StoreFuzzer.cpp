// Fuzzes the store's reading path with arbitrary files: every key of every section is read as
// each kind of value into buffers of the plug-in's lengths; texts must come back exactly after
// a write, and a write must keep every other value of a file that parsed, or keep a copy of a
// file that did not.

#include "host/st_api.h"
#include "shell/starter/StoreRegistry.h"
#include "shell/store/StoreFile.h"

#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kMaxSections = 8;
constexpr std::size_t kMaxKeys = 32;
constexpr const char* kPluginKeys[] = {"X", "tounid", "PicXY", "TextRect0", "font0", "format0"};

struct Stores {
    std::string folder;
    std::string fuzzed;    // the file under test
    std::string roundTrip; // where read texts are written back
    TConfigStore fuzzedStore = 0;
    TConfigStore roundTripStore = 0;
};

Stores* stores = nullptr;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "store fuzzer: %s\n", what);
        std::abort();
    }
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A hand-written value that ends in a carriage return before the line's own end loses it
// when the file is written again: the key file reads "\r\n" as a line end. Nothing the store
// writes ends so (it writes control bytes escaped), so such values count as kept.
std::string WithoutTrailingReturns(std::string text) {
    while (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    return text;
}

struct Entry {
    std::string section;
    std::string key;
    std::string raw; // the value as the key file gives it
};

// The sections and keys a key file holds, in order, within the bounds above.
std::vector<Entry> EntriesOf(GKeyFile* keys) {
    std::vector<Entry> entries;
    gsize sectionCount = 0;
    gchar** sections = g_key_file_get_groups(keys, &sectionCount);
    for (gsize s = 0; s < sectionCount && s < kMaxSections; ++s) {
        gsize keyCount = 0;
        gchar** names = g_key_file_get_keys(keys, sections[s], &keyCount, nullptr);
        for (gsize k = 0; names != nullptr && k < keyCount && k < kMaxKeys; ++k) {
            gchar* value = g_key_file_get_value(keys, sections[s], names[k], nullptr);
            entries.push_back({sections[s], names[k], value == nullptr ? "" : value});
            g_free(value);
        }
        g_strfreev(names);
    }
    g_strfreev(sections);
    return entries;
}

// Reads a key as every kind of value; buffers are exactly as long as said, so that the
// sanitizers see a write past one.
void ReadEveryKind(const char* key, TCfgHandle* handle) {
    GetCFGInt(key, 0, handle);
    for (const int length : {1, 2, 101, 201, 261}) {
        const std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(length)]);
        GetCFGString(key, "default", buffer.get(), length, handle);
        Check(strnlen(buffer.get(), static_cast<std::size_t>(length)) < std::size_t(length),
              "text not terminated within its buffer");
    }
    POINT point{};
    GetCFGPoint(key, &point, handle);
    RECT rect{};
    GetCFGRect(key, &rect, handle);
    TCfgFont font;
    std::memset(&font, 0xFF, sizeof font);
    GetCFGFontEx(key, &font, handle);
    Check(strnlen(font.FaceName, sizeof font.FaceName) < sizeof font.FaceName,
          "face not terminated");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = g_file_test("/dev/shm", G_FILE_TEST_IS_DIR) ? "/dev/shm" : g_get_tmp_dir();
    std::string pattern = std::string(base) + "/nimbora-store-fuzz-XXXXXX";
    Check(mkdtemp(pattern.data()) != nullptr, "no temporary folder");
    stores = new Stores;
    stores->folder = pattern;
    stores->fuzzed = pattern + "/fuzzed.ini";
    stores->roundTrip = pattern + "/roundtrip.ini";
    stores->fuzzedStore = StarterOpenStore(stores->fuzzed.c_str());
    stores->roundTripStore = StarterOpenStore(stores->roundTrip.c_str());
    std::atexit([] {
        unlink(stores->fuzzed.c_str());
        unlink(stores->roundTrip.c_str());
        rmdir(stores->folder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    WriteFile(stores->fuzzed, data, size);
    const nimbora::shell::LoadedStore loaded = nimbora::shell::LoadStoreBytes(input);
    const std::vector<Entry> entries = EntriesOf(loaded.Keys.get());

    // Every key of the file, and the plug-in's own keys, as every kind of value.
    TCfgHandle handle{};
    OpenCFGr(stores->fuzzedStore, &handle);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        FindSection(entry.section.c_str(), kSectionRead, &handle);
        ReadEveryKind(entry.key.c_str(), &handle);
        if (i == 0 || entries[i - 1].section != entry.section) {
            for (const char* key : kPluginKeys) {
                ReadEveryKind(key, &handle);
            }
        }
        std::vector<char> text(size + 1);
        GetCFGString(entry.key.c_str(), "", text.data(), static_cast<int>(text.size()), &handle);
        texts.emplace_back(text.data());
    }
    CloseCFGr(&handle);

    // Texts read come back exactly from a write.
    if (!texts.empty()) {
        OpenCFGw(stores->roundTripStore, &handle);
        FindSection("Texts", kSectionWrite, &handle);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SetCFGString(("t" + std::to_string(i)).c_str(), texts[i].c_str(), &handle);
        }
        CloseCFGw(stores->roundTripStore, 0, &handle);
        OpenCFGr(stores->roundTripStore, &handle);
        FindSection("Texts", kSectionRead, &handle);
        std::vector<char> text(size + 2);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            GetCFGString(("t" + std::to_string(i)).c_str(), "", text.data(),
                         static_cast<int>(text.size()), &handle);
            Check(texts[i] == text.data(), "text changed on its way through the file");
        }
        CloseCFGr(&handle);
    }

    // A write keeps every other value of a file that parsed, and a copy of one that did not.
    OpenCFGw(stores->fuzzedStore, &handle);
    FindSection("Nimbora", kSectionWrite, &handle);
    SetCFGInt("X", 12345, &handle);
    CloseCFGw(stores->fuzzedStore, 0, &handle);
    const nimbora::shell::LoadedStore written =
        nimbora::shell::LoadStoreBytes(ReadFile(stores->fuzzed));
    Check(written.State == nimbora::shell::StoreFileState::Parsed,
          "a written store does not parse");
    gchar* x = g_key_file_get_value(written.Keys.get(), "Nimbora", "X", nullptr);
    Check(x != nullptr && std::strcmp(x, "12345") == 0, "the value written is not there");
    g_free(x);
    if (loaded.State == nimbora::shell::StoreFileState::Parsed) {
        for (const Entry& entry : entries) {
            if (entry.section == "Nimbora" && entry.key == "X") {
                continue;
            }
            gchar* after = g_key_file_get_value(written.Keys.get(), entry.section.c_str(),
                                                entry.key.c_str(), nullptr);
            Check(after != nullptr &&
                      WithoutTrailingReturns(entry.raw) == WithoutTrailingReturns(after),
                  "a write changed another value");
            g_free(after);
        }
    } else {
        const std::string broken = stores->fuzzed + ".broken";
        Check(ReadFile(broken) == input, "a file that did not parse was not kept");
        unlink(broken.c_str());
    }
    unlink(stores->fuzzed.c_str());
    return 0;
}
