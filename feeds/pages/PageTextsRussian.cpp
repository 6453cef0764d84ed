// The Russian words of the detail pages, UTF-8.

#include "feeds/pages/PageTexts.h"

namespace nimbora::feeds {
namespace {

// "1 минуту", "3 минуты", "5 минут", "21 минуту", "12 минут".
std::string Count(std::int64_t n, std::string_view one, std::string_view few,
                  std::string_view many) {
    // The last digit picks the form, except that numbers ending in 11 to 14 keep the default,
    // many. So 112 has lastTwo 12 and stays "минут", while 121 has lastTwo 21 and last 1 and
    // becomes "минуту".
    const std::int64_t lastTwo = n % 100;
    const std::int64_t last = n % 10;
    std::string_view word = many;
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1) {
            word = one;
        } else if (last >= 2 && last <= 4) {
            word = few;
        }
    }
    return std::to_string(n) + " " + std::string(word);
}

// Each unit is cut down by whole division, never rounded up: 119 seconds give 1 minute, and 7199
// seconds give 119 minutes and so 1 hour. A negative age, as from clocks that disagree, falls
// under the first test and reads as "только что". The word forms are those that "назад" needs,
// hence "минуту" and not "минута".
std::string UpdatedAgoRussian(std::int64_t seconds) {
    if (seconds < 60) {
        return "обновлено только что";
    }
    const std::int64_t minutes = seconds / 60;
    if (minutes < 60) {
        return "обновлено " + Count(minutes, "минуту", "минуты", "минут") + " назад";
    }
    const std::int64_t hours = minutes / 60;
    // Hours run on to 47, so the days below start at 2: 47 hours read "47 часов", 48 read "2 дня".
    if (hours < 48) {
        return "обновлено " + Count(hours, "час", "часа", "часов") + " назад";
    }
    return "обновлено " + Count(hours / 24, "день", "дня", "дней") + " назад";
}

// The number goes through Count, so 1, 3 and 7 days give "1 день", "3 дня" and "7 дней".
std::string DaysHeadingRussian(std::size_t days) {
    return "Прогноз на " + Count(static_cast<std::int64_t>(days), "день", "дня", "дней");
}

} // namespace

// Designated initialisers must keep the order in which PageTexts declares its fields. The lists go
// by position: Skies follows the order of the enum Sky, from Clear to Unknown, so a new kind of
// sky needs its word at the same place here. Weekdays start on Monday. Months are in the genitive,
// to stand after a day's number.
const PageTexts kRussianTexts = {
    .HtmlLang = "ru",
    .WeatherIn = "Погода: ",
    .KindNames = {"Кратко", "Сегодня", "5 дней", "7 дней", "Мобильная"},
    .WeekdaysShort = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"},
    .Weekdays = {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"},
    .DayNames = {"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"},
    .Months = {"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября",
               "октября", "ноября", "декабря"},
    .Periods = {"Ночь", "Утро", "День", "Вечер"},
    .WindSectors = {"С", "СВ", "В", "ЮВ", "Ю", "ЮЗ", "З", "СЗ"},
    .Skies = {"Ясно", "Малооблачно", "Переменная облачность", "Пасмурно", "Туман", "Морось",
              "Дождь", "Ледяной дождь", "Снег", "Ливень", "Снегопад", "Гроза", "Нет данных"},
    .Today = "Сегодня",
    .Tomorrow = "Завтра",
    .Now = "Сейчас",
    .FeelsLike = "Ощущается как",
    .Wind = "Ветер",
    .Pressure = "Давление",
    .Humidity = "Влажность",
    .Precipitation = "Осадки",
    .Temperature = "Температура",
    .Calm = "штиль",
    .SunriseSunset = "Восход, закат",
    .PolarNight = "полярная ночь",
    .PolarDay = "полярный день",
    .NextHours = "Ближайшие 24 часа",
    .DaysHeading = DaysHeadingRussian,
    .ChartDays = "Температура и осадки по дням",
    .Legend = {"температура", "ощущается", "осадки"},
    .DayMax = "макс.",
    .DayMin = "мин.",
    .WindUnits = {"м/с", "км/ч", "миль/ч", "уз"},
    .PressureUnits = {"мм рт. ст.", "гПа", "дюйм рт. ст."},
    .Millimetres = "мм",
    .DecimalMark = ',',
    .PlusSign = true,
    .DataBy = "Данные о погоде:",
    .Licence = "лицензия",
    .ForecastFrom = "Прогноз от",
    .LocalTimeNote = "местное время",
    .NoDataTitle = "Прогноза пока нет",
    .NoDataText = "Сервис ещё не получил прогноз для этого города. Страница обновится сама "
                  "через минуту.",
    .NoHoursText = "В прогнозе сервиса нет часов начиная с текущего.",
    .UnknownTownTitle = "Неизвестный город",
    .UnknownTownText = "Сервис не знает города с таким номером.",
    .NotFoundTitle = "Страница не найдена",
    .NotFoundText = "По этому адресу страницы нет.",
    .Hemispheres = {"с. ш.", "ю. ш.", "в. д.", "з. д."},
    .OtherLanguage = "English",
    .UnitsName = "Единицы",
    .TownNumber = "Город %d",
    .UpdatedAgo = UpdatedAgoRussian,
};

} // namespace nimbora::feeds
