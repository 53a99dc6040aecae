#pragma once
// Catches what is written to standard error (the file descriptor, so libraries' own
// messages too) while it lives, to read what a library said about a failure it reports
// only there. What was caught is passed on to standard error when the capture ends, so
// nothing is hidden from the person watching.

#include <string>

namespace engine {

class StderrCapture {
public:
    /// Starts catching; when that cannot be set up, nothing is caught and Finish
    /// returns an empty text.
    StderrCapture();
    /// Finishes, if Finish was not called.
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    /// Restores standard error, writes the caught text to it and returns that text.
    std::string Finish();

private:
    int m_saved = -1;  // the real standard error while catching
    int m_file = -1;   // where the caught text goes
};

}  // namespace engine
