/*
 * Fills a module's settings, town ids, window positions and proxy fields from the shell's store,
 * and can turn a stored clear proxy password into a scrambled one. ReadOptions and
 * ScrambleStoredPassword both work through the module's one CfgHandle and close it before they
 * return, so one must finish before the other starts. Texts come in through ReadString and the
 * four text blocks through ReadTextBlock; the blocks' templates are rewritten once the units have
 * been read.
 */
#include "settings/ReadOptions.h"

#include "base/store/StoreContract.h"
#include "forecast/DefaultTemplate.h"
#include "host/st_api.h"
#include "lang/nimbora_lang.h"

#include <cstring>
#include <iterator>
#include <string.h>

namespace nimbora {
namespace {

// The text of a store buffer: up to its first zero, never past its end.
std::string BufferText(const char* buffer, std::size_t size) {
    return std::string(buffer, strnlen(buffer, size));
}

// Clears the whole buffer before the read, so that a shorter text leaves nothing of a longer
// earlier one behind it. The result is a copy, so a caller may use the same buffer for its next
// key, as ReadOptions does for the proxy texts.
std::string ReadString(TCfgHandle& cfg, const char* key, const char* defaultValue, char* buffer,
                       std::int32_t size) {
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    GetCFGString(key, defaultValue, buffer, size, &cfg);
    return BufferText(buffer, static_cast<std::size_t>(size));
}

// A "Details" index outside the table selects the first page kind, the default one.
const char* DetailTemplate(std::int32_t index) {
    const auto count = static_cast<std::int32_t>(std::size(DetailTemplates));
    return DetailTemplates[index >= 0 && index < count ? index : 0];
}

} // namespace

void ReadTextBlock(TCfgHandle& cfg, const char* formatKey, const char* fontKey, const char* rectKey,
                   TTextBlock& block) {
    char format[kFormatBufferSize];
    block.Format = ReadString(cfg, formatKey, DefaultTextFormat, format, kFormatBufferSize);
    // A format can still read as empty although a default was passed; the replacement means that
    // block.Format is not empty after this call, with or without a font.
    if (block.Format.empty()) {
        block.Format = "[text]";
    }
    // The font record has to be filled first: CreateCfgFont works from it, and the new handle goes
    // back into the same record.
    GetCFGFontEx(fontKey, &block.Font, &cfg);
    block.Font.FontHandle = CreateCfgFont(&block.Font);
    if (block.Font.FontHandle == nullptr) {
        return; // no font: the block keeps the store's colours and the caller's rectangle
    }
    // Swapped only after CreateCfgFont has seen the record, and only when there is a font to draw
    // with.
    block.Font.Color = SwapRB(block.Font.Color);
    block.Font.EffectColor = SwapRB(block.Font.EffectColor);
    // GetCFGRect takes no separate default, so the rectangle holds it beforehand: 119 wide (179 -
    // 60) and 64 high (89 - 25).
    block.Rect = RECT{60, 25, 179, 89};
    GetCFGRect(rectKey, &block.Rect, &cfg);
}

void ReadOptions(TModuleState& module) {
    TOptions& Options = module.Options;
    TDownloadParams& DownloadParams = module.DownloadParams;
    TCfgHandle& CfgHandle = module.CfgHandle;
    const TConfigStore store = module.HostInfo.ConfigStore;
    // The handle stays open on this section for every read below; no return stands between here
    // and CloseCFGr.
    OpenCFGr(store, &CfgHandle);
    FindSection(SectionName, kSectionRead, &CfgHandle);

    // Slot 3 reads "tounid3", "X3" and "Y3" into index 2, while slot 1 reads the names without a
    // number into index 0.
    for (int slot = 1; slot <= kTownSlots; ++slot) {
        const auto i = static_cast<std::size_t>(slot - 1);
        module.TownIDs[i] = GetCFGInt(KeyName("tounid", slot).c_str(), 0, &CfgHandle);
        module.WindowPositions[i].x = GetCFGInt(KeyName("X", slot).c_str(), 0, &CfgHandle);
        module.WindowPositions[i].y = GetCFGInt(KeyName("Y", slot).c_str(), 0, &CfgHandle);
    }

    Options.Transparent = GetCFGInt("Transparent", 0, &CfgHandle);
    Options.ZOrder = GetCFGInt("ZOrder", 0, &CfgHandle);
    Options.FixationMode = GetCFGInt("FixationMode", 0, &CfgHandle);

    Options.PicXY = POINT{0, 20};
    GetCFGPoint("PicXY", &Options.PicXY, &CfgHandle);
    Options.HintPicXY = POINT{5, 5};
    GetCFGPoint("HintPicXY", &Options.HintPicXY, &CfgHandle);
    Options.HintPicDY = GetCFGInt("HintPicDY", 20, &CfgHandle);

    // The two tables run in parallel: entry i of `blocks` is read with the three keys of entry i
    // of `keys`, so a further block needs a line in both.
    TTextBlock* const blocks[] = {&Options.TextBlock0, &Options.TextBlock1, &Options.TextBlock2,
                                  &Options.HintBlock};
    const char* const keys[][3] = {{"format0", "font0", "TextRect0"},
                                   {"format1", "font1", "TextRect1"},
                                   {"format2", "font2", "TextRect2"},
                                   {"HintFormat", "HintFont", "HintRect"}};
    for (std::size_t i = 0; i < std::size(blocks); ++i) {
        // A fresh zeroed block for each round: when no font can be made, ReadTextBlock returns
        // before it sets a rectangle, and the option then gets an all-zero one instead of keeping
        // an earlier value.
        TTextBlock block{};
        ReadTextBlock(CfgHandle, keys[i][0], keys[i][1], keys[i][2], block);
        *blocks[i] = std::move(block);
    }

    // The returned copies are dropped here; what counts is the text that ReadString leaves in the
    // record's own buffers.
    ReadString(CfgHandle, "IconFolder", "", Options.IconFolder, kPathBufferSize);
    ReadString(CfgHandle, "BackPic", "", Options.BackPic, kPathBufferSize);
    ReadString(CfgHandle, "HintBAck", "_c:\\", Options.HintBAck, kPathBufferSize);

    Options.DetailsURL = DetailTemplate(GetCFGInt("Details", 0, &CfgHandle));

    Options.Units = UnitsFromSettings(GetCFGInt("TempUnit", 0, &CfgHandle),
                                      GetCFGInt("WindUnit", 0, &CfgHandle),
                                      GetCFGInt("PressureUnit", 0, &CfgHandle));
    // The default template's literal units follow the units too (forecast/DefaultTemplate.h).
    for (TTextBlock* block : blocks) {
        block->Format = TemplateInUnits(block->Format, Options.Units);
    }

    char buffer[kProxyBufferSize];
    DownloadParams.ProxyAddress =
        ReadString(CfgHandle, "ProxyAdress", "", buffer, kProxyBufferSize);
    DownloadParams.ProxyUserName =
        ReadString(CfgHandle, "ProxyUserName", "", buffer, kProxyBufferSize);

    // The password is wiped from every local buffer once it has reached DownloadParams.
    std::string stored =
        ReadString(CfgHandle, store::kPasswordKey.data(), "", buffer, kProxyBufferSize);
    // A text that begins with the mark's prefix is no password itself: it says that the password
    // lies scrambled under the other key.
    if (!stored.empty() && stored[0] == store::kPasswordMarkPrefix) {
        std::string hash = ReadString(CfgHandle, store::kScrambledPasswordKey.data(), "", buffer,
                                      kProxyBufferSize);
        // ScrambleStoredPassword stored the result of this same call, so applying it once more
        // gives the clear text back.
        DownloadParams.ProxyPassword = store::ScramblePassword(hash);
        // A plain memset just before the string dies could be optimised away; explicit_bzero is
        // not.
        explicit_bzero(hash.data(), hash.size());
    } else {
        DownloadParams.ProxyPassword = stored; // typed in clear, or none
    }
    CloseCFGr(&CfgHandle);
    explicit_bzero(stored.data(), stored.size());
    explicit_bzero(buffer, sizeof buffer);
}

void ScrambleStoredPassword(TModuleState& module) {
    TCfgHandle& CfgHandle = module.CfgHandle;
    const TConfigStore store = module.HostInfo.ConfigStore;
    // Read under the write's lock, so that a password another writer set meanwhile is the
    // one scrambled.
    OpenCFGw(store, &CfgHandle);
    FindSection(SectionName, kSectionWrite, &CfgHandle);
    char buffer[kProxyBufferSize];
    std::string stored =
        ReadString(CfgHandle, store::kPasswordKey.data(), "", buffer, kProxyBufferSize);
    // None set: nothing to scramble, and no mark that claims one. A mark: scrambled already.
    if (stored.empty() || stored[0] == store::kPasswordMarkPrefix) {
        // Closed as a reader, since this branch has set nothing to write.
        CloseCFGr(&CfgHandle);
    } else {
        std::string hash = store::ScramblePassword(stored);
        // Both keys are set before the one CloseCFGw. ReadOptions follows the mark to the
        // scrambled key, so a mark without this text would lose the password.
        SetCFGString(store::kScrambledPasswordKey.data(), hash.c_str(), &CfgHandle);
        SetCFGString(store::kPasswordKey.data(), store::kPasswordMark.data(), &CfgHandle);
        CloseCFGw(store, 0, &CfgHandle);
        explicit_bzero(hash.data(), hash.size());
    }
    explicit_bzero(stored.data(), stored.size());
    explicit_bzero(buffer, sizeof buffer);
}

} // namespace nimbora
