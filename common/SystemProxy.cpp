#include "common/SystemProxy.h"

#include <QNetworkProxyFactory>

void SystemProxy::use()
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

QString SystemProxy::describe(const QUrl &url)
{
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    if (proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy)
        return QString();
    return proxies.first().hostName() + QLatin1Char(':') + QString::number(proxies.first().port());
}
