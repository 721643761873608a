#include "notifications/NotificationForm.h"

#include "client/UpdateInfo.h"
#include "client/Velmora.h"
#include "common/ProgramFiles.h"
#include "dialogs/AutoScrollLineEdit.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"
#include "notifications/NotificationManager.h"
#include "ui_NotificationForm.h"

#include <QDebug>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QtMath>

namespace {

// Types that stay on screen until the user clicks them: one bit per type.
constexpr int PersistentTypes = 0x76A;

bool isTaskType(int type)
{
    return type == TaskAdded || type == CommentAdded || type == TaskBlocked || type == TaskUnblocked ||
           type == BlockingTaskAdded;
}

QPixmap backgroundPicture()
{
    // Every popup paints the same picture; it is decoded once.
    const QString path = QStringLiteral(":/images/bg_notifications_withLogo.png");
    QPixmap picture;
    if (!QPixmapCache::find(path, &picture)) {
        picture.load(path);
        QPixmapCache::insert(path, picture);
    }
    return picture;
}

} // namespace

NotificationForm::NotificationForm(const QString &text, int type, const QString &taskId, QWidget *mainForm,
                                   QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::NotificationForm>())
    , m_type(type)
    , m_mainForm(mainForm)
    , m_taskId(taskId)
    , m_text(text)
{
    m_ui->setupUi(this);
    // The application style sheet styles every button of this name.
    m_ui->pbUpdate->setObjectName(QStringLiteral("pbVelmora"));
    m_ui->pbLate->setObjectName(QStringLiteral("pbVelmora"));
    // Not modal: a modal popup would block the main window (its notice
    // button included) and every older popup until the newest is clicked.

    m_leMessage = new AutoScrollLineEdit(this);
    m_leMessage->setObjectName(QStringLiteral("leMessage"));
    m_leMessage->setAccessibleName(QStringLiteral("Текст уведомления"));
    m_leMessage->setText(messageText(text, type));
    m_leMessage->setAlignment(Qt::AlignCenter);
    // The header band of the background picture reaches 3 pixels into the
    // box: no line of text may stand or scroll under it.
    constexpr int clearance = 3;
    m_leMessage->setClearance(clearance);
    // The box grows, and the popup with it, until the whole text stands in
    // it (up to three pictures high; a text longer still scrolls); the
    // update notice's buttons stay below it.
    const QRect box(10, 20, 161, type == UpdateAvailable ? 40 : 70);
    m_leMessage->document()->setTextWidth(box.width());
    const int needed = qCeil(m_leMessage->document()->size().height()) + clearance - box.height();
    m_extra = qBound(0, needed, 2 * pictureSize().height());
    m_leMessage->setGeometry(box.adjusted(0, 0, 0, m_extra));
    setFixedSize(pictureSize() + QSize(0, m_extra));
    for (QPushButton *button : {m_ui->pbUpdate, m_ui->pbLate})
        button->move(button->pos() + QPoint(0, m_extra));

    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::WindowFlags(int(windowFlags()) & 0x3) | Qt::Tool | Qt::FramelessWindowHint |
                   Qt::WindowStaysOnTopHint);

    m_autoCloseTimer.setObjectName(QStringLiteral("autoCloseTimer"));
    m_autoCloseTimer.setParent(this);
    m_autoCloseTimer.setInterval(5000);
    connect(&m_autoCloseTimer, &QTimer::timeout, this, &NotificationForm::onPbLateClicked);

    if (type == UpdateAvailable) {
        connect(m_ui->pbLate, &QPushButton::clicked, this, &NotificationForm::onPbLateClicked);
        connect(m_ui->pbUpdate, &QPushButton::clicked, this, &NotificationForm::onPbUpdateClicked);
    } else {
        m_ui->pbUpdate->hide();
        m_ui->pbLate->hide();
        installEventFilter(this);
    }
}

NotificationForm::~NotificationForm() = default;

bool NotificationForm::closesByItself(int type)
{
    return type < 0 || type > 10 || !(PersistentTypes & (1 << type));
}

int NotificationForm::stackBottom(const QWidget *mainForm, const QRect &area)
{
    return area.bottom() - (mainForm && mainForm->isVisible() ? mainForm->height() : 0);
}

void NotificationForm::place(int index, int below)
{
    m_index = index;
    m_below = below;
    if (m_anchor) {
        move(m_anchor->frameGeometry().center() - QPoint(width() / 2, height() / 2));
        return;
    }
    const QRect area = screen()->availableGeometry();
    move(area.right() - width(), stackBottom(m_mainForm, area) - below - height());
}

void NotificationForm::closeAnimated()
{
    if (m_closing)
        return;
    m_closing = true;
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1.0);
    setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(300);
    fade->setStartValue(effect->opacity());
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::OutQuad);
    connect(fade, &QPropertyAnimation::finished, this, &NotificationForm::notificationClosed);
    fade->start();
}

bool NotificationForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (isTaskType(m_type) && press->button() == Qt::LeftButton && !m_taskId.isEmpty())
            Velmora::openTaskPage(m_taskId);
        closeAnimated();
    }
    return QDialog::eventFilter(watched, event);
}

void NotificationForm::onPbLateClicked()
{
    closeAnimated();
}

void NotificationForm::onPbUpdateClicked()
{
    const QVariantList entries = UpdateInfo::instance()->updateInfo();
    if (entries.isEmpty()) {
        qDebug() << "Error! There is no update info" << entries;
        return;
    }
    const QString downloadPage = Velmora::serviceUrl() + QStringLiteral("/monitor/");
    if (entries.size() == 1) {
        Velmora::openUrl(downloadPage);
    } else if (!ProgramFiles::updatesInPlace()) {
        // Installed by the system (a Debian package): the updater could not
        // replace a single file there.
        qDebug().noquote() << "The program folder" << ProgramFiles::folder()
                           << "cannot be written: the download page is opened instead of the updater";
        Velmora::openUrl(downloadPage);
        // The address too: without a browser nothing opens.
        NotificationManager::instance()->addNotification(NoticeText::downloadPage(downloadPage), Message, QString());
    } else {
        Velmora::runWinAppAsAdmin(ProgramFiles::updaterFileName(), QString());
    }
    closeAnimated();
}

void NotificationForm::paintEvent(QPaintEvent *)
{
    place(m_index, m_below);
    QPainter painter(this);
    const QPixmap picture = backgroundPicture();
    const QSize size = pictureSize();
    if (m_extra == 0) {
        painter.drawPixmap(QRect(QPoint(), size), picture, picture.rect());
        return;
    }
    // Taller than the picture: its header and its foot as they are, the
    // plain middle between them stretched.
    const qreal scale = picture.height() / qreal(size.height());
    const int top = 30;
    const int foot = 30;
    const auto source = [&](int y, int h) { return QRectF(0, y * scale, picture.width(), h * scale); };
    painter.drawPixmap(QRectF(0, 0, size.width(), top), picture, source(0, top));
    painter.drawPixmap(QRectF(0, top, size.width(), height() - top - foot), picture,
                       source(top, size.height() - top - foot));
    painter.drawPixmap(QRectF(0, height() - foot, size.width(), foot), picture, source(size.height() - foot, foot));
}

void NotificationForm::showEvent(QShowEvent *event)
{
    if (closesByItself(m_type))
        m_autoCloseTimer.start();
    QDialog::showEvent(event);
}

void NotificationForm::hideEvent(QHideEvent *event)
{
    if (closesByItself(m_type))
        m_autoCloseTimer.stop();
    QDialog::hideEvent(event);
}
