#pragma once

#include "data/DatabaseError.h"
#include "data/FbRef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace Firebird {
class IService;
} // namespace Firebird

namespace fb {

// One action for the service manager: its tag (isc_action_svc_...), text parameters (file and
// database names, passed in the local 8-bit encoding as the engine reads them), the
// isc_spb_options bits and whether the action reports every step (isc_spb_verbose).
struct ServiceRequest {
    unsigned char action = 0;
    QList<std::pair<unsigned char, QString>> texts;
    int options = 0;
    bool verbose = false;
};

// An attachment to Firebird's service manager, of the embedded engine in this process or of a
// server. Every failure throws DatabaseError; the destructor detaches and never throws.
class Service {
public:
    // host empty: the embedded engine; else "host[/port]".
    static Service attach(const QString& host, const QString& user, const QString& password);

    Service(Service&& other) noexcept;
    Service& operator=(Service&& other) noexcept;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
    ~Service();

    void start(const ServiceRequest& request);

    // Reads the running action's output to its end, one entry per line (the action only goes on
    // while its output is read). A failure the engine reports for the action throws. onLine, when
    // given, sees each line as it comes; when it returns false reading stops there and the lines
    // so far are returned (detaching then makes the engine give the action up).
    QStringList drainLines(const std::function<bool(const QString& line)>& onLine = {});

    void detach();

private:
    explicit Service(Firebird::IService* handle);
    void detachQuietly() noexcept;

    Ref<Firebird::IService> m_handle;
};

} // namespace fb
