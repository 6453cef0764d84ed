#include "feeds/zone/LocalZoneTown.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace nimbora::feeds {
namespace {

namespace fs = std::filesystem;

// The tables are some 20 KB and a zone name file one line; anything beyond these is not
// read, so a junk file costs nothing.
constexpr std::size_t kTableLimit = 1 << 20;
constexpr std::size_t kNameFileLimit = 4096;
// Links followed from /etc/localtime, and from an old zone name to its new one.
constexpr int kLinkLimit = 8;

// The first bytes of a regular file (links followed), or nothing when it cannot be read.
std::optional<std::string> ReadStart(const std::string& path, std::size_t limit) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // Sized by the file where it tells its size; a file that grows meanwhile is cut there.
    const std::uintmax_t size = fs::file_size(path, error);
    std::string bytes(
        error ? limit : static_cast<std::size_t>(std::min<std::uintmax_t>(size, limit)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// A zone name as the database writes them: "Europe/Berlin", "America/Port-au-Prince",
// "Etc/GMT+3". Never absolute and never climbing out of the zone folder.
bool IsDatabaseZoneName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '/' || name.back() == '/') {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.front() == '-') {
            return false;
        }
        for (const char c : part) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            const bool digit = c >= '0' && c <= '9';
            if (!letter && !digit && c != '_' && c != '-' && c != '+' && c != '.') {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

// The zone that a file path names: its part below the zone folder, or else below a folder
// named zoneinfo (the database may be reached by another path than the tables'). The
// "posix/" and "right/" copies of the database name the same zones.
std::optional<std::string> ZoneOfPath(const fs::path& path, const fs::path& zoneFolder) {
    const fs::path normal = path.lexically_normal();
    fs::path below = normal.lexically_relative(zoneFolder.lexically_normal());
    if (below.empty() || *below.begin() == "..") {
        bool found = false;
        below.clear();
        for (const fs::path& part : normal) {
            if (part == "zoneinfo") {
                found = true;
                below.clear();
            } else {
                below /= part;
            }
        }
        if (!found) {
            return std::nullopt;
        }
    }
    std::string zone = below.generic_string();
    for (const std::string_view copy : {"posix/", "right/"}) {
        if (zone.starts_with(copy)) {
            zone.erase(0, copy.size());
        }
    }
    if (!IsDatabaseZoneName(zone)) {
        return std::nullopt;
    }
    return zone;
}

// Where a link leads, as a path of its own (a relative target read from the link's folder).
std::optional<fs::path> LinkTarget(const fs::path& link) {
    std::error_code error;
    if (!fs::is_symlink(link, error)) {
        return std::nullopt;
    }
    fs::path target = fs::read_symlink(link, error);
    if (error) {
        return std::nullopt;
    }
    if (target.is_relative()) {
        target = link.parent_path() / target;
    }
    return target.lexically_normal();
}

// TZ names a zone when the zone folder holds a file of that name, as the C library reads
// it; any other TZ (a rule such as "CET-1CEST,M3.5.0,M10.5.0/3") names none.
std::optional<std::string> ZoneFromTz(const fs::path& zoneFolder) {
    const char* tz = std::getenv("TZ");
    if (tz == nullptr) {
        return std::nullopt;
    }
    std::string_view value = tz;
    if (value.starts_with(':')) {
        value.remove_prefix(1);
    }
    std::error_code error;
    if (value.starts_with('/')) {
        const std::optional<std::string> zone = ZoneOfPath(fs::path(value), zoneFolder);
        if (zone && fs::is_regular_file(fs::path(value), error)) {
            return zone;
        }
        return std::nullopt;
    }
    if (IsDatabaseZoneName(value) && fs::is_regular_file(zoneFolder / value, error)) {
        return std::string(value);
    }
    return std::nullopt;
}

// The zone that /etc/localtime links to, following a chain of links to the first one that
// lands in the database. A copied file or a link elsewhere names none.
std::optional<std::string> ZoneFromLink(const std::string& localTime, const fs::path& zoneFolder) {
    fs::path link = localTime;
    for (int i = 0; i < kLinkLimit; ++i) {
        const std::optional<fs::path> target = LinkTarget(link);
        if (!target) {
            return std::nullopt;
        }
        if (std::optional<std::string> zone = ZoneOfPath(*target, zoneFolder)) {
            return zone;
        }
        link = *target;
    }
    return std::nullopt;
}

// The first line of /etc/timezone, without surrounding blanks.
std::optional<std::string> ZoneFromNameFile(const std::string& path) {
    const std::optional<std::string> bytes = ReadStart(path, kNameFileLimit);
    if (!bytes) {
        return std::nullopt;
    }
    std::string_view line = *bytes;
    line = line.substr(0, line.find('\n'));
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
    if (!IsDatabaseZoneName(line)) {
        return std::nullopt;
    }
    return std::string(line);
}

// Degrees of one ISO 6709 part without its sign: DDMM or DDMMSS (latitude), DDDMM or
// DDDMMSS (longitude).
std::optional<double> ReadDegrees(std::string_view digits, std::size_t degreeDigits, double limit) {
    if (digits.size() != degreeDigits + 2 && digits.size() != degreeDigits + 4) {
        return std::nullopt;
    }
    int parts[3] = {0, 0, 0};
    std::size_t at = 0;
    for (int p = 0; at < digits.size(); ++p) {
        const std::size_t width = p == 0 ? degreeDigits : 2;
        for (std::size_t i = 0; i < width; ++i, ++at) {
            const char c = digits[at];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    if (parts[1] >= 60 || parts[2] >= 60) {
        return std::nullopt;
    }
    const double degrees = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
    if (degrees > limit) {
        return std::nullopt;
    }
    return degrees;
}

struct Coordinates {
    double Latitude;
    double Longitude;
};

// "+5230+01322", "-3352+15113", "+404251-0740023".
std::optional<Coordinates> ReadCoordinates(std::string_view text) {
    const auto isSign = [](char c) { return c == '+' || c == '-'; };
    if (text.size() < 2 || !isSign(text.front())) {
        return std::nullopt;
    }
    const std::size_t split = text.find_first_of("+-", 1);
    if (split == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<double> latitude = ReadDegrees(text.substr(1, split - 1), 2, 90);
    const std::optional<double> longitude = ReadDegrees(text.substr(split + 1), 3, 180);
    if (!latitude || !longitude) {
        return std::nullopt;
    }
    return Coordinates{text.front() == '-' ? -*latitude : *latitude,
                       text[split] == '-' ? -*longitude : *longitude};
}

// The coordinates of the zone's first readable line in a table: tab-separated codes,
// coordinates, zone and comments; "#" begins a comment line.
std::optional<Coordinates> FindInTable(std::string_view table, std::string_view zone) {
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        std::string_view line = table.substr(0, end);
        table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) {
            continue;
        }
        const std::size_t tab3 = line.find('\t', tab2 + 1);
        const std::string_view name =
            line.substr(tab2 + 1, tab3 == std::string_view::npos ? tab3 : tab3 - tab2 - 1);
        if (name != zone) {
            continue;
        }
        if (std::optional<Coordinates> place =
                ReadCoordinates(line.substr(tab1 + 1, tab2 - tab1 - 1))) {
            return place;
        }
    }
    return std::nullopt;
}

// "America/Argentina/Buenos_Aires" -> "Buenos Aires".
std::string TownName(const std::string& zone) {
    std::string name = zone.substr(zone.rfind('/') + 1);
    for (char& c : name) {
        if (c == '_') {
            c = ' ';
        }
    }
    return name;
}

} // namespace

std::optional<ZoneTown> LocalZoneTown(const ZoneFiles& files) {
    const fs::path zoneFolder = fs::path(files.ZoneTable).parent_path();
    std::optional<std::string> zone = ZoneFromTz(zoneFolder);
    if (!zone) {
        zone = ZoneFromLink(files.LocalTime, zoneFolder);
    }
    if (!zone) {
        zone = ZoneFromNameFile(files.TimeZoneFile);
    }
    if (!zone) {
        return std::nullopt;
    }
    const std::string tables[2] = {ReadStart(files.ZoneTable, kTableLimit).value_or(""),
                                   ReadStart(files.CountryZoneTable, kTableLimit).value_or("")};
    // An old name that the tables no longer list is a link to its new name in the folder.
    for (int i = 0; i < kLinkLimit; ++i) {
        for (const std::string& table : tables) {
            if (const std::optional<Coordinates> place = FindInTable(table, *zone)) {
                return ZoneTown{*zone, TownName(*zone), place->Latitude, place->Longitude};
            }
        }
        const std::optional<fs::path> target = LinkTarget(zoneFolder / *zone);
        if (!target) {
            return std::nullopt;
        }
        const fs::path below = target->lexically_relative(zoneFolder.lexically_normal());
        if (below.empty() || *below.begin() == ".." ||
            !IsDatabaseZoneName(below.generic_string())) {
            return std::nullopt;
        }
        zone = below.generic_string();
    }
    return std::nullopt;
}

} // namespace nimbora::feeds
