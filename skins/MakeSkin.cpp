// nimbora-skin OUTFOLDER THEMEFOLDER: writes the default skin (back.png, hint.png and the
// condition icons 0.png ... 9.png, 0s.png ... 9s.png) into OUTFOLDER, the icons rendered from
// the SVG files of the weather icon theme in THEMEFOLDER; and each picture again with twice
// the pixels for screens of two device pixels per unit (back@2x.png, 0@2x.png ...). Runs at
// build time.

#include "skins/SkinIcons.h"
#include "skins/SkinPanels.h"

#include <glib.h>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: nimbora-skin OUTFOLDER THEMEFOLDER\n";
        return 2;
    }
    const std::string out = argv[1];
    if (g_mkdir_with_parents(out.c_str(), 0755) != 0) {
        std::cerr << "nimbora-skin: cannot make the folder " << out << "\n";
        return 1;
    }
    std::string error;
    for (const int scale : {1, 2}) {
        const std::string suffix = scale == 1 ? ".png" : "@2x.png";
        if (!nimbora::skin::WriteBackPanel(out + "/back" + suffix, scale, error) ||
            !nimbora::skin::WriteHintPanel(out + "/hint" + suffix, scale, error) ||
            !nimbora::skin::WriteIcons(argv[2], out, scale, error)) {
            std::cerr << "nimbora-skin: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
