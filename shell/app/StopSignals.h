#pragma once
// SIGINT and SIGTERM during a run: caught, remembered, and made visible as a descriptor that
// turns readable, so that a run notices them wherever it waits (the desktop's loop, a script
// read from a pipe that stays open, a long "advance"). One instance at a time; it puts the
// previous handlers back when it goes.
//
// Threads: made and used on the program's main thread; the handler itself only stores the
// signal and writes one byte.

namespace nimbora::shell {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a signal came (and stays so).
    int Fd() const;
    // The first signal that came, or 0.
    int Signal() const;
    bool Requested() const { return Signal() != 0; }
};

} // namespace nimbora::shell
