/*
 * A frameless, always-on-top dialog that downloads every file of the update list into the update
 * folder, one after another, and then hands over to InstallManager. The first show queues begin(),
 * which checks the list, clears earlier leftovers and calls downloadNext(). Each file streams
 * through writeArrived() into a file named with UpdateFiles::partialSuffix() while it is counted
 * and hashed. replyFinished() checks the file with failure() and then renames it to its real name.
 * m_currentIndex, m_reply, m_partial and m_hash describe the single transfer in progress, and
 * these methods share them.
 */
#include "DownloadWindow.h"

#include "InstallManager.h"
#include "UpdaterStore.h"
#include "ui_DownloadWindow.h"

#include "common/MessageBox.h"
#include "common/ProgramFiles.h"
#include "common/SettingsFile.h"
#include "common/TlsTrust.h"
#include "common/UpdateSettings.h"
#include "common/WindowDrag.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QNetworkReply>
#include <QPainter>
#include <QScreen>

namespace {

// Milliseconds given to setTransferTimeout; a transfer that moves no bytes for 60 s is aborted.
constexpr int TransferTimeout = 60000;
/// How much of a reply may wait in memory before it is written out.
constexpr qint64 ReadBuffer = 1 << 20;

} // namespace

DownloadWindow::DownloadWindow(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::DownloadWindow>())
{
    m_ui->setupUi(this);
    m_network.setParent(this);
    m_ui->pbCancel->setObjectName(QStringLiteral("pbVelmora"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags((windowFlags() & Qt::WindowType_Mask) | Qt::Tool | Qt::FramelessWindowHint |
                   Qt::WindowStaysOnTopHint);
    // The filter paints wBackground with the loaded image and lets its other events drag the
    // frameless window.
    m_ui->wBackground->installEventFilter(this);
    m_background.load(QStringLiteral(":/images/main.png"));
    // Centred on its screen's available area; with no screen the position is left unchanged.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    m_ui->progressBar->setValue(0);
    m_ui->progressBar->setMaximum(100);
    connect(m_ui->pbCancel, &QPushButton::clicked, this, &DownloadWindow::pbCancel_clicked);
    const QVariantList updateList = UpdaterStore::instance().updateList();
    if (!updateList.isEmpty())
        m_ui->lbTitle->setText(QStringLiteral("Обновление программы до версии ") +
                               updateList.first().toMap().value(QStringLiteral("version")).toString());
    connect(&m_network, &QNetworkAccessManager::finished, this, &DownloadWindow::replyFinished);
}

DownloadWindow::~DownloadWindow() = default;

bool DownloadWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_ui->wBackground)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::Paint) {
        QPainter painter(m_ui->wBackground);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(painter.viewport(), m_background, m_background.rect());
        // Returning true suppresses the widget's own painting, so only the image is drawn, scaled
        // to the whole viewport.
        return true;
    }
    // All other background events go to dragWindow with the shared m_dragPosition and are still
    // passed on afterwards.
    dragWindow(this, event, m_dragPosition);
    return QDialog::eventFilter(watched, event);
}

void DownloadWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show starts the work: once m_currentIndex leaves -1, later show events return
    // here.
    if (m_currentIndex != -1)
        return;
    m_currentIndex = 0;
    // Message boxes and downloads start once the window is up.
    QMetaObject::invokeMethod(this, &DownloadWindow::begin, Qt::QueuedConnection);
}

void DownloadWindow::begin()
{
    const QVariantList updateList = UpdaterStore::instance().updateList();
    // A list with one entry or none is treated as having no update information.
    if (updateList.size() <= 1) {
        MessageBox::ask(QMessageBox::Information, QStringLiteral("Нет информации для обновления"),
                        QStringLiteral("Нет информации для обновления"), QMessageBox::Ok, this);
        done(0);
        return;
    }
    const UpdateFiles files(updateList);
    if (!files.error().isEmpty()) {
        qWarning().noquote() << "Update refused: " + files.error();
        MessageBox::ask(QMessageBox::Warning, QStringLiteral("Обновление невозможно"), files.error(), QMessageBox::Ok,
                        this);
        done(0);
        return;
    }
    // Nothing of an earlier, broken-off download may be installed
    // with this version.
    const QDir updateDir(UpdaterStore::instance().dataFolder().filePath(UpdateSettings::folderName()));
    // Hidden and system files are removed too; a failed removal is ignored.
    for (const QString &stale : updateDir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(updateDir.filePath(stale));
    m_files = files.files();
    m_fileCount = m_files.size();
    // Files are counted from 1, so file k is m_files.at(k - 1). With 3 files, an index of 4 means
    // all are done.
    m_currentIndex = 1;
    downloadNext();
}

QString DownloadWindow::updatePath(const QString &name) const
{
    return UpdaterStore::instance().dataFolder().filePath(UpdateSettings::folderName() + QLatin1Char('/') + name);
}

QString DownloadWindow::shownName(const QString &name) const
{
    // A file name is the service's text and may have no blank to wrap at:
    // shortened in the middle, it stays within one line of the status.
    return m_ui->lbStatus->fontMetrics().elidedText(name, Qt::ElideMiddle, 180);
}

void DownloadWindow::downloadNext()
{
    if (m_currentIndex > m_fileCount) {
        allDownloaded();
        return;
    }
    const UpdateFile &file = m_files.at(m_currentIndex - 1);
    m_ui->lbStatus->setText(QStringLiteral("Загрузка ") + shownName(file.name) + QStringLiteral(" (") +
                            QString::number(m_currentIndex) + QLatin1Char('/') + QString::number(m_fileCount) +
                            QLatin1Char(')'));
    m_ui->lbStatus->setToolTip(file.name);
    // Truncated on open, so a retry starts the file over. The real name appears only after
    // replyFinished() renames it.
    m_partial.setFileName(updatePath(file.name + UpdateFiles::partialSuffix()));
    if (!m_partial.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        downloadFailed(file.name, QStringLiteral("нельзя записать файл в папку обновления"));
        return;
    }
    // A file listed without a SHA-256 is not hashed, and failure() then skips the checksum.
    m_hash.reset(file.sha256.isEmpty() ? nullptr : new QCryptographicHash(QCryptographicHash::Sha256));
    m_received = 0;

    QNetworkRequest request(file.url);
    request.setSslConfiguration(TlsTrust::configuration());
    request.setTransferTimeout(TransferTimeout);
    m_reply = m_network.get(request);
    // Caps how much of the reply is held in memory (1 << 20 = 1,048,576 bytes) before
    // writeArrived() moves it to disk.
    m_reply->setReadBufferSize(ReadBuffer);
    // The name travels on the reply so replyFinished() can report it even after m_reply has moved
    // on.
    m_reply->setProperty("name", file.name);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &DownloadWindow::updateProgressbar);
    connect(m_reply, &QNetworkReply::readyRead, this, &DownloadWindow::writeArrived);
}

void DownloadWindow::writeArrived()
{
    if (!m_reply)
        return;
    const QByteArray arrived = m_reply->readAll();
    if (arrived.isEmpty())
        return;
    // Counts network bytes even if the write fails; failure() compares this count with
    // Content-Length.
    m_received += arrived.size();
    if (m_hash)
        m_hash->addData(arrived);
    // A short write closes the file and aborts the reply. failure() then sees the closed file and
    // reports a disk error.
    if (m_partial.isOpen() && m_partial.write(arrived) != arrived.size()) {
        qWarning().noquote() << "Can't write " + m_partial.fileName() + ": " + m_partial.errorString();
        m_partial.close();
        m_reply->abort();
    }
}

// Returns an empty string for a good download, otherwise the first reason found. Disk errors come
// first, then a non-200 status, then a network error. For example, a 404 reply reports the status
// code even though reply->error() is also set.
QString DownloadWindow::failure(QNetworkReply *reply) const
{
    if (!m_partial.isOpen() || m_partial.error() != QFileDevice::NoError)
        return QStringLiteral("не удалось записать файл на диск");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        return QStringLiteral("сервер ответил ") + QString::number(status.toInt());
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    // A reply with no status and no error means no HTTP response was seen.
    if (!status.isValid())
        return QStringLiteral("сервер не ответил");
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Content-Length is only checked when the server sent it. For example, a header of 5000 with
    // 4096 bytes received fails.
    if (length.isValid() && length.toLongLong() != m_received)
        return QStringLiteral("файл пришёл не целиком");
    // The digest from result() is compared with the list's sha256 value as it stands.
    if (m_hash && m_hash->result() != m_files.at(m_currentIndex - 1).sha256)
        return QStringLiteral("контрольная сумма не совпала");
    return QString();
}

void DownloadWindow::replyFinished(QNetworkReply *reply)
{
    // Every finished reply is freed, including one aborted by a cancel, which arrives with m_reply
    // already null.
    reply->deleteLater();
    if (reply != m_reply)
        return; // one given up on
    // Collects bytes that arrived after the last readyRead so the count and hash are complete
    // before the checks.
    writeArrived();
    const QString name = reply->property("name").toString();
    QString reason = failure(reply);
    // Closing keeps the file name set on m_partial, and the rename below uses it.
    m_partial.close();
    m_reply = nullptr;
    if (reason.isEmpty()) {
        // QFile::rename does not overwrite, so an existing file of the final name is removed
        // first.
        QFile::remove(updatePath(name));
        if (!QFile::rename(m_partial.fileName(), updatePath(name)))
            reason = QStringLiteral("не удалось записать файл на диск");
    }
    if (!reason.isEmpty()) {
        downloadFailed(name, reason);
        return;
    }
    ++m_doneCount;
    ++m_currentIndex;
    // With totalBytes -1, the bar shows only the completed files' share, including the file just
    // finished.
    updateProgressbar(0, -1);
    downloadNext();
}

void DownloadWindow::downloadFailed(const QString &name, const QString &reason)
{
    // Nothing incomplete keeps a name the install manager would copy.
    m_partial.close();
    QFile::remove(m_partial.fileName());
    qWarning().noquote() << "Download failed: " + name + ": " + reason;
    m_ui->lbStatus->setText(QStringLiteral("Ошибка загрузки ") + shownName(name));
    m_ui->lbStatus->setToolTip(name);
    // Retry calls downloadNext() with m_currentIndex unchanged, so the same file is fetched again
    // from the start.
    if (MessageBox::ask(QMessageBox::Warning, QStringLiteral("Ошибка загрузки"),
                        QStringLiteral("Не удалось загрузить ") + name + QStringLiteral(": ") + reason +
                            QStringLiteral(".\nПовторить загрузку?"),
                        QMessageBox::Retry | QMessageBox::Cancel, this) == QMessageBox::Retry)
        downloadNext();
    else
        pbCancel_clicked();
}

void DownloadWindow::updateProgressbar(qint64 receivedBytes, qint64 totalBytes)
{
    if (m_fileCount <= 0)
        return;
    // Each file is an equal share, whatever its size. Example: with 4 files, 1 done and 50 of 200
    // bytes of the next, the share is 1*100/4 = 25. Adding 50/200/4*100 = 6.25, truncated to 6,
    // shows 31 %.
    int percent = m_doneCount * 100 / m_fileCount;
    // A file of unknown size fills its share when it is complete.
    if (totalBytes > 0)
        percent += int(float(receivedBytes) / float(totalBytes) / float(m_fileCount) * 100.0f);
    percent = qBound(0, percent, 100);
    m_ui->lbPercent->setText(QString::number(percent) + QStringLiteral(" %"));
    m_ui->progressBar->setValue(percent);
}

void DownloadWindow::allDownloaded()
{
    QSettings &settings = UpdaterStore::instance().settings();
    // The question comes only when the monitor is reported running. Anything but Yes sets
    // updateAtStartup and closes without installing.
    if (isProcessRunning(ProgramFiles::monitorFileName()) &&
        MessageBox::ask(QMessageBox::Question, QStringLiteral("Перезапустить программу?"),
                        QStringLiteral("Для завершения установки необходимо перезапустить программу. "
                                       "Перезапустить программу сейчас?"),
                        QMessageBox::Yes | QMessageBox::No, this) != QMessageBox::Yes) {
        settings.setValue(UpdateSettings::updateAtStartupKey(), true);
        SettingsFile::sync(settings);
        done(0);
        return;
    }
    // Set before installing; the tests expect a successful install to clear this flag again.
    settings.setValue(UpdateSettings::forceUpdateKey(), true);
    SettingsFile::sync(settings);
    m_ui->lbStatus->setText(QStringLiteral("Ожидание завершения процесса Velmora Team Monitor..."));
    // Held in m_installer so it lives until its finished signal closes the dialog.
    m_installer = std::make_unique<InstallManager>();
    connect(m_installer.get(), &InstallManager::finished, this, [this] { done(0); });
    m_installer->start();
}

void DownloadWindow::pbCancel_clicked()
{
    // m_reply is cleared before abort(), so replyFinished() ignores the aborted reply's finished
    // signal.
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->abort();
    }
    // A cancel during a transfer deletes the partly written file instead of leaving it in the
    // update folder.
    if (m_partial.isOpen()) {
        m_partial.close();
        QFile::remove(m_partial.fileName());
    }
    done(0);
}
