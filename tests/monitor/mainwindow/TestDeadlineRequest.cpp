#include "client/Notifier.h"
#include "client/Velmora.h"
#include "dialogs/CalendarForm.h"
#include "mainwindow/MainForm.h"
#include "notifications/NotificationManager.h"
#include "support/NoticeRecorder.h"
#include "support/StandInService.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <functional>

// The deadline request from the strip's button to the stand-in service:
// the dialog is answered the moment it opens, as a user would answer it.
class TestDeadlineRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
        m_service = std::make_unique<StandInService>();
        // If the service did not start, its captured output becomes the failure message.
        QVERIFY2(m_service->isRunning(), m_service->output().constData());
        m_service->exportAddress();
        // The notification manager is installed for the whole case and removed again in
        // cleanupTestCase.
        Notifier::install(NotificationManager::instance());
    }

    void cleanupTestCase() { Notifier::install(nullptr); }

    void init()
    {
        m_notices.clear();
        m_velmora = std::make_unique<Velmora>();
        m_velmora->setSkipSaveOnExit(true);
        Velmora::Session *session = m_velmora->session();
        session->load(QStringLiteral("demo@velmora.local"), QStringLiteral("demo"));
        session->setTeamID(QStringLiteral("17"));
        session->setTaskID(QStringLiteral("101"));
        m_form = std::make_unique<MainForm>(m_velmora.get());
        // This second clear drops the notices raised while the form was being built, so each test
        // sees only the notices that its own actions cause.
        m_notices.clear();
    }

    void cleanup()
    {
        // The form holds a raw pointer to the client, so it is destroyed first.
        m_form.reset();
        m_velmora.reset();
        m_notices.clear();
    }

    void requestArrivesAsTyped_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("sentTime");
        // The reason mixes line breaks, quotes and the characters & = + % ; #, which have a
        // meaning in form and query encoding. The row only passes if the service stores the text
        // exactly as it was typed.
        QTest::newRow("a reason with line breaks, quotes and & = + %")
            << "Первая строка\nвторая: \"в кавычках\" & a=b + 5% ; #конец\n"
            << QDate(2026, 12, 31) << QTime(18, 30) << "18:30";
        // Invalid date and time mean the dialog's pickers are left alone: the date expected is
        // today's and the time expected is empty.
        QTest::newRow("date and time untouched: today, and no time")
            << "Жду ответа клиента" << QDate() << QTime() << "";
    }

    void requestArrivesAsTyped()
    {
        QFETCH(QString, reason);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QString, sentTime);
        // The service is shared by every test, so this test counts the rows already there and
        // expects exactly one more.
        const int before = m_service->read(QStringLiteral("/control/deadline_requests")).size();
        answerCalendar([&](CalendarForm *calendar) {
            // findChild returns the first match, so this relies on the dialog having a single
            // calendar, time edit and text edit.
            if (date.isValid())
                calendar->findChild<QCalendarWidget *>()->setSelectedDate(date);
            if (time.isValid())
                calendar->findChild<QTimeEdit *>()->setTime(time);
            calendar->findChild<QPlainTextEdit *>()->setPlainText(reason);
            return QStringLiteral("Ок");
        });
        // The request goes out asynchronously. The service is polled for up to 20 seconds until
        // the new row appears.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->read(QStringLiteral("/control/deadline_requests")).size(), before + 1,
                                  20000);
        const QJsonObject row = m_service->read(QStringLiteral("/control/deadline_requests")).last().toObject();
        QCOMPARE(row[QStringLiteral("email")].toString(), QStringLiteral("demo@velmora.local"));
        QCOMPARE(row[QStringLiteral("task_id")].toString(), QStringLiteral("101"));
        // For the first row this is "2026-12-31"; for the second it is today's ISO date.
        QCOMPARE(row[QStringLiteral("dl_date")].toString(),
                 (date.isValid() ? date : QDate::currentDate()).toString(Qt::ISODate));
        QCOMPARE(row[QStringLiteral("dl_time")].toString(), sentTime);
        QCOMPARE(row[QStringLiteral("message")].toString(), reason);
        // The success notice comes after the reply, so it gets its own wait.
        QTRY_COMPARE_WITH_TIMEOUT(lastNotice(), QStringLiteral("Запрос на продление задачи успешно отправлен"), 20000);
    }

    void refusalShowsTheServicesMessage()
    {
        // A task the account does not own: the service refuses it.
        m_velmora->session()->setTeamID(QStringLiteral("18"));
        m_velmora->session()->setTaskID(QStringLiteral("999"));
        answerCalendar([](CalendarForm *calendar) {
            calendar->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("причина"));
            return QStringLiteral("Ок");
        });
        // The refusal notice is the client's prefix joined to the service's own message, with no
        // space between them.
        QTRY_COMPARE_WITH_TIMEOUT(lastNotice(), QStringLiteral("Ошибка переноса задачи:Задача не найдена"), 20000);
    }

    void cancelSendsNothing()
    {
        const int before = m_service->read(QStringLiteral("/control/deadline_requests")).size();
        answerCalendar([](CalendarForm *calendar) {
            calendar->findChild<QPlainTextEdit *>()->setPlainText(QStringLiteral("передумал"));
            return QStringLiteral("Отмена");
        });
        // Any request would have left before this one, which comes back.
        QSignalSpy finished(m_velmora->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
        m_velmora->requestVersion();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
        QCOMPARE(m_service->read(QStringLiteral("/control/deadline_requests")).size(), before);
        // A cancelled dialog must raise no notice at all, not even an error.
        QVERIFY(m_notices.notices().isEmpty());
    }

private:
    /// Presses the strip's deadline button; once the dialog runs, \a answer
    /// fills it in and names the button to press.
    void answerCalendar(const std::function<QString(CalendarForm *)> &answer)
    {
        // A button that is not there fails the test; the dialog is closed
        // all the same, so that nothing waits on it.
        bool answered = false;
        // A zero-delay timer fires only when control reaches an event loop. Here that is the modal
        // dialog's loop, entered inside the click at the end of this method. The by-reference
        // capture of answered and answer stays valid because that click does not return until the
        // dialog has closed.
        QTimer::singleShot(0, this, [&] {
            auto *calendar = qobject_cast<CalendarForm *>(QApplication::activeModalWidget());
            // With no CalendarForm active, answered stays false and the check after the click
            // fails.
            if (!calendar)
                return;
            const QString button = answer(calendar);
            for (QPushButton *candidate : calendar->findChildren<QPushButton *>()) {
                // The guard presses only the first button whose text matches, even if several
                // match.
                if (!answered && candidate->text() == button) {
                    answered = true;
                    QTest::mouseClick(candidate, Qt::LeftButton);
                }
            }
            // If no button closed the dialog, reject does, so the click below returns and the test
            // can report the failure instead of hanging.
            if (calendar->isVisible())
                calendar->reject();
        });
        QTest::mouseClick(m_form->findChild<QPushButton *>(QStringLiteral("pbTimeExtend")), Qt::LeftButton);
        QVERIFY(answered);
        // No modal dialog may be left open once the answer is given.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Returns an empty string when there is no notice yet, so the polling comparisons keep
    // retrying instead of failing on an empty list.
    QString lastNotice() const { return m_notices.notices().isEmpty() ? QString() : m_notices.notices().last().text; }

    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<Velmora> m_velmora;
    std::unique_ptr<MainForm> m_form;
    NoticeRecorder m_notices;
};

QTEST_MAIN(TestDeadlineRequest)
#include "TestDeadlineRequest.moc"
