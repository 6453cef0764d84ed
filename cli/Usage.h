#pragma once
// The usage text of the nimbora command.
//
// Threads: the command's one thread; ProgramName is a constant of the build (cli/main.cpp).

#include <cstdio>

namespace nimbora {

// The name the command was built as ("nimbora-en" or "nimbora-ru").
extern const char* const ProgramName;

void PrintUsage(std::FILE* to);

} // namespace nimbora
