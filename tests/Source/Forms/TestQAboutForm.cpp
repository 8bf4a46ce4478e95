// The about box: its texts, the new-version mark, the links, and the
// version check's thread against a local HTTP server.

#include "UAboutForm.h"

#include "DialogTestKit.h"
#include "MessagesTestKit.h"
#include "UCardinalDate.h"
#include "UDateTime.h"
#include "UException.h"
#include "UExeFile.h"
#include "UMessages.h"
#include "UProgOptions.h"
#include "UShell.h"
#include "UStringUtils.h"
#include "UTextConst.h"
#include "UVersion.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

using namespace tv;

namespace {

// The version the form is expected to show and compare with, read from the running program's own
// file.
std::string OwnVersion() { return GetProductVersion(ExeFileName()); }

// Answers each GET with a fixed status and body, or never answers.
class TVersionServer : public QObject {
public:
    // Listening on port 0 lets the system pick a free local port; if listen fails, QVERIFY records
    // the failure and the constructor returns before any handler is connected.
    TVersionServer(int status, QByteArray body, bool answer = true)
        : FStatus(status), FBody(std::move(body)), FAnswer(answer)
    {
        QVERIFY(FServer.listen(QHostAddress::LocalHost, 0));
        // One signal may stand for several waiting connections, so the loop takes every pending
        // socket and gives each its own read handler.
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    // Request bytes collect until the blank line that ends the headers has
                    // arrived, since the request may come over several reads.
                    FPending += socket->readAll();
                    if (!FPending.contains("\r\n\r\n")) return;
                    // Only the request line is kept, e.g. "GET /download/store.ver?... HTTP/1.1";
                    // the tests count these entries and compare the first.
                    Requests.push_back(FPending.left(FPending.indexOf("\r\n")));
                    FPending.clear();
                    // A silent server still records the request but never replies, so the client
                    // is left waiting; ExitWhileChecking relies on this.
                    if (!FAnswer) return;
                    // Content-Length marks where the body ends, and "Connection: close" with the
                    // disconnect after the write ends the exchange.
                    QByteArray reply = "HTTP/1.1 " + QByteArray::number(FStatus) + " X\r\nContent-Length: " +
                                       QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody;
                    socket->write(reply);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // The address handed to the form: this server's port, the path the form is expected to
    // request, and the query VersionQuery builds.
    std::string Address() const
    {
        return "http://127.0.0.1:" + std::to_string(FServer.serverPort()) + "/download/store.ver?" + VersionQuery();
    }

    // Request lines in the order they arrived, appended by the handlers on the thread the server
    // lives on.
    std::vector<QByteArray> Requests;

private:
    QTcpServer FServer;
    int FStatus;
    QByteArray FBody;
    bool FAnswer;
    // Bytes of a request whose header-ending blank line has not arrived yet.
    QByteArray FPending;
};

// An address on 127.0.0.1 where nothing listens.
std::string ClosedAddress()
{
    // The port is taken by listening on port 0 and then closing, so nothing listens there once
    // this returns.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port) + "/download/store.ver?" + VersionQuery();
}

// The check is over once the form has dropped its thread; qWaitFor keeps processing events for up
// to 10 s, which lets the result reach the GUI thread.
bool WaitForCheck(TFormAbout& form) { return QTest::qWaitFor([&form] { return form.VersionThread() == nullptr; }, 10000); }

// exec() blocks in a modal loop, so a zero-delay timer firing inside that loop reads the mark and
// clicks OK, which lets exec return.
QString ShownMark(TFormAbout& form)
{
    QString mark;
    QTimer::singleShot(0, &form, [&form, &mark] {
        mark = form.LbNewVersion->text();
        form.BtnOK->click();
    });
    form.exec();
    return mark;
}

} // namespace

class TestQAboutForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every test's settings file is made in this folder, and English texts make the compared
        // strings below hold.
        QVERIFY(FDir.isValid());
        LoadEnglishTexts();
    }
    void init()
    {
        // A fresh file per test keeps one test's stored check date and version out of the next.
        FCfg = testkit::FreshConfigPath(FDir, "about");
        FOptions = std::make_unique<TProgOptions>(FCfg, ProgRegKeyName);
    }
    void cleanup() { FOptions.reset(); }

    void Texts()
    {
        // A check dated now is not due, so the form starts no thread, as the next line asserts.
        FOptions->SetTestDate(Now());
        TFormAbout form(FOptions.get(), nullptr, ClosedAddress());
        QVERIFY(form.VersionThread() == nullptr);
        QCOMPARE(form.windowTitle(), QString("About Tarnovell"));
        QCOMPARE(form.BtnOK->text(), QString("OK"));
        QCOMPARE(form.BtnOK->toolTip(), QString("Close software information window"));
        QCOMPARE(form.LbAddr->toolTip(), QString("Visit software page"));
        QCOMPARE(form.LbMail->toolTip(), QString("Apply to the Support Service"));
        QCOMPARE(form.LbVersion->text().toStdString(), "Version " + OwnVersion());
        QCOMPARE(form.LbCopyright->text().toStdString(), GetLegalCopyright(ExeFileName()));
        QCOMPARE(form.LbAddr->text(), QString("www.example.org"));
        QCOMPARE(form.LbMail->text(), QString("tarnovell@example.org"));
        QCOMPARE(form.size(), QSize(253, 180));
        // The mark starts 2 px right of the address label and ends 2 px before the right edge of
        // the 253 px wide window.
        QCOMPARE(form.LbNewVersion->x(), form.LbAddr->x() + form.LbAddr->width() + 2);
        QCOMPARE(form.LbNewVersion->x() + form.LbNewVersion->width(), 253 - 2);
        // ApplyLanguage must read the texts anew; English is loaded back afterwards because later
        // tests compare English strings.
        LoadUkrainianTexts();
        form.ApplyLanguage();
        QCOMPARE(form.windowTitle().toStdString(), TextTable[SlotAboutCaption]);
        QCOMPARE(form.LbVersion->text().toStdString(), TextTable[SlotVersionPrefix] + OwnVersion());
        LoadEnglishTexts();
    }

    void NeedsOptions()
    {
        // The first line proves that construction throws; the try block then reads the assertion's
        // text.
        QVERIFY_THROWS_EXCEPTION(EAssertionFailed, TFormAbout(nullptr, nullptr, ClosedAddress()));
        try {
            TFormAbout form(nullptr, nullptr, ClosedAddress());
        } catch (const EAssertionFailed& e) {
            QVERIFY(std::string(e.what()).find("ProgOptions must be assigned") != std::string::npos);
        }
    }

    void NewVersionMark_data()
    {
        QTest::addColumn<QString>("lastVersion");
        QTest::addColumn<bool>("marked");
        // Leading and trailing blanks and tabs are ignored, so only a stored version that differs
        // from the own one marks; an empty one never does.
        QTest::newRow("never checked") << "" << false;
        QTest::newRow("another version") << "99.1.2.3" << true;
        QTest::newRow("another version with blanks") << "  99.1.2.3 " << true;
        QTest::newRow("own version") << QString::fromStdString(OwnVersion()) << false;
        QTest::newRow("own version with blanks") << QString::fromStdString(" " + OwnVersion() + "\t") << false;
    }
    void NewVersionMark()
    {
        QFETCH(QString, lastVersion);
        QFETCH(bool, marked);
        // A check dated now is not due, so only the stored last version decides the mark.
        FOptions->SetTestDate(Now());
        FOptions->SetLastVersion(lastVersion.toStdString());
        TFormAbout form(FOptions.get(), nullptr, ClosedAddress());
        QCOMPARE(form.NewVersionFlag(), marked);
        QCOMPARE(ShownMark(form), marked ? QString("<- new version") : QString());
    }

    void VersionCheck_data()
    {
        QTest::addColumn<int>("daysAgo");        // of the last check; -1 never
        QTest::addColumn<QString>("lastBefore");
        QTest::addColumn<int>("status");         // 0: nothing listens
        QTest::addColumn<QString>("body");       // "=" stands for the program's own version
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("dateMoves");
        QTest::addColumn<QString>("lastAfter");
        QTest::addColumn<bool>("marked");
        // With daysAgo -1 the check date stays 0, i.e. never checked, so the check is due.
        QTest::newRow("first start, newer version") << -1 << "" << 200 << "99.0.0.1" << 1 << true << "99.0.0.1" << true;
        QTest::newRow("answer is the own version") << -1 << "" << 200 << "=" << 1 << true << "" << false;
        // An answer equal to the own version leaves the stored "98.0" in place, and that note
        // still marks.
        QTest::newRow("own version keeps an older note") << 40 << "98.0" << 200 << "=" << 1 << true << "98.0" << true;
        QTest::newRow("server unreachable") << -1 << "" << 0 << "" << 0 << false << "" << false;
        // An error status counts a request, but the check date stays and nothing is stored.
        QTest::newRow("server error status") << 40 << "" << 404 << "99" << 1 << false << "" << false;
        QTest::newRow("checked this month") << 10 << "" << 200 << "99" << 0 << false << "" << false;
        QTest::newRow("checked over a month ago") << 40 << "" << 200 << "99" << 1 << true << "99" << true;
        // A version file as an editor saves it, with a line end: the check
        // counts, and the version is stored without the line end.
        QTest::newRow("newer version with CR LF") << 40 << "" << 200 << "99.0.0.1\r\n" << 1 << true << "99.0.0.1"
                                                  << true;
        QTest::newRow("newer version with LF") << -1 << "" << 200 << "99.0.0.1\n" << 1 << true << "99.0.0.1" << true;
        QTest::newRow("own version with CR LF")
            << 40 << "98.0" << 200 << "=\r\n" << 1 << true << QString::fromStdString(OwnVersion()) << false;
        // Replies with control bytes or longer than MaxVersionLength reach the server as one
        // request, yet move no date and store nothing.
        QTest::newRow("control bytes store nothing") << 40 << "98.0" << 200 << "99\x1b[2J\x07" << 1 << false << "98.0"
                                                     << true;
        QTest::newRow("a long reply stores nothing")
            << -1 << "" << 200 << QString(int(MaxVersionLength) + 1, '9') << 1 << false << "" << false;
    }
    void VersionCheck()
    {
        QFETCH(int, daysAgo);
        QFETCH(QString, lastBefore);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(int, requests);
        QFETCH(bool, dateMoves);
        QFETCH(QString, lastAfter);
        QFETCH(bool, marked);
        // TDateTime counts days, so Now() - 40 is forty days ago; 0.0 stands for never checked and
        // is left unset.
        const TDateTime before = daysAgo < 0 ? 0.0 : Now() - daysAgo;
        if (daysAgo >= 0) FOptions->SetTestDate(before);
        FOptions->SetLastVersion(lastBefore.toStdString());
        // The date as the options hold it, for comparing when the date must not move.
        const TDateTime stored = FOptions->GetTestDate();
        // A body starting with "=" becomes the own version plus the rest, e.g. "=\r\n" gives "<own
        // version>\r\n".
        const QByteArray reply =
            body.startsWith("=") ? QByteArray::fromStdString(OwnVersion()) + body.mid(1).toUtf8() : body.toUtf8();
        // With status 0 the form gets ClosedAddress instead, so this server sees no request.
        TVersionServer server(status, reply);
        {
            TFormAbout form(FOptions.get(), nullptr, status == 0 ? ClosedAddress() : server.Address());
            QVERIFY(WaitForCheck(form));
            QCOMPARE(int(server.Requests.size()), requests);
            if (requests > 0)
                QCOMPARE(server.Requests[0].toStdString(),
                         "GET /download/store.ver?" + VersionQuery() + " HTTP/1.1");
            QCOMPARE(form.NewVersionFlag(), marked);
            QCOMPARE(ShownMark(form), marked ? QString("<- new version") : QString());
        }
        // A second object on the same file shows what the form's check left in the stored
        // settings, after the form is gone.
        TProgOptions again(FCfg, ProgRegKeyName);
        if (dateMoves) {
            // A moved date lies within the last hour and not in the future.
            QVERIFY(again.GetTestDate() > Now() - 1.0 / 24);
            QVERIFY(again.GetTestDate() <= Now());
        } else {
            QCOMPARE(again.GetTestDate(), stored);
        }
        QCOMPARE(QString::fromStdString(again.GetLastVersion()), lastAfter);
    }

    // The next check falls due on the same day of the next month, from its
    // start: a check late on this day last month is due, one early on the
    // day after it is not.
    void ScheduleByCalendarMonth_data()
    {
        QTest::addColumn<int>("dayAfter");  // days after this day last month
        QTest::addColumn<double>("time");   // time of day of the check
        QTest::addColumn<int>("requests");
        QTest::newRow("this day last month, late") << 0 << 23.5 / 24 << 1;
        QTest::newRow("the day after it, early") << 1 << 0.5 / 24 << 0;
    }
    void ScheduleByCalendarMonth()
    {
        QFETCH(int, dayAfter);
        QFETCH(double, time);
        QFETCH(int, requests);
        const TDateTime today = Date();
        int year, month, day;
        QVERIFY(TryDecodeDate(today, year, month, day));
        // The month before January is December of the year before.
        const int lastYear = month == 1 ? year - 1 : year;
        const int lastMonth = month == 1 ? 12 : month - 1;
        // The case needs the day in both months, e.g. the 31st is skipped after a 30-day month.
        if (day + dayAfter > DaysInMonth(lastYear, lastMonth) || day + dayAfter > DaysInMonth(year, month))
            QSKIP("the day is not in both months");
        // On 15 March: "late" stores 15 February at 23:30, which is due; "early" stores 16
        // February at 00:30, which is not.
        FOptions->SetTestDate(EncodeDate(lastYear, lastMonth, day + dayAfter) + time);
        TVersionServer server(200, "99");
        TFormAbout form(FOptions.get(), nullptr, server.Address());
        QVERIFY(WaitForCheck(form));
        // Past midnight the check of the day after is due as well.
        if (Date() != today && int(server.Requests.size()) == 1) return;
        QCOMPARE(int(server.Requests.size()), requests);
    }

    // A check that waits on a silent server does not hold up the end of the
    // program and stores nothing.
    void ExitWhileChecking()
    {
        // This server never answers, so the form's thread is still waiting on its request when the
        // form is destroyed.
        TVersionServer server(200, "99", false);
        QElapsedTimer timer;
        {
            TFormAbout form(FOptions.get(), nullptr, server.Address());
            QVERIFY(form.VersionThread() != nullptr);
            QVERIFY(QTest::qWaitFor([&server] { return !server.Requests.empty(); }, 5000));
            // The timer starts once the request has arrived, so it measures only the form's
            // destruction.
            timer.start();
        }
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(FOptions->GetTestDate(), 0.0);
        QCOMPARE(FOptions->GetLastVersion(), std::string());
    }

    // The check's thread writes no settings: its result waits for the GUI
    // thread, which stores it. The server answers from a thread of its own
    // while the GUI thread waits for the check.
    void ResultStoredOnTheGuiThread()
    {
        std::string address;
        QSemaphore listening;
        // The server runs on a thread of its own so it can answer while the GUI thread blocks in
        // wait().
        std::unique_ptr<QThread> serving(QThread::create([&] {
            TVersionServer server(200, "99.0.0.7");
            address = server.Address();
            // Releasing only after the address is written makes the read after acquire see it.
            listening.release();
            // This event loop keeps the server's handlers running until quit() below.
            QEventLoop().exec();
        }));
        serving->start();
        listening.acquire();
        {
            TFormAbout form(FOptions.get(), nullptr, address);
            QVERIFY(form.VersionThread() != nullptr);
            // The check's thread has ended, yet nothing is stored until WaitForCheck processes
            // events, so the storing happens on the GUI thread.
            QVERIFY(form.VersionThread()->wait(10000));
            QCOMPARE(FOptions->GetTestDate(), 0.0);
            QCOMPARE(FOptions->GetLastVersion(), std::string());
            QVERIFY(WaitForCheck(form));
            QVERIFY(FOptions->GetTestDate() > Now() - 1.0 / 24);
            QCOMPARE(FOptions->GetLastVersion(), std::string("99.0.0.7"));
            QVERIFY(form.NewVersionFlag());
        }
        serving->quit();
        QVERIFY(serving->wait(5000));
    }

    void Links()
    {
        // A check dated now is not due, so clicking the links makes the only requests.
        FOptions->SetTestDate(Now());
        std::vector<TShellRequest> opened;
        bool accept = true;
        // SetShellLauncher returns the launcher it replaces, restored at the end; accept sets what
        // each open reports back.
        const TShellLauncher previous = SetShellLauncher([&](const TShellRequest& r) {
            opened.push_back(r);
            return accept;
        });
        {
            // Message boxes are captured while this object lives, ending before the launcher is
            // restored.
            testkit::TRecordingMessages messages;
            TFormAbout form(FOptions.get(), nullptr, ClosedAddress());
            form.show();
            QTest::mouseClick(form.LbAddr, Qt::LeftButton);
            QCOMPARE(int(opened.size()), 1);
            QCOMPARE(opened[0].Url, UnscrambleText(TextTable.SiteAddressBytes));
            QCOMPARE(opened[0].Url, std::string("http://www.example.org/tarnovell/en/index.htm"));

            // The day is read before the click, so a subject dated the next day is accepted only
            // if midnight passed meanwhile.
            const TDateTime clicked = Date();
            QTest::mouseClick(form.LbMail, Qt::LeftButton);
            QCOMPARE(int(opened.size()), 2);
            // The subject holds the day of the click, or the next one past midnight.
            const auto mail = [](TDateTime day) {
                const std::string subject = FormatText(
                    TextTable[SlotSupportSubject], {OwnVersion(), DateToStr(day, TextTable.LangFormatSettings)});
                return "mailto:tarnovell@example.org?subject=" + UrlEncodeText(subject) +
                       "&body=" + UrlEncodeText("Enter the reason for apply here...");
            };
            if (opened[1].Url != mail(clicked)) QCOMPARE(opened[1].Url, mail(Date()));
            QVERIFY(messages.Boxes.empty());

            // A launcher that refuses makes the mail link show a single exclamation box with the
            // send-failed text.
            accept = false;
            QTest::mouseClick(form.LbMail, Qt::LeftButton);
            QCOMPARE(int(messages.Boxes.size()), 1);
            const testkit::TBox& box = messages.Boxes[0];
            QCOMPARE(box.Text, TextTable[SlotSendFailed]);
            QCOMPARE(box.Caption, std::string("Sending message"));
            QCOMPARE(box.Flags, MB_ONEBUTTON | MB_ICONEXCLAMATION);
            QCOMPARE(box.First, std::string("OK"));
            QCOMPARE(box.FirstHint, std::string("Close message window"));
        }
        SetShellLauncher(previous);
    }

private:
    QTemporaryDir FDir;
    std::string FCfg;
    // Rebuilt by init and released by cleanup, so each test works on its own settings file.
    std::unique_ptr<TProgOptions> FOptions;
};

QTEST_MAIN(TestQAboutForm)
#include "TestQAboutForm.moc"
