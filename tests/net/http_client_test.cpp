#include "net/http_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/net/test_servers.h"
#include "tests/support.h"

using testing_support::messageOf;

using namespace net_testing;

namespace {

const std::string kAccept1 = "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff";
const std::string kAccept2 =
    "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript";
const std::string kContentType = "Content-type: application/x-www-form-urlencoded";

std::string expectedGet(const std::string& path, const std::string& host,
                        const std::string& cookie = "") {
    std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n" + kAccept1 +
                          "\r\n" + kAccept2 + "\r\n";
    if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
    return request + kContentType + "\r\n\r\n";
}

struct HttpFixture : ::testing::Test {
    net_testing::RecordingHost platform;
    THttpClient client{platform.session()};
    void SetUp() override { client.TimeOut = 3000; }

    std::string base(const ScriptedServer& server) const {
        return "http://127.0.0.1:" + std::to_string(server.port());
    }
};

// Serves each connection with the reply of its index after reading its request.
struct ReplyingServer {
    explicit ReplyingServer(std::vector<std::string> replies)
        : replies_(std::move(replies)),
          server(
              [this](Connection& c, int index) {
                  server.record(c.readRequest());
                  c.send(replies_[static_cast<std::size_t>(index)]);
              },
              static_cast<int>(replies_.size())) {}
    std::vector<std::string> replies_;
    ScriptedServer server;
};

}  // namespace

TEST_F(HttpFixture, GetSendsTheExactRequestInTwoSendsAndReadsTheReply) {
    ReplyingServer page(
        {reply("HTTP/1.0 200 OK", {"Content-Type: text/html", "Content-Length: 2"}, "<p>body")});
    int sends = 0;
    client.ReportLevel = 4;
    client.OnStatus = [&](TSockSession&, const std::string& status) {
        if (status == "Sending Buffer") ++sends;
    };
    client.Get(base(page.server) + "/dir/page.html?c=1930&a=9");

    ASSERT_EQ(page.server.requests().size(), 1u);
    EXPECT_EQ(page.server.requests()[0], expectedGet("/dir/page.html?c=1930&a=9", "127.0.0.1"));
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(client.ReplyNumber, 200);
    EXPECT_EQ(client.Header,
              "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n\r\n");
    // The body runs to the end of the connection, whatever Content-Length says.
    EXPECT_EQ(client.Body, "<p>body");
    EXPECT_FALSE(client.Connected());
}

TEST_F(HttpFixture, UrlWithoutPathIsRequestedAsSlashAndAPortedUrlWithoutSchemeKeepsItsPort) {
    ReplyingServer page({reply("HTTP/1.0 200 OK", {}, "a"), reply("HTTP/1.0 200 OK", {}, "b")});
    client.Get(base(page.server));
    EXPECT_EQ(client.URL(), base(page.server) + "/");
    client.Get("127.0.0.1:" + std::to_string(page.server.port()) + "/x");
    const auto requests = page.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], expectedGet("/", "127.0.0.1"));
    EXPECT_EQ(requests[1], expectedGet("/x", "127.0.0.1"));
    EXPECT_EQ(client.Body, "b");
}

TEST_F(HttpFixture, UrlStartingWithSlashGoesToThePreviousHostAndPort) {
    ReplyingServer page({reply("HTTP/1.0 200 OK", {}, "a"), reply("HTTP/1.0 200 OK", {}, "b")});
    client.Get(base(page.server) + "/first");
    client.Get("/second");
    const auto requests = page.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], expectedGet("/second", "127.0.0.1"));
}

TEST_F(HttpFixture, ServerClosingWithoutAByteGivesAnEmptyReply) {
    ScriptedServer server([](Connection& c, int) { c.readRequest(); });
    client.Body = "old";
    client.Get(base(server) + "/");
    EXPECT_EQ(client.Header, "");
    EXPECT_EQ(client.Body, "");
    EXPECT_EQ(client.ReplyNumber, 0);
}

TEST_F(HttpFixture, StatusLineWithoutReasonKeepsItsNumber) {
    for (const int status : {200, 404}) {
        const std::string statusLine = "HTTP/1.0 " + std::to_string(status) + "\r\n";
        ReplyingServer page({statusLine + "\r\nbody"});
        client.Get(base(page.server) + "/");
        EXPECT_EQ(client.ReplyNumber, status);
        EXPECT_EQ(client.Header, statusLine + "\r\n");
        EXPECT_EQ(client.Body, "body");
    }
}

TEST_F(HttpFixture, ReplyArrivingInPiecesIsReadWhole) {
    ScriptedServer server([](Connection& c, int) {
        c.readRequest();
        for (const char* piece :
             {"HTTP/1.0 2", "00 OK\r", "\nSet-Coo", "kie: a=1\n", "\r", "\nbo"}) {
            c.send(piece);
            c.pause(15);
        }
        c.send("dy");
    });
    client.Get(base(server) + "/");
    EXPECT_EQ(client.ReplyNumber, 200);
    EXPECT_EQ(client.Header, "HTTP/1.0 200 OK\r\nSet-Cookie: a=1\n\r\n");
    EXPECT_EQ(client.ReceivedCookie(), "a=1");
    EXPECT_EQ(client.Body, "body");
}

TEST_F(HttpFixture, HeaderLineLongerThanTheWorkingBufferIsReadWhole) {
    const std::string longValue(100000, 'v');
    ReplyingServer page({reply("HTTP/1.0 200 OK", {"X-Long: " + longValue}, "body")});
    client.Get(base(page.server) + "/");
    EXPECT_EQ(client.Header, "HTTP/1.0 200 OK\r\nX-Long: " + longValue + "\r\n\r\n");
    EXPECT_EQ(client.Body, "body");
}

TEST_F(HttpFixture, ErrorReplyReturnsNormallyWithItsPage) {
    ReplyingServer page({reply("HTTP/1.0 500 Internal Server Error", {}, "sorry")});
    std::vector<CmdType> failures;
    client.OnFailure = [&](CmdType cmd) { failures.push_back(cmd); };
    client.Get(base(page.server) + "/");
    EXPECT_EQ(client.ReplyNumber, 500);
    EXPECT_EQ(client.Body, "sorry");
    EXPECT_EQ(failures, std::vector<CmdType>{CmdType::Get});
}

TEST_F(HttpFixture, PathIsCutAt256Characters) {
    ReplyingServer page({reply("HTTP/1.0 200 OK", {}, "")});
    const std::string path = "/" + std::string(299, 'p');
    client.Get(base(page.server) + path);
    ASSERT_EQ(page.server.requests().size(), 1u);
    EXPECT_EQ(page.server.requests()[0], expectedGet(path.substr(0, 256), "127.0.0.1"));
}

TEST_F(HttpFixture, BadUrlsAreRefusedBeforeAnyConnection) {
    ScriptedServer server([](Connection& c, int) { c.readRequest(); });
    const std::string port = std::to_string(server.port());
    EXPECT_EQ(messageOf<Exception>([&] { client.Get(""); }), "Empty URL");
    EXPECT_EQ(messageOf<Exception>([&] { client.Get("https://127.0.0.1:" + port + "/"); }),
              "HTTP Secure Socket is not supported");
    EXPECT_EQ(messageOf<Exception>([&] { client.Get("http://127.0.0.1:8o/"); }),
              "'8o' は整数ではありません");
    // A line break or control character cannot smuggle a request line or header in.
    for (const char* tail : {"/a\r\nX-Injected: 1", "/a\nHost: evil", "/a\x01", "/a\x7f"}) {
        EXPECT_EQ(messageOf<Exception>(
                      [&] { client.Get("http://127.0.0.1:" + port + std::string(tail)); }),
                  "Invalid character in URL")
            << tail;
    }
    server.stop();
    EXPECT_EQ(server.accepted(), 0);
}

TEST_F(HttpFixture, UnknownHostEndsInNullRemoteAddressAskingTheHandlerOnce) {
    int asked = 0;
    client.OnInvalidHost = [&](bool& handled) {
        ++asked;
        handled = true;
    };
    EXPECT_EQ(messageOf<ESockError>([&] { client.Get("http://no-such-host.invalid/page"); }),
              "Null Remote Address");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(client.Connected());
}

TEST_F(HttpFixture, SilentServerEndsInTheTimeOutMessage) {
    ScriptedServer server([](Connection& c, int) { c.stayQuiet(); });
    client.TimeOut = 300;
    const auto start = Clock::now();
    EXPECT_EQ(messageOf<EAbortError>([&] { client.Get(base(server) + "/"); }),
              "Socket readln aborted");
    EXPECT_LT(elapsedMs(start), 2000);
    EXPECT_FALSE(client.Connected());
}

TEST(HttpClientOfTheForm, HasFiniteTimeOutsAndAPageSizedCap) {
    testing_support::FormFixture fixture;
    EXPECT_EQ(fixture.form->HttpClient1.TimeOut, 30000);
    EXPECT_EQ(fixture.form->HttpClient1.RequestTimeOut, 60000);
    EXPECT_EQ(fixture.form->HttpClient1.MaxReceive, 1024u * 1024);
}

TEST_F(HttpFixture, BodyLargerThan64MiBEndsTheCaptureWithAnError) {
    const std::string megabyte(1024 * 1024, 'z');
    ScriptedServer server([&](Connection& c, int) {
        c.readRequest();
        c.send("HTTP/1.0 200 OK\r\n\r\n");
        for (int i = 0; i < 64; ++i) c.send(megabyte);
        c.send("!");
    });
    client.TimeOut = 20000;
    EXPECT_EQ(messageOf<ESockError>([&] { client.Get(base(server) + "/big"); }),
              "Socket capture too large");
    EXPECT_FALSE(client.Connected());
}

TEST_F(HttpFixture, LocationWithoutSlashIsAskedOfTheSameServerWithTheCookie) {
    ReplyingServer page(
        {reply("HTTP/1.0 302 Found", {"Set-Cookie: sid=42", "Location: next.html"}, "moved"),
         reply("HTTP/1.0 200 OK", {}, "next page"), reply("HTTP/1.0 200 OK", {}, "later page")});
    client.Get(base(page.server) + "/start");
    EXPECT_EQ(client.ReplyNumber, 200);
    EXPECT_EQ(client.Body, "next page");
    EXPECT_EQ(client.HeaderInfo.Cookie, "sid=42");
    EXPECT_EQ(client.URL(), base(page.server) + "/next.html");
    client.Get(base(page.server) + "/later");
    const auto requests = page.server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], expectedGet("/start", "127.0.0.1"));
    EXPECT_EQ(requests[1], expectedGet("/next.html", "127.0.0.1", "sid=42"));
    EXPECT_EQ(requests[2], expectedGet("/later", "127.0.0.1", "sid=42"));
}

TEST_F(HttpFixture, RedirectsAreFollowedAtMostTenTimes) {
    ScriptedServer* self = nullptr;
    ScriptedServer server(
        [&](Connection& c, int) {
            c.readRequest();
            c.send(reply("HTTP/1.0 302 Found",
                         {"Location: http://127.0.0.1:" + std::to_string(self->port()) + "/again"},
                         "loop"));
        },
        20);
    self = &server;
    client.Get(base(server) + "/");
    EXPECT_EQ(client.ReplyNumber, 302);
    EXPECT_EQ(client.Body, "loop");
    server.stop();
    EXPECT_EQ(server.accepted(), 11);
}

TEST_F(HttpFixture, RedirectHandlerCanStopTheRequestAndSeeOther303IsNotRepeated) {
    ReplyingServer page({reply("HTTP/1.0 301 Moved", {"Location: /elsewhere"}, "a"),
                         reply("HTTP/1.0 303 See Other", {"Location: /x"}, "b")});
    client.OnRedirect = [](bool& handled) { handled = true; };
    client.Get(base(page.server) + "/");
    EXPECT_EQ(client.ReplyNumber, 301);
    client.OnRedirect = nullptr;
    client.Get(base(page.server) + "/");
    EXPECT_EQ(client.ReplyNumber, 303);
    EXPECT_EQ(page.server.requests().size(), 2u);
}

TEST_F(HttpFixture, SetCookieValueCannotCarryASecondHeaderLine) {
    ReplyingServer page({"HTTP/1.0 302 Found\r\nSet-Cookie: a=1\rX-Evil: 1\r\nLocation: /n\r\n\r\n",
                         reply("HTTP/1.0 200 OK", {}, "")});
    client.Get(base(page.server) + "/");
    EXPECT_EQ(client.HeaderInfo.Cookie, "a=1");
    ASSERT_EQ(page.server.requests().size(), 2u);
    EXPECT_EQ(page.server.requests()[1], expectedGet("/n", "127.0.0.1", "a=1"));
}

TEST_F(HttpFixture, PostSendsFormEncodedDataWithItsLengthAndCredentials) {
    std::string received;
    ScriptedServer server([&](Connection& c, int) {
        received = c.readRequest();
        const std::size_t bodySoFar = received.size() - (received.find("\r\n\r\n") + 4);
        received += c.readBytes(11 - bodySoFar);
        c.send(reply("HTTP/1.0 200 OK", {}, "ok"));
    });
    client.HeaderInfo.UserId = "Aladdin";
    client.HeaderInfo.Password = "open sesame";
    client.HeaderInfo.LocalProgram = "dravik";
    client.Post(base(server) + "/form", "a b&c=d");
    server.stop();
    EXPECT_EQ(received, "POST /form HTTP/1.0\r\nHost: 127.0.0.1\r\n" + kAccept1 + "\r\n" +
                            kAccept2 +
                            "\r\nUser-Agent: dravik\r\n"
                            "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n" +
                            kContentType + "\r\nContent-Length: 11\r\n\r\na+b%26c%3Dd");
    EXPECT_EQ(client.Body, "ok");
}

TEST_F(HttpFixture, FileModesWriteTheBodyAndHeaderToTheirFiles) {
    testing_support::ScratchDir dir;
    ReplyingServer page({reply("HTTP/1.0 200 OK", {"X: 1"}, "file body")});
    client.InputFileMode = true;
    client.OutputFileMode = true;
    client.Body = (dir.path() / "Default.htm").string();
    client.Header = (dir.path() / "Head.txt").string();
    client.Get(base(page.server) + "/");
    EXPECT_EQ(dir.readRaw("Default.htm"), "file body");
    EXPECT_EQ(dir.readRaw("Head.txt"), "HTTP/1.0 200 OK\r\nX: 1\r\n\r\n");
    EXPECT_EQ(client.Body, (dir.path() / "Default.htm").string());
}

TEST_F(HttpFixture, PutInFileModeSendsTheFileWithItsLength) {
    testing_support::ScratchDir dir;
    dir.writeRaw("Send.dat", "file data");
    std::string received;
    ScriptedServer server([&](Connection& c, int) {
        received = c.readRequest();
        const std::size_t bodySoFar = received.size() - (received.find("\r\n\r\n") + 4);
        received += c.readBytes(9 - bodySoFar);
        c.send(reply("HTTP/1.0 201 Created", {}, "made"));
    });
    client.OutputFileMode = true;
    client.Header = (dir.path() / "Head.txt").string();
    int packets = 0;
    client.OnPacketSent = [&](TSockSession&) { ++packets; };
    client.Put(base(server) + "/put", (dir.path() / "Send.dat").string());
    server.stop();
    EXPECT_EQ(received, "PUT /put HTTP/1.0\r\nHost: 127.0.0.1\r\n" + kAccept1 + "\r\n" + kAccept2 +
                            "\r\n" + kContentType + "\r\nContent-Length: 9\r\n\r\nfile data");
    EXPECT_EQ(client.SentCount, 9);
    EXPECT_EQ(packets, 1);
    EXPECT_EQ(client.ReplyNumber, 201);
    EXPECT_EQ(client.Body, "made");
    EXPECT_EQ(dir.readRaw("Head.txt"), "HTTP/1.0 201 Created\r\n\r\n");
}

TEST(HeaderList, SetHeaderValueReplacesAppendsAndDeletesByNameIgnoringCase) {
    THeaderList list;
    list.add("GET / HTTP/1.0");
    list.SetHeaderValue("Host", "a");
    list.SetHeaderValue("HOST", "b");
    list.SetHeaderValue("Cookie", "c=1");
    EXPECT_EQ(list.lines(), (std::vector<std::string>{"GET / HTTP/1.0", "HOST: b", "Cookie: c=1"}));
    list.SetHeaderValue("host", "");
    EXPECT_EQ(list.lines(), (std::vector<std::string>{"GET / HTTP/1.0", "Cookie: c=1"}));
}

TEST(HttpUrl, NthFieldCountsEmptyFields) {
    EXPECT_EQ(NthField("http://host/path", '/', 3), "host");
    EXPECT_EQ(NthField("http://host/path", '/', 2), "");
    EXPECT_EQ(NthField("a", '/', 3), "");
}

namespace {
THttpClient* nestedClient = nullptr;
std::string nestedError;
void startASecondGet() {
    if (nestedClient == nullptr) return;
    THttpClient* client = nestedClient;
    nestedClient = nullptr;
    try {
        client->Get("http://127.0.0.1:1/other");
    } catch (const ESockError& e) {
        nestedError = e.message();
    }
}
}  // namespace

TEST_F(HttpFixture, SecondRequestStartedDuringAWaitLeavesTheFirstOneIntact) {
    ScriptedServer server([](Connection& c, int) {
        c.readRequest();
        c.send("HTTP/1.0 200 OK\r\n");
        c.pause(50);
        c.send("\r\nwhole body");
    });
    nestedClient = &client;
    nestedError.clear();
    platform.onProcessEvents = startASecondGet;
    client.Get(base(server) + "/first");
    platform.onProcessEvents = nullptr;
    EXPECT_EQ(nestedError, "Already connected");
    EXPECT_EQ(client.ReplyNumber, 200);
    EXPECT_EQ(client.Body, "whole body");
    EXPECT_EQ(client.Port, server.port());
}
