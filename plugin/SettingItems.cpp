/*
 * Builds the shell's settings table by joining three sources row by row: the fixed keys and kinds
 * here, the captions of the build, and the choices of the lists. The row number is the only link
 * between them, so their order must agree. The table holds zeroed rows until FillSettingItems has
 * run, and running it again rebuilds the same rows.
 */
#include "plugin/SettingItems.h"

#include "plugin/nimbora_lang.h"

#include <cstdint>

namespace nimbora {

TSettingItem SettingItems[kSettingItemCount]{};

namespace {

// The part of a row that does not depend on the language.
struct TRowShape {
    const char* Key;
    std::int32_t Kind;
};

// Keys and kinds, the same in both builds; captions come from the build's text unit.
constexpr TRowShape kRows[kSettingItemCount] = {
    {"Caption3", skSectionHeading}, // 0
    {"Details", skList},
    {"ZOrder", skList},
    {"FixationMode", skList},
    {"Caption3", skGroupHeading}, // 4
    {"ProxyAdress", skText},
    {"ProxyUserName", skText},
    {"ProxyPassword", skText},
    {"Caption3", skSectionHeading}, // 8
    {"Transparent", skTransparency},
    {"PicXY", skPoint},
    {"BackPic", skPictureFile},
    {"IconFolder", skFolder},
    {"Caption1", skGroupHeading}, // 13
    {"font0", skFont},
    {"format0", skText},
    {"TextRect0", skRectangle},
    {"Caption2", skGroupHeading}, // 17
    {"font1", skFont},
    {"format1", skText},
    {"TextRect1", skRectangle},
    {"Caption3", skGroupHeading}, // 21
    {"font2", skFont},
    {"format2", skText},
    {"TextRect2", skRectangle},
    {"Caption3", skGroupHeading}, // 25
    {"HintBAck", skPictureFile},
    {"HintFont", skFont},
    {"HintFormat", skText},
    {"HintRect", skRectangle},
    {"HintPicXY", skPoint},
    {"HintPicDY", skNumber},
    {"Caption3", skSectionHeading}, // 32
    {"tounid", skNumber},
    {"tounid2", skNumber},
    {"tounid3", skNumber},
    {"tounid4", skNumber},
    {"tounid5", skNumber},
    {"X", skNumber}, // 38
    {"Y", skNumber},
    {"X2", skNumber},
    {"Y2", skNumber},
    {"X3", skNumber},
    {"Y3", skNumber},
    {"X4", skNumber},
    {"Y4", skNumber},
    {"X5", skNumber},
    {"Y5", skNumber},
};

// Adds list data to a row that is already filled; row is not checked against the table's size.
void SetList(int row, const char* const* choices, std::int32_t maxIndex) {
    SettingItems[row].MaxIndex = maxIndex;
    SettingItems[row].Choices = choices;
}

} // namespace

// The loop replaces whole rows, so the lists must be set after it or their choices would be lost.
// Rows 1, 2 and 3 are Details, ZOrder and FixationMode in kRows; a row inserted above them shifts
// these numbers and the captions.
void FillSettingItems() {
    for (int row = 0; row < kSettingItemCount; ++row) {
        SettingItems[row] =
            TSettingItem{kRows[row].Key, kRows[row].Kind, SettingCaptions[row], 0, 0, nullptr};
    }
    SetList(1, DetailsChoices, 4);
    SetList(2, ZOrderChoices, 2);
    SetList(3, FixationChoices, 3);
}

} // namespace nimbora
