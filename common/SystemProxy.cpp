#include "common/SystemProxy.h"

#include "platform/Platform.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QNetworkProxyFactory>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>

#include <memory>

namespace {

// A lookup that has not answered by then (a PAC file on a slow server) does
// not hold the request: it goes as the environment says, and the answer is
// kept for the next one.
constexpr int LookupWaitMs = 5000;
// The desktop's settings may change while the program runs.
constexpr qint64 KeepSeconds = 60;

/// The proxies of libproxy's answer \a urls, as the toolkit takes them; an
/// empty list when none of them can be used.
QList<QNetworkProxy> toProxies(const QStringList &urls)
{
    QList<QNetworkProxy> proxies;
    for (const QString &text : urls) {
        const QUrl url(text);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("direct")) {
            proxies.append(QNetworkProxy(QNetworkProxy::NoProxy));
        } else if (scheme == QLatin1String("http") && !url.host().isEmpty()) {
            proxies.append(QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(80)), url.userName(),
                                         url.password()));
        } else if ((scheme == QLatin1String("socks") || scheme == QLatin1String("socks5")) && !url.host().isEmpty()) {
            proxies.append(QNetworkProxy(QNetworkProxy::Socks5Proxy, url.host(), quint16(url.port(1080)),
                                         url.userName(), url.password()));
        }
        // Others (an https or socks4 proxy) the toolkit cannot speak: the
        // next one is tried.
    }
    return proxies;
}

/// Asks the desktop (through the platform layer) which proxy each request
/// takes, one lookup at a time on a thread of its own (a PAC file may take
/// seconds to fetch and run, and the requests start on the GUI thread), and
/// asks again a minute later per scheme, host and port.
class DesktopProxyFactory : public QNetworkProxyFactory
{
public:
    DesktopProxyFactory()
    {
        m_lookups.setMaxThreadCount(1);
        m_lookups.setExpiryTimeout(-1);
    }

    ~DesktopProxyFactory() override { m_lookups.waitForDone(); }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QUrl url = query.url();
        if (url.isEmpty() || url.isLocalFile())
            return systemProxyForQuery(query);
        // The answer depends on the proxy variables too (which a test may
        // change while it runs).
        QString key = url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') +
                      QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
        for (const char *variable : {"https_proxy", "http_proxy", "all_proxy", "no_proxy"})
            key += QLatin1Char(' ') + qEnvironmentVariable(variable);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QMutexLocker locker(&m_lock);
        const auto kept = m_answers.constFind(key);
        const bool known = kept != m_answers.cend();
        if ((!known || now - kept->at >= KeepSeconds) && !m_asking.contains(key)) {
            m_asking.insert(key);
            m_lookups.start([this, key, url] { lookUp(key, url); });
        }
        // Only the first request to a place waits for the desktop's answer;
        // later ones take the last answer while a new one is sought.
        if (!known) {
            const QDeadlineTimer deadline(LookupWaitMs);
            while (m_asking.contains(key) && m_answered.wait(&m_lock, deadline)) {
            }
        }
        const QList<QNetworkProxy> proxies = m_answers.value(key).proxies;
        locker.unlock();
        // Not known (yet), or nothing the toolkit can use: as the
        // environment says.
        return proxies.isEmpty() ? systemProxyForQuery(query) : proxies;
    }

    void forget()
    {
        QMutexLocker locker(&m_lock);
        m_answers.clear();
    }

private:
    struct Answer
    {
        QList<QNetworkProxy> proxies;
        qint64 at = 0;
    };

    void lookUp(const QString &key, const QUrl &url)
    {
        const QList<QNetworkProxy> proxies = toProxies(Platform::desktopProxies(url).value_or(QStringList()));
        QMutexLocker locker(&m_lock);
        m_asking.remove(key);
        m_answers.insert(key, {proxies, QDateTime::currentSecsSinceEpoch()});
        m_answered.wakeAll();
    }

    QThreadPool m_lookups;
    QMutex m_lock;
    QWaitCondition m_answered;
    QHash<QString, Answer> m_answers;
    QSet<QString> m_asking;
};

// The factory set, owned by the toolkit; none without desktop lookups.
DesktopProxyFactory *desktopFactory = nullptr;

} // namespace

void SystemProxy::use()
{
    if (Platform::looksUpDesktopProxies()) {
        if (!desktopFactory) {
            desktopFactory = new DesktopProxyFactory;
            QNetworkProxyFactory::setApplicationProxyFactory(desktopFactory);
        }
    } else {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }
}

void SystemProxy::forget()
{
    if (desktopFactory)
        desktopFactory->forget();
}

QString SystemProxy::describe(const QUrl &url)
{
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    if (proxies.isEmpty() || proxies.first().type() == QNetworkProxy::NoProxy)
        return QString();
    return proxies.first().hostName() + QLatin1Char(':') + QString::number(proxies.first().port());
}
