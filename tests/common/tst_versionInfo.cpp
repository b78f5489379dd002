/*
 * Runs the update check against a loopback server: what address and request it uses, which replies
 * it accepts, and how the version found compares with the running one, 1.4.3. A test sets the
 * server's reply, lets VersionInfo fetch it through VandroAPI, and reads the outcome. Base address
 * and transfer timeout are static settings of VandroAPI, shared by the tests, so a test that
 * changes one has to see that it is put back.
 */
#include "common/vandroApi.h"
#include "common/vandroApiResponse.h"
#include "common/versionInfo.h"

#include "support/loopbackHttpServer.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

// The update check against a loopback web API.
class TstVersionInfo : public QObject
{
    Q_OBJECT

private:
    // One server serves most of the tests. Its list of requests keeps growing, and the last reply
    // set stays until another replaces it.
    LoopbackHttpServer server;

private slots:
    void initTestCase()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // The server has to listen before its address is taken, since the address includes the
        // port.
        QVERIFY(server.listen());
        VandroAPI::setBaseAddress(server.url().toString());
    }

    // Runs after each test, also a failed one, so a shortened timeout cannot reach the next test.
    // The base address is not covered here; the tests that change it set it back themselves.
    void cleanup() { VandroAPI::setTransferTimeout(VandroAPI::defaultTransferTimeout); }

    void apiUrl()
    {
        // An empty address selects the built-in one. Only version 1 of the interface exists; other
        // numbers give an empty URL.
        VandroAPI::setBaseAddress(QString());
        QCOMPARE(VandroAPI::getApiUrl(1), QUrl("https://updates.vandro.invalid/vandro/v1/"));
        QCOMPARE(VandroAPI::getApiUrl(0), QUrl());
        QCOMPARE(VandroAPI::getApiUrl(2), QUrl());
        VandroAPI::setBaseAddress(server.url().toString());
        QCOMPARE(VandroAPI::getApiUrl(1), QUrl(server.url().toString() + "/vandro/v1/"));
    }

    void currentVersion()
    {
        QCOMPARE(VersionInfo().getCurrentVersionString(), QStringLiteral("1.4.3"));
    }

    void request()
    {
        server.setReply(R"({"latestVersion":"1.4.3"})");
        // Earlier tests may have added requests already, so the check is on the increase by one
        // and not on a fixed count.
        const int before = server.requests().size();
        QVERIFY(VersionInfo().fetchLatestVersion());
        QCOMPARE(server.requests().size(), before + 1);
        const LoopbackHttpServer::Request request = server.requests().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/vandro/v1/"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // The whole body is compared, which pins the field names, their values and their order.
        QCOMPARE(request.body, QByteArray("request=getLatestVandroVersionInfo&appname=vandrodesktop"));
    }

    // Each row gives the reply and two results: whether the fetch succeeds, and whether 1.4.3 then
    // counts as the latest. The second means nothing where the first is false, and is not compared
    // there.
    void reply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fetched");
        QTest::addColumn<bool>("latest");
        // Wraps a version text in the JSON member, so 1.4.4 becomes {"latestVersion":"1.4.4"}.
        auto version = [](const char *text) { return QByteArray(R"({"latestVersion":")") + text + "\"}"; };
        QTest::newRow("equal") << version("1.4.3") << 200 << true << true;
        QTest::newRow("patch newer") << version("1.4.4") << 200 << true << false;
        QTest::newRow("minor newer") << version("1.5.0") << 200 << true << false;
        QTest::newRow("major newer") << version("2.0.0") << 200 << true << false;
        // Parts are compared as numbers: 10 is more than 4, although as text 1.10.0 would sort
        // before 1.4.3.
        QTest::newRow("minor ten") << version("1.10.0") << 200 << true << false;
        QTest::newRow("older patch") << version("1.3.9") << 200 << true << true;
        QTest::newRow("older major") << version("0.9.9") << 200 << true << true;
        // This row and the next rule out packing the parts into one number by tens. 1.3.20 would
        // give 100 + 30 + 20 = 150 and 0.15.0 also 150, both above 143, yet both versions are
        // older than 1.4.3.
        QTest::newRow("older, patch twenty") << version("1.3.20") << 200 << true << true;
        QTest::newRow("older, minor fifteen") << version("0.15.0") << 200 << true << true;
        // Exactly three parts are required, each made of digits alone; a blank or a sign spoils
        // the whole text.
        QTest::newRow("two parts") << version("1.4") << 200 << false << false;
        QTest::newRow("four parts") << version("1.4.3.1") << 200 << false << false;
        QTest::newRow("empty part") << version("1..3") << 200 << false << false;
        QTest::newRow("letters") << version("x.y.z") << 200 << false << false;
        QTest::newRow("letters a.b.c") << version("a.b.c") << 200 << false << false;
        QTest::newRow("one part not a number") << version("1.5.x") << 200 << false << false;
        QTest::newRow("blank in a part") << version("1.5. 0") << 200 << false << false;
        QTest::newRow("sign") << version("-1.5.0") << 200 << false << false;
        // One more than a 32-bit int can hold, so the text is refused instead of wrapping round.
        // The next row is the largest value that still fits.
        QTest::newRow("beyond int") << version("1.5.2147483648") << 200 << false << false;
        QTest::newRow("largest int") << version("1.5.2147483647") << 200 << true << false;
        QTest::newRow("number") << QByteArray(R"({"latestVersion":143})") << 200 << false << false;
        QTest::newRow("member missing") << QByteArray(R"({"version":"9.9.9"})") << 200 << false << false;
        // The status counts as well as the body: 201 is accepted like 200, while 301, 404 and 500
        // are refused even with a readable version.
        QTest::newRow("html page") << QByteArray("<html><body>Bad Gateway</body></html>") << 502 << false << false;
        QTest::newRow("json with status 500") << version("1.4.4") << 500 << false << false;
        QTest::newRow("json with status 404") << version("1.4.4") << 404 << false << false;
        QTest::newRow("json with status 301") << version("1.4.4") << 301 << false << false;
        QTest::newRow("json with status 201") << version("1.4.4") << 201 << true << false;
        QTest::newRow("empty body") << QByteArray() << 200 << false << false;
        // The reply is read only up to its first nul. The 26 bytes are the nul and 25 characters
        // of a second object, whose 1.4.3 would turn the expected false into true. With the nul in
        // front, as in the next row, nothing is left to read.
        QTest::newRow("nul after json") << version("1.5.0") + QByteArray("\0{\"latestVersion\":\"1.4.3\"}", 26) << 200
                                        << true << false;
        QTest::newRow("nul first") << QByteArray("\0", 1) + version("1.5.0") << 200 << false << false;
    }

    void reply()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, fetched);
        QFETCH(bool, latest);
        server.setReply(body, "application/json", status);
        // A new object for each row, since a failed fetch keeps the version of an earlier one.
        VersionInfo info;
        QCOMPARE(info.fetchLatestVersion(), fetched);
        if (fetched)
            QCOMPARE(info.isLatestVersion(), latest);
    }

    // A response is valid as soon as its body is not empty, even if it is HTML. Only a JSON object
    // yields members, so a caller has to look for the member it needs and not rely on the flag.
    void responseValidity_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("members");
        QTest::newRow("json") << QByteArray(R"({"latestVersion":"1.4.3","x":1})") << true << 2;
        QTest::newRow("html") << QByteArray("<html></html>") << true << 0;
        QTest::newRow("json array") << QByteArray("[1,2]") << true << 0;
        QTest::newRow("empty") << QByteArray() << false << 0;
    }

    void responseValidity()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(int, members);
        server.setReply(body);
        // The caller owns the returned response; the unique_ptr deletes it even when a check below
        // fails.
        const std::unique_ptr<VandroAPIResponse> response(VandroAPI::getLatestVandroDesktopVersionInfo());
        QCOMPARE(response->valid, valid);
        QCOMPARE(response->json.size(), members);
    }

    void failedFetchKeepsTheLatestVersion()
    {
        VersionInfo info;
        server.setReply(R"({"latestVersion":"1.5.0"})");
        QVERIFY(info.fetchLatestVersion());
        server.setReply(R"({"latestVersion":"1.4"})");
        QVERIFY(!info.fetchLatestVersion());
        // Still false because 1.5.0 is kept. Had the refused 1.4 been taken over, the running
        // 1.4.3 would count as the latest.
        QVERIFY(!info.isLatestVersion());
        // A text refused at its last part changes none of the numbers.
        server.setReply(R"({"latestVersion":"1.3.x"})");
        QVERIFY(!info.fetchLatestVersion());
        QVERIFY(!info.isLatestVersion());
    }

    void refusedConnection()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        VandroAPI::setBaseAddress(address);
        const bool fetched = VersionInfo().fetchLatestVersion();
        // Set back before the check, because a failed QVERIFY returns at once and would leave the
        // following tests with the closed port.
        VandroAPI::setBaseAddress(server.url().toString());
        QVERIFY(!fetched);
    }

    void silentServerEndsWithinTheTimeout()
    {
        LoopbackHttpServer silent;
        QVERIFY(silent.listen());
        silent.setSilent(true);
        VandroAPI::setBaseAddress(silent.url().toString());
        // The wait ends after 1000 ms; the bound of 8000 ms below leaves room for a slow machine.
        VandroAPI::setTransferTimeout(1000);
        QElapsedTimer elapsed;
        elapsed.start();
        const bool fetched = VersionInfo().fetchLatestVersion();
        VandroAPI::setBaseAddress(server.url().toString());
        QVERIFY(!fetched);
        // The request did arrive, so it was the missing answer that ended the fetch, and it was
        // not sent again.
        QCOMPARE(silent.requests().size(), 1);
        QVERIFY2(elapsed.elapsed() < 8000, qPrintable(QString::number(elapsed.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TstVersionInfo)
#include "tst_versionInfo.moc"
