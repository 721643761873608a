#include "common/TlsTrust.h"

#include <QDebug>
#include <QSslCertificate>

QSslConfiguration TlsTrust::configuration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // A new connection to the service (the monitor opens several a minute)
    // resumes the last TLS session instead of receiving, parsing and
    // verifying the certificate chain again. The session stays in memory.
    configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    const QString caFile = qEnvironmentVariable("VELMORA_CA_FILE");
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (authorities.isEmpty())
            qWarning() << "VELMORA_CA_FILE names no readable PEM certificate:" << caFile;
        QList<QSslCertificate> trusted = configuration.caCertificates();
        trusted += authorities;
        configuration.setCaCertificates(trusted);
    }
    return configuration;
}
