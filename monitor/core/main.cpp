// The monitor's entry: start-up in a fixed order, the event loop, and an
// orderly shutdown in which the objects are destroyed in reverse order of
// creation (main window, server client, application), so that the session
// is saved last.

#include "capture/UserActivityWatcher.h"
#include "client/PasswordStore.h"
#include "client/RequestSchedule.h"
#include "client/UpdateHandOff.h"
#include "client/UpdateInfo.h"
#include "client/Velmora.h"
#include "common/AppIdentity.h"
#include "common/BuildInfo.h"
#include "common/BundledFonts.h"
#include "common/DataFolder.h"
#include "common/Log.h"
#include "common/ProgramFiles.h"
#include "common/ServiceAddress.h"
#include "common/SingleInstance.h"
#include "common/StyleSheet.h"
#include "common/SystemProxy.h"
#include "core/Application.h"
#include "core/CommandLine.h"
#include "core/RunningCopy.h"
#include "dialogs/LoginForm.h"
#include "mainwindow/MainForm.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"
#include "notifications/NotificationManager.h"
#include "platform/DesktopSession.h"
#include "platform/LastInput.h"
#include "platform/Platform.h"
#include "platform/ProgramLauncher.h"
#include "platform/ScreenGrabber.h"
#include "platform/SessionEndWatcher.h"

#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

constexpr qint64 LogSizeLimit = 104857600; // 100 MiB

// Asks whether to go on without activity recording; true for "Да".
bool continueWithoutActivity()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Ошибка"),
                    QStringLiteral("Не удалось начать обработку вашей активности.\n"
                                   "Для устранения проблемы переустановите приложение или обратитесь к вашему "
                                   "системному администратору.\n"
                                   "Желаете продолжить работу с программой(информация об активности не будет "
                                   "собранна)?"));
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    // Closed any other way (the session ending, say), the box counts as "Нет".
    const int chosen = box.clickedButton() == yes ? 0 : 1;
    qDebug() << chosen;
    return chosen == 0;
}

// Which kind of desktop session this is and where input and screenshots come from.
void logSources()
{
    ScreenGrabber &screenshots = Platform::screenGrabber();
    const ScreenGrabber::Permission permission = screenshots.permission();
    const QString allowed =
        permission == ScreenGrabber::Permission::NotNeeded
            ? QString()
            : QStringLiteral(" - the desktop's permission for them: ") + ScreenGrabber::name(permission);
    qDebug().noquote() << "Desktop session:" << DesktopSession::current().description() << "- Qt platform"
                       << QGuiApplication::platformName() << "- last input:" << Platform::lastInput().description()
                       << "- screenshots:" << screenshots.description() + allowed;
}

void logStartLine()
{
    qDebug() << QString(QCoreApplication::applicationName() + QLatin1Char(' ') +
                        QCoreApplication::applicationVersion() + QStringLiteral(" started. Build date: ") +
                        BuildInfo::date() + QStringLiteral(", ") + BuildInfo::time());
}

void logServiceAddress()
{
    const ServiceAddress::Setting url = ServiceAddress::url();
    qDebug().noquote() << "The service:" << url.value << "from" << ServiceAddress::origin(url, "VELMORA_SERVICE_URL");
    const ServiceAddress::Setting caFile = ServiceAddress::caFile();
    if (!caFile.value.isEmpty())
        qDebug().noquote() << "Authorities trusted besides the system's:" << caFile.value << "from"
                           << ServiceAddress::origin(caFile, "VELMORA_CA_FILE");
}

/// What the toolkit says while it connects to the display, held back until
/// it is known whether it could.
struct HeldMessage
{
    QtMsgType type;
    QString text;
};
QList<HeldMessage> heldMessages;

QString displayVariable(const char *name)
{
    return qEnvironmentVariableIsSet(name)
               ? QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name))
               : QLatin1String(name) + QStringLiteral(" not set");
}

// Without a display the toolkit gives up with a fatal message and aborts;
// the user gets one line that says what is missing instead.
void holdWhileConnecting(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtFatalMsg) {
        heldMessages.append({type, text});
        return;
    }
    const QString line = AppIdentity::monitorName() +
                         QStringLiteral(" needs a desktop session, and no display could be opened here (%1, %2).\n")
                             .arg(displayVariable("DISPLAY"), displayVariable("WAYLAND_DISPLAY"));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

// The toolkit's messages held while it connected, said now.
void releaseHeldMessages()
{
    qInstallMessageHandler(nullptr);
    const QMessageLogContext none;
    for (const HeldMessage &message : qAsConst(heldMessages))
        qt_message_output(message.type, none, message.text);
    heldMessages.clear();
}

// Shows the windows of this copy for a second start: the strip once there
// is one, else the dialog start-up waits on (signing in, the question).
void showForSecondStart(MainForm *mainForm)
{
    qDebug() << "Asked by a second start to show the windows";
    if (mainForm) {
        mainForm->showWindows();
    } else if (QWidget *dialog = QApplication::activeModalWidget()) {
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    }
}

// Sets a variable the toolkit reads at start-up, unless the user has;
// true when it was set here.
bool setToolkitDefault(const char *name, const QByteArray &value)
{
    return !qEnvironmentVariableIsSet(name) && qputenv(name, value);
}

// The whole run, from start-up to the end of the event loop; everything it
// created is gone when it returns.
int run(int argc, char *argv[])
{
    // The windows are painted without OpenGL. Left to itself, Qt's X11
    // back-end loads the system's OpenGL driver at start-up (with Mesa's
    // software renderer that is LLVM, about 45 MB resident) for nothing.
    setToolkitDefault("QT_XCB_GL_INTEGRATION", "none");
    // Qt's network stack lists every network interface every 10 s to follow
    // an "online" state that this program never asks for: a request is
    // simply sent, and the upload queue keeps whatever did not arrive. Once
    // at start-up (and then every 24 days) is enough.
    setToolkitDefault("QT_BEARER_POLL_TIMEOUT", QByteArray::number(std::numeric_limits<int>::max()));
    // With X shared memory, each repaint first waits for a round trip to the
    // server, to be sure it has read the last one. The strip's clock repaints
    // a few hundred pixels every second, which the socket carries faster.
    // Only this process goes without: programs started from here do not.
    const bool withoutSharedMemoryHere = setToolkitDefault("QT_XCB_NO_MITSHM", "1");
    qInstallMessageHandler(holdWhileConnecting);
    Application app(argc, argv);
    releaseHeldMessages();
    if (withoutSharedMemoryHere)
        qunsetenv("QT_XCB_NO_MITSHM"); // read when the application connected to the display
    AppIdentity::apply(AppIdentity::monitorName(), AppIdentity::monitorVersion());
    // The menu entry the windows belong to (a Wayland desktop matches them by it).
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora-team-monitor"));
    // Notices raised below the windows (the session, the client) reach the
    // popups through the manager.
    Notifier::install(NotificationManager::instance());

    // A logout, shutdown or Ctrl+C ends the program the way its exit action
    // does, once an event loop runs: the session is saved on the way out.
    QPointer<MainForm> mainForm;
    SessionEndWatcher *sessionEnd = Platform::createSessionEndWatcher(&app);
    QObject::connect(sessionEnd, &SessionEndWatcher::endRequested, &app, [&mainForm](int reason) {
        qDebug() << "Asked to end, reason" << reason;
        if (mainForm)
            mainForm->exitProgram();
        else
            QCoreApplication::quit();
    });

    // The log opens before the client reads the session, so that a damaged
    // file found there is logged.
    const QDir dataFolder = DataFolder::ensure();
    Velmora::removeFolder(dataFolder.filePath(QStringLiteral("cached")));
    Log::open(dataFolder.filePath(QStringLiteral("log.log")), LogSizeLimit);
    Log::install(Log::Echo::StandardOutput);
    logStartLine();
    logServiceAddress();

    SystemProxy::use();
    const QString proxy = SystemProxy::describe(QUrl(Velmora::serviceUrl()));
    if (!proxy.isEmpty())
        qDebug().noquote() << "Requests go through the proxy" << proxy;
    auto velmora = std::make_unique<Velmora>();
    // What each download changed reaches the user as notices.
    NotificationManager::instance()->follow(velmora->session());

    UpdateInfo *updateInfo = UpdateInfo::instance();
    updateInfo->init(velmora->dataFolder());
    // In a folder the user cannot write (a system package) the updater
    // would refuse anyway: it is not started.
    if (updateInfo->updateAtStartup() && ProgramFiles::updatesInPlace() &&
        Velmora::runWinAppAsAdmin(ProgramFiles::updaterFileName(), QStringLiteral("--install-only")) >=
            ProgramLauncher::Started)
        return 0;
    updateInfo->installUpdater();

    BundledFonts::install();
    app.setStyleSheet(StyleSheet::application());

    if (!SingleInstance::lock(QCoreApplication::applicationName(), dataFolder.absolutePath())) {
        RunningCopy::askToShow(SingleInstance::channelName());
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                        QStringLiteral("Только одна копия программы может быть одновременно запущена."));
        box.exec();
        return 1;
    }
    RunningCopy runningCopy(SingleInstance::channelName());
    QObject::connect(&runningCopy, &RunningCopy::showRequested, &app, [&mainForm] { showForSecondStart(mainForm); });

    logSources();
    const bool seesInput = UserActivityWatcher::instance()->start();
    if (!seesInput) {
        qWarning().noquote() << "No source of the last input:" << Platform::lastInput().description();
        if (!continueWithoutActivity())
            return 0;
    }

    QApplication::setQuitOnLastWindowClosed(false);

    if (!velmora->session()->logged()) {
        LoginForm login(velmora.get());
        if (login.exec() != QDialog::Accepted)
            return 0;
    }

    MainForm window(velmora.get());
    mainForm = &window;
    QObject::connect(&window, &MainForm::exitRequested, &app, &QCoreApplication::quit);
    // What the monitor asks the service for on its own, and the watch for the
    // updater's request to make way.
    RequestSchedule schedule(velmora.get());
    schedule.start();
    UpdateHandOff handOff;
    QObject::connect(&handOff, &UpdateHandOff::exitRequested, &window, &MainForm::exitProgram);
    handOff.start();
    window.show();

    if (velmora->session()->active())
        NotificationManager::instance()->addNotification(NoticeText::recordingOn(), Message, QString());
    // The box above is gone once answered; the notice stays with the others.
    if (!seesInput)
        NotificationManager::instance()->addNotification(NoticeText::noInputSeen(), Message, QString());

    return app.exec();
}

// "--clean" deletes the data folder before anything reads it, so whatever
// the files there hold, it always works; it needs no display.
int clean(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AppIdentity::apply(AppIdentity::monitorName(), AppIdentity::monitorVersion());
    Log::install(Log::Echo::StandardOutput);
    logStartLine();
    const QString folder = DataFolder::path();
    // The passwords in the desktop's store go with the sessions they belong to.
    PasswordStore::forgetAll(QDir(folder), Velmora::serviceUrl(), 60000);
    const bool removed = Velmora::removeFolder(folder);
    if (removed)
        qDebug().noquote() << "Data folder deleted:" << folder;
    else
        qWarning().noquote() << "The data folder could not be deleted whole:" << folder;
    qDebug() << "Exit Velmora Team Monitor OK";
    return removed ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    Platform::returnLargeFreedBlocks();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = CommandLine::parse(arguments);
    switch (command.action()) {
    case CommandLine::Action::Start:
        break;
    case CommandLine::Action::Clean:
        return clean(argc, argv);
    case CommandLine::Action::Help: {
        const ServiceAddress::Setting url = ServiceAddress::url();
        QTextStream(stdout) << CommandLine::usage(arguments.value(0)) << "\nThe service now: " << url.value << ", from "
                            << ServiceAddress::origin(url, "VELMORA_SERVICE_URL") << '\n';
        return 0;
    }
    case CommandLine::Action::Version:
        QTextStream(stdout) << AppIdentity::monitorName() << ' ' << AppIdentity::monitorVersion() << '\n';
        return 0;
    case CommandLine::Action::Unknown:
        QTextStream(stderr) << QFileInfo(arguments.value(0)).fileName() << ": unknown option "
                            << command.unknownOption() << "\n\n"
                            << CommandLine::usage(arguments.value(0));
        return 2;
    }
    return Platform::finish(run(argc, argv));
}
