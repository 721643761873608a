#pragma once

#include <QSslConfiguration>

/// Whom both programs trust on HTTPS: the system's certificate authorities,
/// and those in the PEM file ServiceAddress::caFile() names (a company's own
/// authority; the stand-in service's, for tests and the demo). Certificates
/// are always verified.
class TlsTrust
{
public:
    static QSslConfiguration configuration();
};
