// The updater's entry: identity, its own log, the style sheet and the
// single-instance lock, then the download window or, with "--install-only",
// the install manager.

#include "DownloadWindow.h"
#include "InstallManager.h"
#include "UpdaterStore.h"

#include "common/AppIdentity.h"
#include "common/BundledFonts.h"
#include "common/Log.h"
#include "common/MessageBox.h"
#include "common/ProgramFiles.h"
#include "common/SettingsFile.h"
#include "common/SingleInstance.h"
#include "common/StyleSheet.h"
#include "common/SystemProxy.h"
#include "common/UpdateSettings.h"
#include "platform/Platform.h"
#include "platform/SessionEndWatcher.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QSettings>

namespace {

constexpr qint64 LogSizeLimit = 10485760; // 10 MiB

/// A program folder the user cannot write (that of a system package) takes
/// no file from the updater: it refuses before downloading anything, and
/// update.json no longer asks for an install at the monitor's next start.
void refuseReadOnlyFolder(UpdaterStore &store, bool installOnly)
{
    qWarning().noquote() << "Error! The program folder" << ProgramFiles::folder()
                         << "cannot be written: this install takes a new version the way it was installed; "
                            "nothing is downloaded";
    QSettings &settings = store.settings();
    settings.setValue(UpdateSettings::updateAtStartupKey(), false);
    settings.setValue(UpdateSettings::forceUpdateKey(), false);
    SettingsFile::sync(settings);
    if (!installOnly)
        MessageBox::ask(QMessageBox::Critical, QCoreApplication::applicationName(),
                        QStringLiteral("Программа установлена в папку, в которую нельзя записать:\n%1\n\n"
                                       "Установите новую версию так же, как текущую: скачайте её со страницы "
                                       "загрузки.")
                            .arg(QDir::toNativeSeparators(ProgramFiles::folder())),
                        QMessageBox::Ok, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppIdentity::apply(AppIdentity::updaterName(), AppIdentity::updaterVersion());

    // Ending the session or Ctrl+C leaves the event loop; update.json is
    // always written with sync(), so nothing is half-written.
    SessionEndWatcher *sessionEnd = Platform::createSessionEndWatcher(&app);
    QObject::connect(sessionEnd, &SessionEndWatcher::endRequested, &app, &QCoreApplication::quit);

    UpdaterStore &store = UpdaterStore::instance();
    Log::open(store.dataFolder().filePath(QStringLiteral("update-log.log")), LogSizeLimit);
    Log::install(Log::Echo::None);

    BundledFonts::install();
    app.setStyleSheet(StyleSheet::application());

    if (!SingleInstance::lock(QCoreApplication::applicationName(), store.dataFolder().absolutePath())) {
        QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                        QStringLiteral("Только одна копия программы может быть одновременно запущена."));
        box.exec();
        return 1;
    }

    qDebug() << "Update started";
    const QStringList arguments = QCoreApplication::arguments();
    const bool installOnly = arguments.size() > 1 && arguments.at(1) == QLatin1String("--install-only");
    if (!ProgramFiles::updatesInPlace()) {
        refuseReadOnlyFolder(store, installOnly);
        return 1;
    }
    SystemProxy::use();

    if (installOnly) {
        qDebug() << "--install only";
        InstallManager installer;
        QObject::connect(&installer, &InstallManager::finished, &app, [] { QCoreApplication::exit(0); });
        installer.start();
        return app.exec();
    }
    DownloadWindow window;
    return window.exec();
}
