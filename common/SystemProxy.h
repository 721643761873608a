#pragma once

#include <QString>
#include <QUrl>

/// The proxy the system names for the programs' requests: on Linux what
/// libproxy finds (GNOME's or KDE's proxy settings, a PAC file, else the
/// variables https_proxy, http_proxy and no_proxy), or the variables alone
/// in a build without it; on Windows the Internet settings. Many teams reach
/// the internet only through one.
///
/// HTTPS goes through the proxy in a CONNECT tunnel: the proxy learns the
/// service's host and port, never a path, a query or a password, and the
/// service's certificate is still verified end to end.
class SystemProxy
{
public:
    /// Sends every request of the process through the system's proxy from
    /// now on.
    static void use();

    /// The next requests ask the desktop again (its settings changed)
    /// instead of using what it answered within the last minute.
    static void forget();

    /// The proxy a request to \a url goes through, as "host:port" (never its
    /// credentials); empty when it goes direct.
    static QString describe(const QUrl &url);
};
