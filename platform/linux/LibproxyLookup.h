#pragma once

#include <QStringList>
#include <QUrl>

/// The proxies libproxy names for a URL: from the desktop's settings (GNOME,
/// KDE), a PAC file it fetches and runs, or the environment. Not safe to call
/// from two threads at once.
namespace LibproxyLookup {

/// The proxies for \a url in the order to try, as URLs ("direct://",
/// "http://host:port", "socks5://host:port"). May take seconds.
QStringList proxiesFor(const QUrl &url);

} // namespace LibproxyLookup
