#pragma once

#include <QObject>
#include <QUrl>
#include <QUrlQuery>

class VandroAPIResponse;

// Form-encoded POST requests to the maker's web API, each waiting for its reply.
class VandroAPI : public QObject
{
    Q_OBJECT

public:
    VandroAPI() = delete;

    static QUrl getApiUrl(int kind);
    // The caller owns the response.
    static VandroAPIResponse *sendRequest(QUrlQuery query);
    static VandroAPIResponse *getLatestVandroDesktopVersionInfo();

    // Test seams: an empty address restores the build setting; the transfer
    // time-out (milliseconds) bounds the wait for a reply.
    static void setBaseAddress(const QString &address);
    static void setTransferTimeout(int milliseconds);
    static constexpr int defaultTransferTimeout = 10000;
};
