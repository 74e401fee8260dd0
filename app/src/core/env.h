#pragma once
#include <QString>

namespace qm {

// Where the service is. The built-in hosts are build settings; QUILLMOR_SERVICE_URL may
// replace the service origin for development against a local stand-in.
class Env {
public:
    // "https://" + service host (or the accepted override), without trailing "/".
    static const QString &apiBaseUrl();
    static QString serviceHost();
    static QString dashboardHost();

    // The override rule: https to any host, http only to a loopback address, no user, query
    // or fragment; trailing "/" removed. An empty result means the text is not accepted.
    static QString acceptedOverride(const QString &text);
};

} // namespace qm
