// The condition texts, part of both text units: the service names conditions in Russian and
// both builds show these texts, in Windows-1251.

#include "lang/AnsiText.h"
#include "lang/NameTables.h"

namespace nimbora {

const char* const ConditionTexts[9] = {
    u8"Ясно"_cp1251,
    u8"Малооблачно"_cp1251,
    u8"Облачно"_cp1251,
    u8"Пасмурно"_cp1251,
    u8"Переменная облачность, дождь"_cp1251,
    u8"Пасмурно, дождь"_cp1251,
    u8"Переменная облачность, снег"_cp1251,
    u8"Пасмурно, снег"_cp1251,
    u8"Гроза"_cp1251,
};

} // namespace nimbora
