#include "support/ChildProcesses.h"
#include "support/DemoHome.h"
#include "support/StandInService.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

namespace {

/// What one traced thread did to the files of the data folder, in order.
struct FileEvent
{
    enum Kind
    {
        Written,
        Synced,
        Renamed,
        FolderSynced
    };
    Kind kind;
    QString path;   ///< the file (for a rename, its new name; for a folder, the folder)
    QString source; ///< for a rename, the old name
};

/// Reads the system calls strace wrote for one thread (open, link, write,
/// sync, rename, close), following which descriptor names which file.
QList<FileEvent> readTrace(const QString &traceFile)
{
    static const QRegularExpression call(QStringLiteral("^(\\w+)\\((.*)\\) += (-?\\d+)"));
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QFile file(traceFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QHash<int, QString> open; // descriptor -> path
    QHash<int, bool> folders; // descriptor -> opened as a folder
    QList<FileEvent> events;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QRegularExpressionMatch match = call.match(line);
        if (!match.hasMatch() || match.captured(3).toInt() < 0)
            continue;
        const QString name = match.captured(1);
        const QString arguments = match.captured(2);
        const int fd = arguments.section(QLatin1Char(','), 0, 0).toInt();
        QStringList paths;
        for (QRegularExpressionMatchIterator it = quoted.globalMatch(arguments); it.hasNext();)
            paths << it.next().captured(1);
        if (name == QLatin1String("openat") && !paths.isEmpty()) {
            const int opened = match.captured(3).toInt();
            // A file without a name yet (the toolkit links it in later).
            const bool anonymous = arguments.contains(QLatin1String("O_TMPFILE"));
            open.insert(opened, anonymous ? QStringLiteral("anonymous %1").arg(file.pos()) : paths.first());
            folders.insert(opened, !anonymous && arguments.contains(QLatin1String("O_DIRECTORY")));
        } else if (name == QLatin1String("linkat") && paths.size() == 2) {
            // linkat(AT_FDCWD, "/proc/self/fd/N", ..., "name") names the
            // anonymous file N: what was done to it was done to that name.
            const int linked = QFileInfo(paths.first()).fileName().toInt();
            const QString anonymous = open.value(linked);
            for (FileEvent &event : events) {
                if (event.path == anonymous)
                    event.path = paths.at(1);
            }
            open.insert(linked, paths.at(1));
        } else if (name == QLatin1String("close")) {
            open.remove(fd);
        } else if ((name == QLatin1String("write") || name == QLatin1String("writev")) && open.contains(fd)) {
            events.append({FileEvent::Written, open.value(fd), {}});
        } else if ((name == QLatin1String("fdatasync") || name == QLatin1String("fsync")) && open.contains(fd)) {
            events.append({folders.value(fd) ? FileEvent::FolderSynced : FileEvent::Synced, open.value(fd), {}});
        } else if (name.startsWith(QLatin1String("rename")) && paths.size() == 2) {
            events.append({FileEvent::Renamed, paths.at(1), paths.at(0)});
        }
    }
    return events;
}

/// The index of the first event after \a from of \a kind on \a path; -1
/// when there is none.
int find(const QList<FileEvent> &events, int from, FileEvent::Kind kind, const QString &path)
{
    for (int i = from + 1; i < events.size(); ++i) {
        if (events.at(i).kind == kind && events.at(i).path == path)
            return i;
    }
    return -1;
}

int findBack(const QList<FileEvent> &events, int before, FileEvent::Kind kind, const QString &path)
{
    for (int i = before - 1; i >= 0; --i) {
        if (events.at(i).kind == kind && events.at(i).path == path)
            return i;
    }
    return -1;
}

/// Why the file published as events[\a renamed] was not written safely: its
/// data written, then synced, then renamed, then its folder synced (with
/// \a before, a file that must be on the disk before the rename too). Empty
/// when it was.
QString protocolFault(const QList<FileEvent> &events, int renamed, const QString &before = QString())
{
    const FileEvent &rename = events.at(renamed);
    const int lastWrite = findBack(events, renamed, FileEvent::Written, rename.source);
    if (lastWrite < 0)
        return QStringLiteral("no data written to ") + rename.source;
    const int synced = find(events, lastWrite, FileEvent::Synced, rename.source);
    if (synced < 0 || synced > renamed)
        return QStringLiteral("not synced before its rename: ") + rename.path;
    if (!before.isEmpty()) {
        const int written = findBack(events, renamed, FileEvent::Written, before);
        const int beforeSynced = written < 0 ? -1 : find(events, written, FileEvent::Synced, before);
        if (beforeSynced < 0 || beforeSynced > renamed)
            return before + QStringLiteral(" not synced before ") + rename.path + QStringLiteral(" names it");
    }
    if (find(events, renamed, FileEvent::FolderSynced, QFileInfo(rename.path).absolutePath()) < 0)
        return QStringLiteral("folder not synced after ") + rename.path;
    return QString();
}

} // namespace

// The real TALV under strace, recording for two minutes with a screenshot:
// every file it publishes in the queue, and every settings file it writes,
// reaches the disk before its name does.
class TestWriteProtocol : public QObject
{
    Q_OBJECT

private slots:
    void publishedFilesAreOnTheDiskFirst()
    {
        StandInService service;
        QVERIFY2(service.isRunning(), service.output().constData());
        service.exportAddress();
        const QString data = DemoHome::signIn(QDir::homePath(), true);
        QVERIFY(!data.isEmpty());

        QTemporaryDir traces;
        const QString prefix = traces.filePath(QStringLiteral("talv"));
        ChildProcesses processes;
        QProcess *strace = processes.start(
            QStringLiteral("strace"),
            {QStringLiteral("-f"), QStringLiteral("-ff"), QStringLiteral("-o"), prefix, QStringLiteral("-e"),
             QStringLiteral("trace=openat,linkat,write,writev,fsync,fdatasync,rename,renameat,renameat2,close"),
             QStringLiteral(VELMORA_BINARY_DIR "/bin/TALV")},
            QDir::homePath());
        QTRY_VERIFY_WITH_TIMEOUT(service.read(QStringLiteral("/control/activities")).size() >= 2 &&
                                     service.read(QStringLiteral("/control/screenshots")).size() >= 1,
                                 150000);
        // TALV, strace's child, ends as on a logout; strace follows it.
        QProcess::execute(QStringLiteral("pkill"),
                          {QStringLiteral("-TERM"), QStringLiteral("-P"), QString::number(strace->processId())});
        QVERIFY(strace->waitForFinished(20000));
        if (qEnvironmentVariableIsSet("VELMORA_KEEP_TRACES"))
            QProcess::execute(QStringLiteral("cp"),
                              {QStringLiteral("-r"), traces.path(), qEnvironmentVariable("VELMORA_KEEP_TRACES")});

        QList<FileEvent> events;
        const QStringList files = QDir(traces.path()).entryList({QStringLiteral("talv.*")}, QDir::Files);
        for (const QString &name : files)
            events += readTrace(traces.filePath(name));
        int queueFiles = 0;
        int settingsFiles = 0;
        for (int i = 0; i < events.size(); ++i) {
            const FileEvent &event = events.at(i);
            if (event.kind != FileEvent::Renamed || !event.path.startsWith(data))
                continue;
            const QString name = QFileInfo(event.path).fileName();
            if (name.startsWith(QLatin1String("json"))) {
                ++queueFiles;
                // A screenshot's file names its picture, written before it.
                const QString picture = QStringLiteral("screenshot") + name.mid(4, 19) + QStringLiteral(".jpg");
                const QString picturePath = QFileInfo(event.path).absolutePath() + QLatin1Char('/') + picture;
                const bool hasPicture = findBack(events, i, FileEvent::Written, picturePath) >= 0;
                const QString fault = protocolFault(events, i, hasPicture ? picturePath : QString());
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            } else if (name.endsWith(QLatin1String(".ini"))) {
                ++settingsFiles;
                const QString fault = protocolFault(events, i);
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            }
        }
        qInfo("%d queue files and %d settings files written", queueFiles, settingsFiles);
        QVERIFY(queueFiles >= 3);
        QVERIFY(settingsFiles >= 2);
    }
};

QTEST_MAIN(TestWriteProtocol)
#include "TestWriteProtocol.moc"
