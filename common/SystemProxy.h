#pragma once

#include <QString>
#include <QUrl>

/// The proxy the system names for the programs' requests: on Linux the
/// variables https_proxy (else http_proxy) and no_proxy, on Windows the
/// Internet settings. Many teams reach the internet only through one.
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

    /// The proxy a request to \a url goes through, as "host:port" (never its
    /// credentials); empty when it goes direct.
    static QString describe(const QUrl &url);
};
