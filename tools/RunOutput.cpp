/*
 * Writes the tool's output through C stdio and keeps the first failure as text. Once any write
 * fails, print does nothing more, and finish flushes and reports whether every byte went out.
 */
#include "RunOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tools {

void RunOutput::noteFailure(int error)
{
    if (error_.isEmpty())
        error_ = QStringLiteral("cannot write to standard output: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)));
}

void RunOutput::print(const QString& text)
{
    if (failed())
        return;
    const QByteArray bytes = text.toLocal8Bit();
    // errno is cleared first so that a stale value is not reported for a failure that does not set
    // it.
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) !=
            static_cast<size_t>(bytes.size()) ||
        std::ferror(stdout))
        noteFailure(errno);
}

bool RunOutput::finish()
{
    errno = 0;
    if (!failed() && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        noteFailure(errno);
    return !failed();
}

}  // namespace tools
