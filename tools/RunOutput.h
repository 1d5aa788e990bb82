#pragma once
#include <QString>

// The tool's standard output, which shows the password of "admin" of a new
// database once and nowhere else: part of the run. Every write is checked,
// and the run counts as done only once all of it has gone out (flushed);
// output lost to a full disk, a size limit or a pipe nobody reads fails the
// run.
namespace tools {

class RunOutput {
public:
    void print(const QString& text);
    // Flushes what is buffered; false (with error()) when any write failed.
    bool finish();
    bool failed() const { return !error_.isEmpty(); }
    // Why the output failed; empty while it did not.
    QString error() const { return error_; }

private:
    void noteFailure(int error);

    QString error_;
};

}  // namespace tools
