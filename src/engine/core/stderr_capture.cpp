/*
 * Points the standard error descriptor at an unlinked temporary file, then on Finish restores it
 * and reads the file back. An m_file of -1 means no capture is running, which makes a second
 * Finish harmless.
 */
#include "engine/core/stderr_capture.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>

namespace engine {

StderrCapture::StderrCapture() {
    char name[] = "/tmp/fps-stderr-XXXXXX";
    m_file = mkstemp(name);
    if (m_file < 0) return;
    unlink(name);  // nobody else needs to find it
    // Text buffered earlier belongs to the real standard error, so it goes out before the switch.
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    if (m_saved < 0 || dup2(m_file, STDERR_FILENO) < 0) {
        if (m_saved >= 0) close(m_saved);
        close(m_file);
        m_saved = m_file = -1;
    }
}

StderrCapture::~StderrCapture() { Finish(); }

std::string StderrCapture::Finish() {
    if (m_file < 0) return {};
    std::fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
    std::string text;
    char chunk[1024];
    // The duplicated descriptor shares its offset with m_file, so reading must first rewind.
    lseek(m_file, 0, SEEK_SET);
    for (ssize_t got; (got = read(m_file, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<size_t>(got));
    close(m_file);
    m_saved = m_file = -1;
    if (!text.empty()) {
        const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
        (void)written;  // standard error itself failing leaves nowhere to say so
    }
    return text;
}

}  // namespace engine
