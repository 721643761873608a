#include "platform/linux/LibproxyLookup.h"

#include <proxy.h>

QStringList LibproxyLookup::proxiesFor(const QUrl &url)
{
    // One factory for the process: it keeps a fetched PAC file. It is never
    // freed: its plug-ins (the PAC runner's JavaScript engine) crash when
    // unloaded during the exit.
    static pxProxyFactory *const factory = px_proxy_factory_new();
    if (!factory)
        return {};
    char **proxies = px_proxy_factory_get_proxies(factory, url.toEncoded().constData());
    if (!proxies)
        return {};
    QStringList found;
    for (char **proxy = proxies; *proxy; ++proxy)
        found.append(QString::fromUtf8(*proxy));
    px_proxy_factory_free_proxies(proxies);
    return found;
}
