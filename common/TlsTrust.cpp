#include "common/TlsTrust.h"

#include "common/ServiceAddress.h"

#include <QDebug>
#include <QSslCertificate>

QSslConfiguration TlsTrust::configuration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const ServiceAddress::Setting caFile = ServiceAddress::caFile();
    if (!caFile.value.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile.value, QSsl::Pem);
        if (authorities.isEmpty())
            qWarning().noquote() << "The CA file" << caFile.value << "from"
                                 << ServiceAddress::origin(caFile, "VELMORA_CA_FILE")
                                 << "holds no readable PEM certificate";
        QList<QSslCertificate> trusted = configuration.caCertificates();
        trusted += authorities;
        configuration.setCaCertificates(trusted);
    }
    return configuration;
}
