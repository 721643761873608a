/*
 * The sign-in dialog that start-up runs modally before the main window exists. Its fields start
 * with the saved session's login and password. `on_pbEnter_clicked` checks that neither field is
 * empty, disables the button and calls `Velmora::login`. The outcome arrives by signal: `loginOk`
 * accepts the dialog, while `error` writes a message and enables the button again. The two panes
 * are painted with pictures through the event filter, and the top strip is the handle for dragging
 * the window.
 */
#include "dialogs/LoginForm.h"

#include "client/Velmora.h"
#include "dialogs/AbstractVelmoraForm.h"
#include "model/NoticeText.h"
#include "ui_LoginForm.h"

#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>

LoginForm::LoginForm(Velmora *velmora, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::LoginForm>())
    , m_velmora(velmora)
{
    m_ui->setupUi(this);
    // The application style sheet styles the service's accent button by this
    // name; the slot was bound by the old one.
    m_ui->pbEnter->setObjectName(QStringLiteral("pbVelmora"));
    // Areas that the panes' pictures do not cover stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::WindowFlags(int(windowFlags()) & 0x3) | Qt::WindowFlags(0x40809));
    // The filter both paints these two widgets and, for the top strip, moves the window.
    m_ui->wTop->installEventFilter(this);
    m_ui->wLoginPane->installEventFilter(this);
    // Decoded once here and drawn on every paint of its pane.
    m_topPicture.load(QStringLiteral(":/images/wlogin-top.png"));
    m_panePicture.load(QStringLiteral(":/images/login.png"));

    // Parented to the dialog and active anywhere in its window; Esc goes the same way as the close
    // button, which rejects.
    auto *escape = new QShortcut(QKeySequence(QStringLiteral("Esc")), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &LoginForm::on_pbClose_clicked);

    const QRect area = screen()->availableGeometry();
    // Centres the dialog on its screen's available area. For example, with an area of 1920 by 1040
    // at the origin and a 400 by 300 dialog, the centre is (959, 519) and the dialog moves to
    // (759, 369).
    move(area.center() - QPoint(width() / 2, height() / 2));
    activateWindow();

    m_ui->lbEmail->setText(m_velmora->session()->login());
    m_ui->lbPassword->setText(m_velmora->session()->password());
    connect(m_velmora, &Velmora::error, this, &LoginForm::errorOccured);
    // Accepting makes `exec` return `Accepted`, which is what start-up waits for.
    connect(m_velmora, &Velmora::loginOk, this, &QDialog::accept);
    m_ui->lbEmail->setFocus();
}

LoginForm::~LoginForm() = default;

bool LoginForm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the pane's own painting, so only the stretched picture is drawn.
    if (event->type() == QEvent::Paint && (watched == m_ui->wTop || watched == m_ui->wLoginPane)) {
        auto *pane = static_cast<QWidget *>(watched);
        const QImage &picture = watched == m_ui->wTop ? m_topPicture : m_panePicture;
        QPainter painter(pane);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(pane->rect(), picture, picture.rect());
        painter.restore();
        event->accept();
        return true;
    }
    // Events of the login pane go on to the base filter without dragging.
    if (watched == m_ui->wTop)
        dragWindow(this, event, m_dragPosition); // the title strip is the drag handle
    return QDialog::eventFilter(watched, event);
}

void LoginForm::errorOccured(int error)
{
    // Codes not listed leave the message as it was left when Enter was pressed, which is empty.
    switch (error) {
    case Velmora::InvalidLogin:
        m_ui->lbInfo->setText(QStringLiteral("Неверный логин или пароль"));
        break;
    case Velmora::HostNotFound:
    case Velmora::SiteUnavailable:
    case Velmora::NetworkFailed:
        m_ui->lbInfo->setText(QStringLiteral("Не удалось соединиться с сервером."));
        break;
    case Velmora::Untrusted:
        m_ui->lbInfo->setText(QStringLiteral("Не удалось соединиться с сервером.\n") +
                              NoticeText::untrusted(Velmora::serviceHost()).trimmed());
        break;
    case Velmora::DatabaseUnavailable:
        m_ui->lbInfo->setText(QStringLiteral("Ошибка соединения с базой данных."));
        break;
    default:
        break;
    }
    // A message of more lines makes the dialog taller, never cut.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
    // Re-enabled for every code, including those that show no message.
    m_ui->pbEnter->setEnabled(true);
}

void LoginForm::on_pbClose_clicked()
{
    reject();
}

void LoginForm::on_pbEnter_clicked()
{
    // Clears the previous outcome so that an old error does not stay beside a new attempt.
    m_ui->lbInfo->clear();
    if (m_ui->lbEmail->text().isEmpty()) {
        m_ui->lbInfo->setText(QStringLiteral("Введите e-mail"));
        m_ui->lbEmail->setFocus();
        return;
    }
    if (m_ui->lbPassword->text().isEmpty()) {
        m_ui->lbInfo->setText(QStringLiteral("Введите пароль"));
        m_ui->lbPassword->setFocus();
        return;
    }
    // Stays disabled until `error` re-enables it or `loginOk` closes the dialog, so a second press
    // cannot send another sign-in in between.
    m_ui->pbEnter->setEnabled(false);
    m_velmora->login(m_ui->lbEmail->text(), m_ui->lbPassword->text());
}
