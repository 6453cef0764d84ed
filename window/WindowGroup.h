#pragma once
// What a forecast window asks of the module that owns all the windows: the commands of its
// context menu that act on every town, and the end of a move, after which the others follow
// the first window and the positions are saved.
//
// Threads: the user-interface thread only (a window calls it from its window procedure).

namespace nimbora {

class TWindowGroup {
public:
    virtual void EndMove() = 0;
    virtual void UpdateAll() = 0;
    virtual void OpenAll() = 0;

protected:
    ~TWindowGroup() = default;
};

} // namespace nimbora
