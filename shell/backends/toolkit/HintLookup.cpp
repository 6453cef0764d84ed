/*
 * Searches from the last hint to the first, so the later of two overlapping areas wins; right and
 * bottom edges are outside.
 */
#include "shell/backends/toolkit/HintLookup.h"

namespace nimbora::shell {

const HintView* HintAt(const std::vector<HintView>& hints, int x, int y) {
    for (auto it = hints.rbegin(); it != hints.rend(); ++it) {
        const RECT& a = it->Area;
        if (x >= a.left && x < a.right && y >= a.top && y < a.bottom) {
            return &*it;
        }
    }
    return nullptr;
}

} // namespace nimbora::shell
