/*
 * Drives the sign-in dialog through its widgets, found by object name, and through the client's
 * error and loginOk signals, which the tests emit directly to play the service's answers. init
 * builds a fresh client and a shown, exposed dialog for every test, and cleanup destroys the
 * dialog before the client. Checks cover the layout and tab order, fields filled from the session,
 * the local checks for empty fields, the message for each error code, acceptance on sign-in,
 * rejection by the close button or Esc, and dragging by the top strip only.
 */
#include "client/Velmora.h"
#include "dialogs/LoginForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The sign-in dialog against a client whose service address answers nothing
// (port 9 on this machine is closed), so every sign-in fails on the network.
class TestLoginForm : public QObject
{
    Q_OBJECT

private slots:
    // Set once, before init builds any client.
    void initTestCase() { qputenv("VELMORA_SERVICE_URL", "https://127.0.0.1:9"); }

    void init()
    {
        m_velmora = std::make_unique<Velmora>();
        m_velmora->setSkipSaveOnExit(true);
        m_form = std::make_unique<LoginForm>(m_velmora.get());
        m_form->show();
        // Later focus and activation checks need the dialog actually exposed, not merely shown.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

    void cleanup()
    {
        m_form.reset();
        m_velmora.reset();
    }

    void layoutAndNames()
    {
        QCOMPARE(m_form->objectName(), QStringLiteral("LoginForm"));
        QCOMPARE(m_form->size(), QSize(369, 186));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Авторизация"));
        QCOMPARE(m_form->windowType(), Qt::Tool);
        QVERIFY(m_form->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(m_form->windowFlags() & Qt::WindowStaysOnTopHint);
        // No pbEnter exists; the enter button is found under the name pbVelmora instead.
        QVERIFY(!m_form->findChild<QPushButton *>(QStringLiteral("pbEnter")));
        QCOMPARE(enter()->text(), QStringLiteral("Вход"));
        QVERIFY(enter()->isDefault());
        QCOMPARE(password()->echoMode(), QLineEdit::Password);
        // The e-mail field holds focus as soon as the dialog is exposed.
        QCOMPARE(QApplication::focusWidget(), email());
        // Tab order: e-mail, password, enter, close.
        QCOMPARE(nextTabStop(email()), password());
        QCOMPARE(nextTabStop(password()), enter());
    }

    void fieldsComeFromTheSession()
    {
        m_velmora->session()->setLogin(QStringLiteral("anna@velmora.local"));
        m_velmora->session()->setPassword(QStringLiteral("secret"));
        // A second dialog is built after the session is filled, so its fields must show the
        // session's values from construction on.
        LoginForm form(m_velmora.get());
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lbEmail"))->text(), QStringLiteral("anna@velmora.local"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("lbPassword"))->text(), QStringLiteral("secret"));
    }

    void localChecks_data()
    {
        QTest::addColumn<QString>("emailText");
        QTest::addColumn<QString>("passwordText");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        // An empty e-mail is reported first even when the password is also empty, and focus goes
        // to the field the message names.
        QTest::newRow("both empty") << QString() << QString() << "Введите e-mail"
                                    << "lbEmail";
        QTest::newRow("password empty") << "a@b.c" << QString() << "Введите пароль"
                                        << "lbPassword";
        QTest::newRow("e-mail empty") << QString() << "x"
                                      << "Введите e-mail"
                                      << "lbEmail";
    }

    void localChecks()
    {
        QFETCH(QString, emailText);
        QFETCH(QString, passwordText);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        email()->setText(emailText);
        password()->setText(passwordText);
        QSignalSpy errors(m_velmora.get(), &Velmora::error);
        QTest::mouseClick(enter(), Qt::LeftButton);
        QCOMPARE(info()->text(), message);
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QVERIFY(enter()->isEnabled());
        // No error signal arrives within 300 ms.
        QVERIFY(!errors.wait(300)); // nothing was sent
    }

    // The service cannot be reached: the button comes back with a message.
    void networkFailureEnablesTheButtonAgain()
    {
        // The values are awkward to encode: a leading space, Cyrillic letters, the characters &,
        // =, + and %, and an embedded NUL appended after nine explicit bytes. The ordinary
        // connection error is still expected.
        email()->setText(QStringLiteral(" почта с пробелом@velmora.local"));
        password()->setText(QString::fromUtf8("a&b=c+d%e", 9) + QChar(0) + QStringLiteral("f"));
        QSignalSpy errors(m_velmora.get(), &Velmora::error);
        // Return in the password field starts sign-in through the default button, which stays
        // disabled while the request runs.
        QTest::keyClick(password(), Qt::Key_Return);
        QVERIFY(!enter()->isEnabled());
        QVERIFY(errors.wait(20000));
        QCOMPARE(info()->text(), QStringLiteral("Не удалось соединиться с сервером."));
        QVERIFY(enter()->isEnabled());
        QVERIFY(!m_velmora->session()->logged());
        QVERIFY(m_form->isVisible());
    }

    void errorMessages_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // Code 0 shows the wrong-credentials text. Codes 1 to 3 and 8 show the connection text,
        // and 5 shows the database text. Codes 4, 6 and -1 leave the label empty.
        QTest::newRow("0") << 0 << "Неверный логин или пароль";
        for (int code : {1, 2, 3})
            QTest::addRow("%d", code) << code << "Не удалось соединиться с сервером.";
        QTest::newRow("4") << 4 << "";
        QTest::newRow("5") << 5 << "Ошибка соединения с базой данных.";
        QTest::newRow("6") << 6 << "";
        QTest::newRow("-1") << -1 << "";
        // For code 8 a second line names the configured service's host and port.
        QTest::newRow("8, the certificate not trusted")
            << 8 << "Не удалось соединиться с сервером.\nСертификат сервера 127.0.0.1:9 не является доверенным.";
    }

    void errorMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        email()->setText(QStringLiteral("a@b.c"));
        password()->setText(QStringLiteral("x"));
        QTest::mouseClick(enter(), Qt::LeftButton);
        QVERIFY(!enter()->isEnabled());
        // Emitted by hand while the button is still disabled, so the message for this code is read
        // before the real request can fail.
        emit m_velmora->error(code);
        QCOMPARE(info()->text(), message);
        QVERIFY(enter()->isEnabled());
    }

    void signedInAccepts()
    {
        QSignalSpy accepted(m_form.get(), &QDialog::accepted);
        // loginOk must accept the dialog exactly once and hide it.
        emit m_velmora->loginOk();
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!m_form->isVisible());
    }

    void closeAndEscReject_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("Esc while signing in") << true;
    }

    void closeAndEscReject()
    {
        QFETCH(bool, escape);
        QSignalSpy rejected(m_form.get(), &QDialog::rejected);
        if (escape) {
            email()->setText(QStringLiteral("a@b.c"));
            password()->setText(QStringLiteral("x"));
            QTest::mouseClick(enter(), Qt::LeftButton);
            // The Esc row starts a sign-in first, so Esc must reject even while a request is
            // pending. The window is activated so that the key reaches it.
            m_form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
            QTest::keyClick(m_form.get(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("pbClose")), Qt::LeftButton);
        }
        QCOMPARE(rejected.count(), 1);
        QVERIFY(!m_form->isVisible());
    }

    void onlyTheTitleStripDrags()
    {
        const QPoint start = m_form->pos();
        auto *pane = m_form->findChild<QWidget *>(QStringLiteral("wLoginPane"));
        drag(pane, QPoint(5, 100), QPoint(45, 120));
        QCOMPARE(m_form->pos(), start);
        auto *top = m_form->findChild<QWidget *>(QStringLiteral("wTop"));
        drag(top, QPoint(20, 10), QPoint(60, 30));
        // The same drag moved nothing on the pane, but on wTop it moves the window by the mouse's
        // travel, 40 right and 20 down.
        QCOMPARE(m_form->pos(), start + QPoint(40, 20));
    }

private:
    static QWidget *nextTabStop(QWidget *widget)
    {
        // Follows the focus chain, skipping widgets without TabFocus, as a Tab press would.
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
        return widget;
    }

    static void drag(QWidget *widget, const QPoint &from, const QPoint &to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, widget->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        // The move's global point is the press's global point plus the travel, which keeps it
        // consistent with the local point to. It names no button but holds LeftButton.
        QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(from) + (to - from), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    QLineEdit *email() const { return m_form->findChild<QLineEdit *>(QStringLiteral("lbEmail")); }
    QLineEdit *password() const { return m_form->findChild<QLineEdit *>(QStringLiteral("lbPassword")); }
    QPushButton *enter() const { return m_form->findChild<QPushButton *>(QStringLiteral("pbVelmora")); }
    QLabel *info() const { return m_form->findChild<QLabel *>(QStringLiteral("lbInfo")); }

    std::unique_ptr<Velmora> m_velmora;
    std::unique_ptr<LoginForm> m_form;
};

QTEST_MAIN(TestLoginForm)
#include "TestLoginForm.moc"
