/*
 * Prints the command's help text to the stream the caller picks. main passes standard output when
 * help is asked for and standard error when the command line was wrong; there it follows the
 * message that a command has already printed before returning kExitUsage.
 */
#include "cli/Usage.h"

namespace nimbora {

void PrintUsage(std::FILE* to) {
    // This is one printf format with a single argument, ProgramName for the %s in the first line.
    // A percent sign meant for the reader must be doubled: %%day%% prints as %day%. A backslash is
    // doubled for the compiler, so \\xHH prints as \xHH. NIMBORA_FEEDS_ADDRESS outside the quotes
    // is a macro pasted into the format, so its value must hold no percent sign; inside the quotes
    // it is plain text, the variable's name.
    std::fprintf(to,
                 "usage: %s COMMAND ARGUMENTS\n"
                 "\n"
                 "  parse FILE\n"
                 "      Print the forecast read from the feed FILE as one JSON object.\n"
                 "      Exit status 0 when the feed holds four periods, 1 when not.\n"
                 "  format TEMPLATE FILE [--period day|night|0|1|2|3] [--raw]\n"
                 "      Expand TEMPLATE (placeholders such as %%day%% or %%town%%, \\n\\r "
                 "for a line\n"
                 "      break) for one period of the feed FILE, the day period unless "
                 "told.\n"
                 "      Exit status 1 when the feed or the period is missing, 2 when the "
                 "town\n"
                 "      name cannot be decoded.\n"
                 "  default-template\n"
                 "      Print the build's default text template.\n"
                 "  show TOWNID [--format TEMPLATE] [--proxy HOST:PORT | --direct] "
                 "[--proxy-user NAME]\n"
                 "       [--json] [--raw]\n"
                 "      Download the town's feed as the plug-in does (falling back to its "
                 "cache\n"
                 "      file) and print the template, the default one unless told, for the "
                 "day\n"
                 "      period. The proxy password is read from NIMBORA_PROXY_PASSWORD. "
                 "--json\n"
                 "      prints {\"text\": ..., \"tooltip\": ...} for a status bar. Exit "
                 "status 1\n"
                 "      when there is no forecast to show.\n"
                 "      Without --proxy the feed comes from the local feed service, as the\n"
                 "      installed widget's does, when nimbora-feeds is installed beside this\n"
                 "      program (at " NIMBORA_FEEDS_ADDRESS ", or NIMBORA_FEEDS_ADDRESS); "
                 "--direct\n"
                 "      asks the feed hosts instead, through the environment's proxy.\n"
                 "\n"
                 "The load time is the feed file's last-write time. Texts are written in UTF-8\n"
                 "where the locale's character set is UTF-8, else in the build's code page;\n"
                 "--raw writes the build's bytes everywhere. On a terminal control characters\n"
                 "show as \\xHH. Bad usage exits 64, an unreadable file 66.\n",
                 ProgramName);
}

} // namespace nimbora
