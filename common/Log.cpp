#include "common/Log.h"

#include "common/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <deque>

namespace {

/// Lines kept while the file cannot be written (a full disk), at most this
/// many bytes; lines beyond that are counted and said to be lost.
constexpr qint64 MaxWaitingBytes = 1024 * 1024;

struct LogState
{
    QMutex mutex;
    QFile file;
    QtMessageHandler previous = nullptr;
    bool installed = false;
    Log::Echo echo = Log::Echo::None;
    /// What could not be written yet, oldest first (the first may be the
    /// rest of a line cut short).
    std::deque<QByteArray> waiting;
    qint64 waitingBytes = 0;
    qint64 lost = 0; ///< lines that did not fit in waiting
};

Q_GLOBAL_STATIC(LogState, state)

constexpr int HighestHandledLevel = QtFatalMsg;

QString logLine(QtMsgType type, const QString &text)
{
    const QString stamp = Clock::nowUtc().toString(Qt::ISODate);
    return QStringLiteral("Message(%1) at %2: %3").arg(int(type)).arg(stamp, text);
}

/// Writes \a bytes whole; what a failed write left unwritten stays in
/// front of the waiting lines. False when the file took not all of it.
bool writeOrKeep(LogState *s, const QByteArray &bytes)
{
    const qint64 written = s->file.write(bytes);
    if (written == bytes.size())
        return true;
    const QByteArray rest = bytes.mid(int(qMax<qint64>(written, 0)));
    s->waiting.push_front(rest);
    s->waitingBytes += rest.size();
    return false;
}

/// Writes what waited, and then how many lines were lost, if any; false
/// while the file still takes nothing.
bool writeWaiting(LogState *s)
{
    while (!s->waiting.empty()) {
        const QByteArray front = std::move(s->waiting.front());
        s->waiting.pop_front();
        s->waitingBytes -= front.size();
        if (!writeOrKeep(s, front))
            return false;
    }
    if (s->lost == 0)
        return true;
    const QByteArray lost =
        logLine(QtWarningMsg, QStringLiteral("%1 log lines were lost while the log could not be written").arg(s->lost))
            .toUtf8() +
        '\n';
    s->lost = 0;
    return writeOrKeep(s, lost);
}

/// Appends \a line to the file, after whatever waited; while the file
/// takes nothing, the line waits too (bounded), so that a log that could not
/// be written for a while (a full disk) goes on whole once it can.
void append(LogState *s, const QByteArray &line)
{
    if (!s->file.isOpen())
        return;
    if (writeWaiting(s)) {
        writeOrKeep(s, line);
        return;
    }
    if (s->waitingBytes + line.size() > MaxWaitingBytes) {
        ++s->lost;
        return;
    }
    s->waiting.push_back(line);
    s->waitingBytes += line.size();
}

} // namespace

bool Log::open(const QString &path, qint64 maxBytes)
{
    LogState *s = state();
    QMutexLocker lock(&s->mutex);
    if (s->file.isOpen())
        s->file.close();
    s->waiting.clear();
    s->waitingBytes = 0;
    s->lost = 0;
    s->file.setFileName(path);
    const QFileInfo info(path);
    if (info.exists() && info.size() > maxBytes)
        QFile::remove(path);
    // No text mode: a line ends with a single line feed on every platform.
    // Unbuffered, so that a write that fails is known at once, with the
    // part of the line that did reach the file.
    return s->file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void Log::close()
{
    LogState *s = state();
    QMutexLocker lock(&s->mutex);
    if (s->file.isOpen())
        writeWaiting(s);
    s->file.close();
}

bool Log::isOpen()
{
    LogState *s = state();
    QMutexLocker lock(&s->mutex);
    return s->file.isOpen();
}

void Log::install(Echo echo)
{
    LogState *s = state();
    s->echo = echo;
    if (s->installed)
        return;
    s->previous = qInstallMessageHandler(&Log::messageHandler);
    s->installed = true;
}

void Log::uninstall()
{
    LogState *s = state();
    if (!s->installed)
        return;
    qInstallMessageHandler(s->previous);
    s->previous = nullptr;
    s->installed = false;
}

void Log::messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    Q_UNUSED(context)
    if (int(type) > HighestHandledLevel)
        return;
    // After static destruction the state is gone; nothing is left to write to.
    if (state.isDestroyed())
        return;

    LogState *s = state();
    QtMessageHandler previous = nullptr;
    {
        // Qt's own threads may log too; the lock keeps their lines whole.
        QMutexLocker lock(&s->mutex);
        const QByteArray line = logLine(type, text).toUtf8();
        append(s, line + '\n');
        if (s->echo == Log::Echo::StandardOutput) {
            const QByteArray bytes = line + "\n\r";
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            std::fflush(stdout);
        }
        previous = s->previous;
    }
    if (previous)
        previous(type, QMessageLogContext(), text);
}
