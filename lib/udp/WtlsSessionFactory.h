// Makes the WTLS sessions of secure connections: what a manager uses unless its parameters name another.
#pragma once

#include "udp/SecureSession.h"

class WtlsSessionFactory final : public SecureSessionFactory {
public:
    // The server side takes the key refresh exponent; a value that does not fit its one-byte field gives no
    // session.
    std::unique_ptr<SecureSession> Create(bool clientSide, int keyRefreshExponent) override;

    static WtlsSessionFactory& Instance();
};
