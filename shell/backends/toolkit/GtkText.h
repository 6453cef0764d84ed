#pragma once
// The plug-in's texts as GTK shows them: code-page bytes become UTF-8, the platform's line
// breaks become newlines, and a menu caption's "&" mnemonic becomes GTK's "_".
//
// Threads: any; no state.

#include <string>

namespace nimbora::shell {

// UTF-8 with carriage returns (and CR LF pairs) as newlines.
std::string ReadableText(const std::string& bytes);
// A menu item's label for gtk_menu_item_new_with_mnemonic: "&x" marks x, "&&" is a plain
// "&", "_" is kept as itself, and line breaks and tabs become spaces.
std::string MenuCaption(const std::string& bytes);

} // namespace nimbora::shell
