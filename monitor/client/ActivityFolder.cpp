/*
 * Turns reports into queue files, counts them, and hands them out one per call from a listing
 * round. add() goes through write() and writeFile(), and reports that cannot be written wait in
 * m_waiting, ahead of any later report. next() drains m_round, and startRound() refills it and
 * recounts m_fileCount. removeSent() and setAside() take a handled file out of the queue.
 * m_fileCount is raised or lowered at each of these steps, so fileCount() never has to list the
 * folder.
 */
#include "client/ActivityFolder.h"

#include "client/Notifier.h"
#include "model/Json.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"
#include "platform/FileSync.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <algorithm>

namespace {

// Six characters from a 62-letter alphabet give 62^6, about 5.7e10, suffixes, so two files of the
// same second rarely clash, and writeFile() retries when they do.
QString randomSuffix()
{
    static const QString characters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix.append(characters.at(QRandomGenerator::global()->bounded(characters.size())));
    return suffix;
}

} // namespace

QString ActivityFolder::timeForm()
{
    return QStringLiteral("dd-MM-yyyy-hh-mm-ss");
}

QString ActivityFolder::utcTimestampKey()
{
    return QStringLiteral("timestamp-utc");
}

QString ActivityFolder::damagedFolderName()
{
    return QStringLiteral("damaged");
}

// Setting the same path again keeps the current round and count.
void ActivityFolder::setPath(const QString &path)
{
    if (path == m_dir.path())
        return;
    m_dir.setPath(path);
    m_round.clear();
    // An empty path counts zero instead of listing, because QDir reads an empty path as the
    // current directory.
    m_fileCount = path.isEmpty() ? 0 : queueFiles().size();
}

QString ActivityFolder::add(const Report &report)
{
    // The waiting reports go first, so files are written in order of age. When any of them still
    // fails, the new report joins the end of the memory queue untried. In that case no second
    // notice is raised.
    if (writeWaiting()) {
        const QString written = write(report);
        if (!written.isEmpty())
            return written;
        // Reached only when memory was empty, or has just been emptied, and this write failed.
        // This is the single "not saved" notice of an outage.
        Notifier::raise(NoticeText::activityNotSaved(), Message);
    }
    keepWaiting(report);
    return QString();
}

bool ActivityFolder::writeWaiting()
{
    // With nothing waiting there is nothing to report as saved again.
    if (m_waiting.isEmpty())
        return true;
    while (!m_waiting.isEmpty()) {
        // The report that fails stays at the front, so the next call starts with it.
        if (write(m_waiting.first()).isEmpty())
            return false;
        m_waiting.removeFirst();
    }
    qWarning() << "The activity kept in memory is written to" << m_dir.path();
    Notifier::raise(NoticeText::activitySavedAgain(), Message);
    return true;
}

void ActivityFolder::keepWaiting(const Report &report)
{
    // Minutes and screenshots each have their own bound: a day of pictures
    // must not push out a single minute.
    const bool screenshot = !report.jpeg.isEmpty();
    // For a screenshot, sameKind matches reports with a picture, and for a minute it matches
    // reports without one.
    const auto sameKind = [screenshot](const Report &other) { return other.jpeg.isEmpty() != screenshot; };
    const int limit = screenshot ? WaitingScreenshotsLimit : WaitingMinutesLimit;
    // When the bound is reached, the oldest report of the same kind is dropped. For example, with
    // 1440 minutes waiting, a new minute pushes out the earliest minute, and every waiting
    // screenshot stays.
    if (std::count_if(m_waiting.cbegin(), m_waiting.cend(), sameKind) >= limit) {
        for (int i = 0; i < m_waiting.size(); ++i) {
            if (sameKind(m_waiting.at(i))) {
                qWarning().noquote() << "Error! Memory holds no more unsaved activity: the"
                                     << (screenshot ? "screenshot" : "minute") << "of"
                                     << m_waiting.at(i).time.toString(timeForm()) << "is dropped";
                m_waiting.removeAt(i);
                break;
            }
        }
    }
    qWarning().noquote() << "Error! The activity of" << report.time.toString(timeForm()) << "cannot be written to"
                         << m_dir.path() << "and waits in memory";
    m_waiting.append(report);
}

QString ActivityFolder::write(const Report &report)
{
    // The folder may have gone since sign-in: made again first.
    if (!m_dir.exists() && !QDir().mkpath(m_dir.path()))
        return QString();
    // A minute has no picture and becomes one activity file.
    if (report.jpeg.isEmpty())
        return writeFile(report.apiUrl, report.body, report.time);
    const QString timestamp = report.time.toString(timeForm());

    const QString picture = m_dir.absoluteFilePath(QStringLiteral("screenshot") + timestamp + QStringLiteral(".jpg"));
    QFile file(picture);
    // On the disk before the activity file that names it is published.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(report.jpeg) != report.jpeg.size() ||
        !FileSync::data(file)) {
        // A picture that was cut or not synced is removed, so nothing half-written is left on
        // disk.
        file.close();
        QFile::remove(picture);
        return QString();
    }
    file.close();
    QVariantMap body = report.body;
    // The absolute path of the picture goes into the body, and setAside() later finds its file
    // name there.
    body.insert(QStringLiteral("fileName"), picture);
    const QString written = writeFile(report.apiUrl, body, report.time);
    // Without its activity file the picture would be an orphan, so it is removed as well.
    if (written.isEmpty())
        QFile::remove(picture);
    return written;
}

QString ActivityFolder::writeFile(const QString &apiUrl, const QVariantMap &body, const QDateTime &time)
{
    // The same time text goes into the file's name and into its "timestamp" field.
    const QString timestamp = time.toString(timeForm());
    // The local time stays as earlier versions read it; the same moment in
    // UTC beside it is what the age of the record is counted from.
    const QVariantMap content{{QStringLiteral("version"), QStringLiteral("0.1")},
                              {QStringLiteral("api-url"), apiUrl},
                              {QStringLiteral("body"), body},
                              {QStringLiteral("timestamp"), timestamp},
                              {utcTimestampKey(), time.toUTC().toString(Qt::ISODate)}};

    // A name without the "json" prefix while it is being written.
    QTemporaryFile partial(m_dir.filePath(QStringLiteral("partial-XXXXXX")));
    // The file must outlive this object, because it is renamed below rather than deleted.
    partial.setAutoRemove(false);
    if (!partial.open())
        return QString();
    const QByteArray text = Json::serialize(content);
    // On the disk before the name that puts it in the queue: a power cut
    // must never leave a "json…" file that is empty or cut.
    const bool written = partial.write(text) == text.size() && FileSync::data(partial);
    partial.close();
    if (!written) {
        partial.remove();
        return QString();
    }
    // Renaming never replaces an existing file, so a clash just tries again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For example, "json" + "05-03-2024-14-07-00" + "." + "aB3xYz". Only this rename makes the
        // file match queueFiles()' "json*" filter.
        const QString name = m_dir.filePath(QStringLiteral("json") + timestamp + QLatin1Char('.') + randomSuffix());
        if (QFile::rename(partial.fileName(), name)) {
            // The count rises as soon as the name exists. A failed folder sync after that is only
            // logged, because the file is already in the queue.
            ++m_fileCount;
            // The new name too, or a power cut may take the file back.
            if (!FileSync::folder(m_dir.path()))
                qWarning() << "Error! The activity folder" << m_dir.path() << "could not be synced to the disk";
            return name;
        }
    }
    // After 100 clashes the synced temporary file is deleted and the write counts as failed.
    partial.remove();
    return QString();
}

QStringList ActivityFolder::queueFiles() const
{
    // Hidden files are listed too, and the "partial-" files still being written never match the
    // filter.
    return m_dir.entryList({QStringLiteral("json*")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
}

QString ActivityFolder::next()
{
    while (!m_round.isEmpty()) {
        // Each name is consumed, so a file is handed out once per round even if sending it fails.
        const QString name = m_round.takeFirst();
        if (m_dir.exists(name))
            return m_dir.filePath(name);
    }
    return QString();
}

void ActivityFolder::startRound()
{
    m_round = queueFiles();
    // The count is reset from the real listing, which corrects any drift from the counting in
    // between.
    m_fileCount = m_round.size();
    // While any queue file waits, a screenshot may still be named by one of them, so orphans are
    // looked for only when the queue is empty.
    if (!m_round.isEmpty())
        return;
    const QStringList screenshots = m_dir.entryList({QStringLiteral("screenshot*.jpg")}, QDir::Files);
    for (const QString &name : screenshots) {
        qWarning() << "Error! The screenshot" << name << "has no activity file; set aside";
        moveToDamaged(m_dir.filePath(name));
    }
}

void ActivityFolder::setAside(const QString &path, const QByteArray &content)
{
    qWarning() << "Error! The activity file" << QFileInfo(path).fileName() << "cannot be read; set aside in"
               << damagedFolderName();
    // The count drops only when the file really left the folder.
    if (moveToDamaged(path))
        --m_fileCount;
    // Its screenshot goes with it, found by name in whatever bytes are left.
    static const QRegularExpression screenshot(QStringLiteral("screenshot\\d\\d-\\d\\d-\\d{4}(-\\d\\d){3}\\.jpg"));
    // Reading the bytes as Latin-1 gives a string even for broken UTF-8. Only the file name is
    // matched, so an absolute path in "fileName" still leads to a name inside this folder.
    QRegularExpressionMatchIterator names = screenshot.globalMatch(QString::fromLatin1(content));
    while (names.hasNext()) {
        const QString name = names.next().captured();
        if (m_dir.exists(name))
            moveToDamaged(m_dir.filePath(name));
    }
}

void ActivityFolder::removeSent(const QString &path, const QString &screenshot)
{
    // The picture is removed before the file that names it. If the process stops in between, the
    // file is sent again, and no picture is left without a file.
    if (!screenshot.isEmpty())
        QFile::remove(screenshot);
    // A file that is already gone leaves the count as it is.
    if (QFile::remove(path))
        --m_fileCount;
}

bool ActivityFolder::moveToDamaged(const QString &path)
{
    // The result is not checked, because the folder may already exist.
    m_dir.mkdir(damagedFolderName());
    const QDir damaged(m_dir.filePath(damagedFolderName()));
    const QString name = QFileInfo(path).fileName();
    QString target = damaged.filePath(name);
    // A clash gets a numbered name, such as "json…-1" or "json…-2", up to "-99". Past that the
    // target still exists, the rename is refused, and the file stays in the queue.
    for (int attempt = 1; QFileInfo::exists(target) && attempt < 100; ++attempt)
        target = damaged.filePath(name + QLatin1Char('-') + QString::number(attempt));
    if (QFile::rename(path, target))
        return true;
    qWarning() << "Error! Cannot move" << path << "to" << target;
    return false;
}
