#pragma once

#include <QString>
#include <QStringList>

/// Where both programs find the service, and which extra certificate
/// authority they trust on it.
///
/// Each setting is taken from the first of these that holds a usable value:
/// the environment (VELMORA_SERVICE_URL, VELMORA_CA_FILE: tests, staging),
/// the user's file, the system's file an admin deploys, the build's default.
/// The files are "velmora-team-monitor/service.conf" under the XDG config
/// folders ($XDG_CONFIG_HOME, else ~/.config; $XDG_CONFIG_DIRS, else
/// /etc/xdg), INI with the keys "url" and "ca-file" in the group [service].
/// A file that cannot be read and a value that is not usable (an address
/// that is not https, a relative CA path) are logged and skipped; they never
/// stop the program.
class ServiceAddress
{
public:
    enum class Source
    {
        Environment,
        UserFile,
        SystemFile,
        BuildDefault,
    };

    struct Setting
    {
        /// Empty for a CA file that no source names.
        QString value;
        Source source = Source::BuildDefault;
        /// The settings file the value came from; empty for the others.
        QString file;
    };

    /// The service's base address, without a trailing slash.
    static Setting url();
    /// A PEM file of authorities trusted besides the system's.
    static Setting caFile();

    /// Where \a setting came from, for the log and the About dialog: "the
    /// environment (VELMORA_SERVICE_URL)", "/etc/xdg/…/service.conf", "the
    /// build's default".
    static QString origin(const Setting &setting, const char *environmentVariable);

    /// The settings files looked at, the user's first.
    static QStringList files();

    /// The address as the programs use it, or an empty string with \a why
    /// set when \a text is not a usable address.
    static QString checkedUrl(const QString &text, QString *why);

    /// Reads the settings files again at the next question (they are read
    /// once otherwise: an admin's change takes effect at the next start).
    static void reload();
};
